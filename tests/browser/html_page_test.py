#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The exported web page in a real browser: it opens with one row per record, sorts by price
both ways, filters as one types (case and accents folded), keeps a hostile name as text, and
reads with scripts off. A screenshot of each is kept in the output directory.

    html_page_test.py TALLYBOOK OUTPUT_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

ROWS = [
    # name, company, type, year, price
    ("<script>alert(1)</s", "Evil & Co", "Hack", "1999", "1"),
    ("Café Déjà", "Acme", "Adventure", "1990", "19.95"),
    ("CAFE OLE", "Initech", "Arcade", "1985", "5"),
    ("Elite", "Acornsoft", "Space", "1984", "12.5"),
    ("Zork", "Infocom", "Adventure", "1980", "100"),
    ("Déjà Vu", "ICOM", "Adventure", "1985", "0.5"),
    ("Cafeteria Tycoon", "", "", "", "7.25"),
]

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def wait_ready(driver, limit=30):
    deadline = time.monotonic() + limit
    while driver.execute_script("return document.body && document.body.dataset.ready") != "1":
        if time.monotonic() > deadline:
            raise AssertionError("the page's script did not finish")
        time.sleep(0.02)


def prices(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#records tbody tr'))"
        ".filter(r => !r.hidden).map(r => Number(r.cells[10].dataset.v));")


def visible_names(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#records tbody tr'))"
        ".filter(r => !r.hidden).map(r => r.cells[1].textContent);")


def main():
    tallybook, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(output, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tallybook-html-")
    with open(os.path.join(work, "rows.csv"), "w", encoding="utf-8") as rows:
        rows.write("name,company,type,year,price\n")
        for row in ROWS:
            rows.write(",".join('"' + field.replace('"', '""') + '"' for field in row) + "\n")
    subprocess.run([tallybook, "import", "GAMES", "rows.csv"], cwd=work, check=True,
                   stderr=subprocess.DEVNULL)
    page = os.path.join(work, "games.html")
    subprocess.run([tallybook, "export", "GAMES", "--format", "html", "--output", page],
                   cwd=work, check=True)
    url = "file://" + page

    with Browser() as b:
        d = b.driver
        d.get(url)
        wait_ready(d)
        rows = d.find_elements(By.CSS_SELECTOR, "#records tbody tr")
        check(len(rows) == len(ROWS), f"one row per record ({len(rows)} of {len(ROWS)})")

        hostile = d.execute_script(
            "return document.querySelector('#records tbody tr').cells[1].textContent")
        check(hostile == ROWS[0][0], "the hostile name shows as its text")
        check(d.execute_script("return document.querySelectorAll('body script').length") == 1,
              "the page holds its own script alone")
        try:
            d.switch_to.alert
            check(False, "no alert was raised")
        except NoAlertPresentException:
            check(True, "no alert was raised")

        price = d.find_element(By.CSS_SELECTOR, "#records thead th:nth-child(11) button")
        price.click()
        up = prices(d)
        check(up == sorted(float(r[4]) for r in ROWS), f"one click on price sorts up: {up}")
        price.click()
        down = prices(d)
        check(down == sorted((float(r[4]) for r in ROWS), reverse=True),
              f"a second click sorts down: {down}")
        d.find_element(By.CSS_SELECTOR, "#records thead th:nth-child(2) button").click()
        names = visible_names(d)
        check(names.index("Café Déjà") < names.index("CAFE OLE") < names.index("Zork"),
              f"names sort as text: {names}")

        box = d.find_element(By.ID, "filter")
        box.send_keys("CAFE")
        shown = sorted(visible_names(d))
        check(shown == sorted(["Café Déjà", "CAFE OLE", "Cafeteria Tycoon"]),
              f"the filter folds case and accents: {shown}")
        shown_text = d.find_element(By.ID, "shown").text
        check(shown_text == "3 of 7 records shown, value 32.2", f"the count and value: {shown_text}")
        box.send_keys(" d")  # "CAFE d"
        check(visible_names(d) == ["Café Déjà"], f"more letters narrow it: {visible_names(d)}")
        box.clear()
        box.send_keys("déjà")
        check(sorted(visible_names(d)) == ["Café Déjà", "Déjà Vu"],
              f"an accented filter: {visible_names(d)}")
        box.clear()
        box.send_keys("acme")
        check(visible_names(d) == ["Café Déjà"], "any field: the company")
        d.save_screenshot(os.path.join(output, "html_page.png"))
        charts = d.execute_script("return document.querySelectorAll('svg g').length")
        check(charts > 0, f"the charts are drawn ({charts} bars)")

    with Browser(scripts=False) as b:
        d = b.driver
        d.get(url)
        rows = d.find_elements(By.CSS_SELECTOR, "#records tbody tr")
        check(len(rows) == len(ROWS), "with scripts off every row is there")
        check(not d.find_element(By.ID, "tools").is_displayed(),
              "with scripts off the filter that cannot work is not shown")
        check(rows[0].find_elements(By.TAG_NAME, "td")[1].text == ROWS[0][0],
              "with scripts off the hostile name is text")
        d.save_screenshot(os.path.join(output, "html_page_no_script.png"))

    print(f"{len(failures)} failed; screenshots in {output}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
