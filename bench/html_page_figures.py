#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How soon the exported web page of a 32,767-record collection is usable in a real browser
(Debian's chromium, headless), and how long its sort and filter take there. Five loads of the
page; medians.

    /usr/bin/python3 bench/html_page_figures.py build/tallybook [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
from browser import Browser  # noqa: E402

RECORDS = 32767
TYPES = ["Adventure", "Arcade", "Simulation", "Strategy", "Sports", "Educational", "Utility"]

# Times one action of the page in the page's own clock, layout included.
TIMED = """
const t0 = performance.now();
%s
document.body.getBoundingClientRect();
void document.querySelector('#records tbody').offsetHeight;
return performance.now() - t0;
"""


def main():
    tallybook = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="tallybook-html-figures-")
    with open(os.path.join(work, "rows.csv"), "w", encoding="utf-8") as rows:
        rows.write("name,company,type,year,disks,disk_type,video,sound,inventory_no,price\n")
        for i in range(RECORDS):
            rows.write(f"Title {i} Caf\u00e9,Maker {i % 300},{TYPES[i % 7]},{1980 + i % 25},"
                       f"{1 + i % 4},3.5,VGA,AdLib,{i % 32768},{(i % 5000) / 100}\n")
    subprocess.run([tallybook, "import", "C", "rows.csv"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    page = os.path.join(work, "c.html")
    start = time.perf_counter()
    subprocess.run([tallybook, "export", "C", "-f", "html", "-o", page], cwd=work, check=True)
    export_ms = (time.perf_counter() - start) * 1000
    size = os.path.getsize(page)

    ready, loaded, sort_ms, filter_ms, clear_ms = [], [], [], [], []
    with Browser() as b:
        d = b.driver
        d.set_page_load_timeout(120)
        for _ in range(runs):
            d.get("about:blank")
            d.get("file://" + page)
            while d.execute_script("return document.body && document.body.dataset.ready") != "1":
                time.sleep(0.01)
            timing = d.execute_script(
                "const n = performance.getEntriesByType('navigation')[0];"
                "return [n.domContentLoadedEventEnd, n.loadEventEnd];")
            ready.append(timing[0])
            loaded.append(timing[1])
            sort_ms.append(d.execute_script(TIMED % (
                "document.querySelector('#records thead th:nth-child(11) button').click();")))
            filter_ms.append(d.execute_script(TIMED % (
                "const f = document.getElementById('filter'); f.value = 'caf\u00e9 1';"
                "f.dispatchEvent(new Event('input'));")))
            clear_ms.append(d.execute_script(TIMED % (
                "const f = document.getElementById('filter'); f.value = '';"
                "f.dispatchEvent(new Event('input'));")))
            shown = d.find_element("id", "shown").text
    med = statistics.median
    print(f"page: {RECORDS} records, {size / 1e6:.1f} MB, written in {export_ms:.0f} ms")
    print(f"usable (parsed, script done): median {med(ready):.0f} ms of {runs} loads "
          f"({min(ready):.0f} to {max(ready):.0f})")
    print(f"load event (laid out): median {med(loaded):.0f} ms")
    print(f"sort by price, one click: median {med(sort_ms):.0f} ms")
    print(f"filter, first input (folds every row): median {med(filter_ms):.0f} ms")
    print(f"filter cleared: median {med(clear_ms):.0f} ms")
    print(f"last filter shown: {shown}")


if __name__ == "__main__":
    main()
