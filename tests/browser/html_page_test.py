#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The exported web page in a real browser. At 1280x800 every column is in the window; on a
390x844 phone the page never scrolls sideways and no chart passes the edge; the headers are
the fields' names; prices are money, right-aligned, and every total is the exact decimal; it
sorts both ways, filters as one types (case and accents folded), keeps a hostile name as text,
runs its one script under a policy without 'unsafe-inline'; it prints whole on A4 and Letter
(every column, no filter box), follows dark mode and reads with scripts off. A page of 200,000
records filters and sorts. The screenshots and the printed pages are kept in the output
directory.

    html_page_test.py TALLYBOOK OUTPUT_DIR
"""
import base64
import os
import re
import subprocess
import sys
import tempfile

from selenium.common.exceptions import NoAlertPresentException, TimeoutException
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

HEADINGS = ["Record #", "Name", "Company", "Type", "Year", "Disks", "Disk Type", "Video",
            "Sound", "Inventory #", "Price"]
ROWS = [
    # name, company, type, year, price
    ("<script>alert(1)</s", "Evil & Co", "Hack", "1999", "1"),
    ("Café Déjà", "Acme", "Adventure", "1990", "19.95"),
    ("CAFE OLE", "Initech", "Arcade", "1985", "5"),
    ("Elite", "Acornsoft", "Space", "1984", "12.5"),
    ("Zork", "Infocom", "Adventure", "1980", "100"),
    ("Déjà Vu", "ICOM", "Adventure", "1985", "0.5"),
    ("Cafeteria Tycoon", "", "", "", "7.25"),
    ("Tenth Penny", "Coins", "Money", "2001", "0.1"),
    ("Fifth Penny", "Coins", "Money", "2001", "0.2"),
    ("Three Dollars", "Sums", "Money", "2002", "19.95"),
    ("Three Dollars II", "Sums", "Money", "2002", "19.99"),
    ("Three Dollars III", "Sums", "Money", "2002", "19.99"),
    ("ΓΩΣ", "", "", "", "0"),  # a final sigma, which a browser's lower case writes apart
]

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def wait_for(driver, condition, limit=60):
    """Until the page's CONDITION (an expression) holds, looked at once each frame it draws."""
    driver.set_script_timeout(limit)
    try:
        driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const look = () => (" + condition + ") ? done(true) : requestAnimationFrame(look);"
            "look();")
    except TimeoutException:
        raise AssertionError("never came: " + condition) from None


def wait_ready(driver, limit=120):
    """Until the page's script has finished."""
    wait_for(driver, "document.body && document.body.dataset.ready !== undefined", limit)


def column(driver, c):
    """The values of column c in the rows drawn, top to bottom."""
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#rows .tr'))"
        ".filter(r => !r.hidden).map(r => r.children[%d].textContent);" % c)


def errors(driver):
    return [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]


def typed(driver, text):
    box = driver.find_element(By.ID, "filter")
    box.clear()
    if text:
        box.send_keys(text)
    else:  # clear() sends no input event
        driver.execute_script("document.getElementById('filter')"
                              ".dispatchEvent(new Event('input'));")
    return driver.find_element(By.ID, "shown").text


def overflow(driver):
    """What reaches past the window's right edge: the page's width and the widest chart part."""
    return driver.execute_script("""
        const right = Math.max(...Array.from(document.querySelectorAll(
            '.charts, .charts figure, .charts svg, .charts span, #grid, #tools, header'))
            .map(e => e.getBoundingClientRect().right));
        return [document.documentElement.scrollWidth, innerWidth, right];""")


def phone(driver):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})


def make_collection(tallybook, work, name, rows, header="name,company,type,year,price"):
    path = os.path.join(work, name + ".csv")
    with open(path, "w", encoding="utf-8") as out:
        out.write(header + "\n")
        for row in rows:
            out.write(",".join('"' + f.replace('"', '""') + '"' for f in row) + "\n")
    subprocess.run([tallybook, "import", name, path], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def export(tallybook, work, name, *extra):
    page = os.path.join(work, name.lower() + ".html")
    subprocess.run([tallybook, "export", name, "--format", "html", "--output", page, *extra],
                   cwd=work, check=True)
    return page


def printed(driver, output, name, width, height):
    pdf = os.path.join(output, name)
    data = driver.execute_cdp_cmd("Page.printToPDF", {
        "paperWidth": width, "paperHeight": height, "printBackground": True,
        "marginTop": 0.4, "marginBottom": 0.4, "marginLeft": 0.4, "marginRight": 0.4})["data"]
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(data))
    first = subprocess.run(["pdftotext", "-layout", "-f", "1", "-l", "1", pdf, "-"],
                           capture_output=True, text=True, check=True).stdout
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return first, info


def desktop_checks(url, output):
    with Browser(width=1280, height=800) as b:
        d = b.driver
        d.get(url)
        wait_ready(d)
        check(len(column(d, 0)) == len(ROWS), f"one row a record ({len(column(d, 0))})")
        heads = d.execute_script(
            "return Array.from(document.querySelectorAll('#head button'), b => b.textContent)")
        check(heads == HEADINGS, f"the headers in words, the record number first: {heads}")
        check(column(d, 1)[0] == ROWS[0][0], "the hostile name shows as its text")
        check(d.execute_script("return document.querySelectorAll('script:not([type])').length")
              == 1, "the page runs its one script")
        try:
            d.switch_to.alert
            check(False, "no alert was raised")
        except NoAlertPresentException:
            check(True, "no alert was raised")
        policy = d.execute_script("return document.querySelector("
                                  "'meta[http-equiv=Content-Security-Policy]').content")
        check("unsafe-inline" not in policy and re.search(r"script-src 'sha256-[^']+'", policy),
              f"the policy allows the script by its digest alone: {policy}")
        check(not errors(d), f"nothing refused or thrown: {errors(d)}")

        width, window, right = overflow(d)
        grid = d.execute_script("const g = document.getElementById('grid');"
                                "return [g.scrollWidth, g.clientWidth];")
        check(width <= window and right <= window and grid[0] <= grid[1],
              f"at 1280x800 every column is in the window (page {width}, rightmost {right}, "
              f"table {grid[0]} in {grid[1]}, window {window})")
        prices = column(d, 10)
        check(prices[:3] == ["1.00", "19.95", "5.00"], f"prices as money: {prices[:3]}")
        align = d.execute_script("return getComputedStyle(document.querySelector("
                                 "'#rows .tr').children[10]).textAlign")
        check(align == "right", f"prices right-aligned ({align})")
        years = d.execute_script("return Array.from(document.querySelectorAll("
                                 "'#years .label'), e => e.textContent)")
        check(years == ["1980", "1984", "1985", "1990", "1999", "2001", "2002", "(empty)"],
              f"the years chart in the years' order: {years}")
        types = d.execute_script("return Array.from(document.querySelectorAll("
                                 "'#types .bars > div'), e => e.textContent)")
        check(types[0] == "Money5 · 60.23" and types[1] == "Adventure3 · 120.45",
              f"types by count, their values exact: {types[:2]}")
        summary = d.find_element(By.ID, "summary").text
        check(summary.startswith("13 records · 6 types · 8 years · value 206.43"),
              f"the counts at the top: {summary}")
        check(re.fullmatch(r"Made by Tallybook on \d{4}-\d\d-\d\d \d\d:\d\d",
                           d.find_element(By.ID, "made").text) is not None, "the date made")
        d.save_screenshot(os.path.join(output, "html_page_1280x800.png"))

        price = d.find_elements(By.CSS_SELECTOR, "#head button")[10]
        price.click()
        up = [float(p) for p in column(d, 10)]
        check(up == sorted(float(r[4]) for r in ROWS), f"one click on price sorts up: {up}")
        price.click()
        down = [float(p) for p in column(d, 10)]
        check(down == sorted((float(r[4]) for r in ROWS), reverse=True),
              f"a second click sorts down: {down}")
        d.find_elements(By.CSS_SELECTOR, "#head button")[1].click()
        names = column(d, 1)
        check(names.index("Café Déjà") < names.index("CAFE OLE") < names.index("Zork"),
              f"names sort as text, accents folded: {names}")

        shown = typed(d, "CAFE")
        check(sorted(column(d, 1)) == sorted(["Café Déjà", "CAFE OLE", "Cafeteria Tycoon"]),
              f"the filter folds case and accents: {column(d, 1)}")
        check(shown == "3 of 13 records shown, value 32.20", f"the count and value: {shown}")
        d.find_element(By.ID, "filter").send_keys(" d")  # "CAFE d"
        check(column(d, 1) == ["Café Déjà"], f"more letters narrow it: {column(d, 1)}")
        typed(d, "déjà")
        check(sorted(column(d, 1)) == ["Café Déjà", "Déjà Vu"], "an accented filter")
        typed(d, "γωσ")
        check(column(d, 1) == ["ΓΩΣ"], f"Greek capitals and the final sigma fold: {column(d, 1)}")
        check(typed(d, "penny") == "2 of 13 records shown, value 0.30",
              "0.1 + 0.2 is 0.30 in the filtered total")
        check(typed(d, "three dollars") == "3 of 13 records shown, value 59.93",
              "19.95 + 19.99 + 19.99 is 59.93")
        shown = typed(d, "")
        check(shown == "13 of 13 records shown, value 206.43", f"the filter emptied: {shown}")

        d.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        dark = d.execute_script("const c = getComputedStyle(document.body).backgroundColor"
                                ".match(/\\d+/g).map(Number); return c[0] + c[1] + c[2];")
        check(dark < 120, f"dark mode gives a dark page ({dark})")
        d.save_screenshot(os.path.join(output, "html_page_dark.png"))
        d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

        # On paper: the rows shown, every column, no filter box, no chart cut.
        typed(d, "")
        for name, paper in (("html_page_a4.pdf", (8.27, 11.69)),
                            ("html_page_letter.pdf", (8.5, 11))):
            first, info = printed(d, output, name, *paper)
            lines = [line.split() for line in first.splitlines()]
            heading = [line for line in lines if line[:2] == ["Record", "#"]]
            check(heading and " ".join(heading[0]) == " ".join(HEADINGS),
                  f"{name}: every column's heading on one line of the first page")
            prices = re.findall(r"(\S+)\s*$", first, re.M)
            check(all(f"{float(r[4]):.2f}" in prices for r in ROWS),
                  f"{name}: every row's price, the last column, whole on the page")
            check("Filter" not in first and "records shown" not in first,
                  f"{name}: no filter box on paper")
            check("By type" in first and "Money" in first and "60.23" in first,
                  f"{name}: the charts on the first page, their figures whole")
            check("Pages:           1" in info or "Pages: 1" in " ".join(info.split()),
                  f"{name}: one page for the thirteen records")
        d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        d.set_window_size(794, 1123)  # A4 at 96 dpi
        d.execute_script("window.dispatchEvent(new Event('beforeprint'))")
        cut = d.execute_script("""
            const page = document.documentElement.clientWidth;
            return Array.from(document.querySelectorAll('#paper table, .charts figure, .charts svg'))
                .filter(e => e.getBoundingClientRect().right > page + 0.5).length;""")
        check(cut == 0, f"in print, no table or chart wider than the page ({cut})")
        d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})


def phone_checks(url, output):
    with Browser(width=390, height=844) as b:
        d = b.driver
        phone(d)
        d.get(url)
        wait_ready(d)
        width, window, right = overflow(d)
        check(window == 390 and width <= window and right <= window,
              f"on a 390-px phone nothing passes the edge (page {width}, rightmost {right}, "
              f"window {window})")
        d.save_screenshot(os.path.join(output, "html_page_390x844.png"))
        # The table scrolls inside its own frame; the page stays put.
        d.execute_script("document.getElementById('grid').scrollLeft = 10000;")
        wait_for(d, "document.getElementById('grid').scrollLeft > 0")
        check(d.execute_script("return scrollX") == 0, "the table scrolls sideways alone")
        d.save_screenshot(os.path.join(output, "html_page_390x844_table_scrolled.png"))


def no_script_checks(url, output):
    with Browser(scripts=False) as b:
        d = b.driver
        d.get(url)
        rows = d.find_elements(By.CSS_SELECTOR, "table.plain tbody tr")
        check(len(rows) == len(ROWS), "with scripts off every row is there")
        check(not d.find_element(By.ID, "tools").is_displayed() and
              not d.find_element(By.ID, "grid").is_displayed(),
              "with scripts off the filter and the scripted table are not shown")
        check(rows[0].find_elements(By.TAG_NAME, "td")[1].text == ROWS[0][0],
              "with scripts off the hostile name is text")
        heads = [th.text for th in d.find_elements(By.CSS_SELECTOR, "table.plain th")]
        check(heads == HEADINGS, f"with scripts off the same headers: {heads}")
        d.save_screenshot(os.path.join(output, "html_page_no_script.png"))
        phone(d)
        d.get(url)
        width, window, right = overflow(d)
        check(width <= window, f"with scripts off on a phone the page keeps to its width "
              f"({width} of {window})")
        d.save_screenshot(os.path.join(output, "html_page_no_script_390x844.png"))


def large_checks(tallybook, work, output):
    count = 200000
    path = os.path.join(work, "big.csv")
    with open(path, "w", encoding="utf-8") as out:
        out.write("name,type,year,price\n")
        for i in range(count):
            out.write(f"Title {i} Café,{('Arcade', 'Sports')[i % 2]},{1980 + i % 20},"
                      f"{(i % 100) / 10}\n")
    subprocess.run([tallybook, "import", "BIG", path], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    page = export(tallybook, work, "BIG")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    check("too many for a plain table: it needs scripts" in text and "<table" not in text,
          "a page of 200,000 records says it needs scripts, and holds no plain table")
    with Browser(width=1280, height=800) as b:
        d = b.driver
        d.set_page_load_timeout(300)
        d.get("file://" + page)
        wait_ready(d, 300)
        check(len(column(d, 0)) < 60, f"only the rows in the window are drawn "
              f"({len(column(d, 0))})")
        # Title 1999, 19990 to 19999 and 199900 to 199999.
        shown = typed(d, "TITLE 1999")
        check(not errors(d), f"the filter of 200,000 records throws nothing: {errors(d)}")
        expected = [i for i in range(count) if str(i).startswith("1999")]
        value = sum(i % 100 for i in expected)
        check(shown == f"{len(expected)} of 200,000 records shown, value "
              f"{value // 10}.{value % 10}0", f"a 200,000-record filter: {shown}")
        check(column(d, 1)[:2] == ["Title 1999 Café", "Title 19990 Café"],
              f"its rows: {column(d, 1)[:2]}")
        typed(d, "")
        d.find_elements(By.CSS_SELECTOR, "#head button")[10].click()
        d.find_elements(By.CSS_SELECTOR, "#head button")[10].click()
        check(column(d, 10)[0] == "9.90", f"a sort of 200,000 records by price: "
              f"{column(d, 10)[:1]}")
        d.execute_script("const g = document.getElementById('grid'); g.scrollTop = g.scrollHeight;")
        wait_for(d, "Array.from(document.querySelectorAll('#rows .tr'))"
                 ".some(r => !r.hidden && r.children[10].textContent === '0.00')")
        check(column(d, 10)[-1] == "0.00", "scrolled to its end, the last rows are drawn")
        d.save_screenshot(os.path.join(output, "html_page_200000.png"))


def main():
    tallybook, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(output, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tallybook-html-")
    make_collection(tallybook, work, "GAMES.DAT", ROWS)
    url = "file://" + export(tallybook, work, "GAMES.DAT")
    desktop_checks(url, output)
    phone_checks(url, output)
    no_script_checks(url, output)
    large_checks(tallybook, work, output)
    print(f"{len(failures)} failed; screenshots and printed pages in {output}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
