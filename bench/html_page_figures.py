#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The exported web page in a real browser (Debian's chromium, headless) at 32,767 and at
1,000,000 records: how long the export takes and how much memory it holds, how soon the page
is usable, how long a filter and a sort take there, and how much memory the browser then holds.
Each page is loaded RUNS times, each time in a browser of its own; medians.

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

SIZES = [32767, 1000000]
TYPES = ["Adventure", "Arcade", "Simulation", "Strategy", "Sports", "Educational", "Utility"]

# One action of the page in the page's own clock, up to the frame it draws.
TIMED = """
const done = arguments[arguments.length - 1];
const t0 = performance.now();
%s
requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));
"""


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                with open(f"/proc/{p}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(p))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += children.get(p, [])
    return out


def pss_mib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        except OSError:
            pass
    return total / 1024


def collection(tallybook, work, count):
    name = f"C{count}"
    csv = os.path.join(work, name + ".csv")
    with open(csv, "w", encoding="utf-8") as rows:
        rows.write("name,company,type,year,disks,disk_type,video,sound,inventory_no,price\n")
        for i in range(count):
            rows.write(f"Title {i} Caf\u00e9,Maker {i % 300},{TYPES[i % 7]},{1980 + i % 25},"
                       f"{1 + i % 4},3.5,VGA,AdLib,{i % 32768},{(i % 5000) / 100}\n")
    subprocess.run([tallybook, "import", name, csv, "--replace"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.unlink(csv)
    return name


def measure(tallybook, work, count, runs):
    name = collection(tallybook, work, count)
    page = os.path.join(work, name + ".html")
    export_s, export_kib = [], []
    for _ in range(3):
        timed = subprocess.run(["/usr/bin/time", "-f", "%e %M", tallybook, "export", name, "-f",
                                "html", "-o", page], cwd=work, check=True, capture_output=True,
                               text=True)
        seconds, kib = timed.stderr.split()[-2:]
        export_s.append(float(seconds))
        export_kib.append(int(kib))
    figures = {k: [] for k in ("usable", "filter", "narrow", "clear", "price", "name", "open",
                               "acted", "heap")}
    for _ in range(runs):
        # A browser of its own for each load, so that no earlier page's memory is counted.
        with Browser(width=1280, height=800) as b:
            d = b.driver
            d.set_page_load_timeout(600)
            d.set_script_timeout(600)
            d.get("about:blank")
            blank = pss_mib(tree(b.driver.service.process.pid))
            d.get("file://" + page)
            while d.execute_script("return document.body && document.body.dataset.ready") is None:
                time.sleep(0.01)
            figures["usable"].append(float(d.execute_script("return document.body.dataset.ready")))
            figures["open"].append(pss_mib(tree(b.driver.service.process.pid)) - blank)
            act = lambda s: d.execute_async_script(TIMED % s)  # noqa: E731
            figures["filter"].append(act("const f = document.getElementById('filter');"
                                         "f.value = 'caf\u00e9 1'; f.dispatchEvent(new Event('input'));"))
            figures["narrow"].append(act("const f = document.getElementById('filter');"
                                         "f.value = 'caf\u00e9 12'; f.dispatchEvent(new Event('input'));"))
            figures["clear"].append(act("const f = document.getElementById('filter');"
                                        "f.value = ''; f.dispatchEvent(new Event('input'));"))
            figures["price"].append(act("document.querySelectorAll('#head button')[10].click();"))
            figures["name"].append(act("document.querySelectorAll('#head button')[1].click();"))
            figures["acted"].append(pss_mib(tree(b.driver.service.process.pid)) - blank)
            figures["heap"].append(d.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"] /
                                   2**20)
    med = statistics.median
    size = os.path.getsize(page) / 2**20
    print(f"{count} records: page {size:.1f} MiB, export median {med(export_s):.2f} s "
          f"in {med(export_kib) / 1024:.1f} MiB peak")
    print(f"  usable (script done): median {med(figures['usable']):.0f} ms of {runs} loads "
          f"({min(figures['usable']):.0f} to {max(figures['usable']):.0f})")
    for key, what in (("filter", "filter, first letters (every record)"),
                      ("narrow", "filter, one more letter (the rows shown)"),
                      ("clear", "filter emptied"), ("price", "sort by price"),
                      ("name", "sort by name")):
        print(f"  {what}: median {med(figures[key]):.0f} ms")
    print(f"  browser memory over a blank tab (PSS of every chromium process), median: "
          f"{med(figures['open']):.0f} MiB open ({med(figures['open']) / size:.1f}x the page), "
          f"{med(figures['acted']):.0f} MiB after the filter and the sorts "
          f"({med(figures['acted']) / size:.1f}x); JS heap then {med(figures['heap']):.0f} MiB")
    os.unlink(page)
    os.unlink(os.path.join(work, name))
    return med(figures["usable"])


def main():
    tallybook = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="tallybook-html-figures-")
    usable = [measure(tallybook, work, count, runs) for count in SIZES]
    print(f"usable at {SIZES[1]} records: {usable[1] / usable[0]:.1f}x the time at {SIZES[0]}")


if __name__ == "__main__":
    main()
