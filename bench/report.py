#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The benchmark table: each operation beside its floor, measured in the same run, as a ratio,
at 32767 and 1,000,000 records, with the real program's peak memory (VmHWM) before and after
it. Runs the Google Benchmark binary and the real binary in a pseudo-terminal.

Usage: report.py BUILD_DIR [REPETITIONS]
"""
import json
import os
import platform
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

SIZES = (32767, 1000000)

# operation, benchmark, its floor, the floor's words, goal at 32767 (ratio)
LIBRARY_ROWS = [
    ("Print the listing to a file", "BM_PrintListing/{n}", "BM_Floor_WriteListing/{n}",
     "the same bytes written in the printer's 64 KiB pieces", 4),
    ("Search by name", "BM_SearchByName/{n}", "BM_Floor_CompareNames/{n}",
     "the names compared in memory", 3),
    ("Search by price", "BM_SearchByPrice/{n}", "BM_Floor_ComparePrices/{n}",
     "the prices compared in memory", 4),
    ("Total of the prices", "BM_TotalPrice/{n}", "BM_Floor_AddPrices/{n}",
     "the prices added in memory", 3),
    # Its floor adds prices already in memory, so its ratio is the cost of reading the file.
    ("Total of the prices, the first scan after opening: the cost of reading the file",
     "BM_TotalPriceFirstScan/{n}", "BM_Floor_AddPrices/{n}", "the prices added in memory",
     None),
]


def run_benchmarks(build, repetitions):
    out = subprocess.run(
        [os.path.join(build, "bench", "tallybook_bench"), "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
         "--benchmark_filter=-BubbleSort"],
        check=True, stdout=subprocess.PIPE, text=True).stdout
    medians, spreads = {}, {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1000}[b["time_unit"]]
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["real_time"] * scale
        elif b.get("aggregate_name") == "stddev":
            spreads[b["run_name"]] = b["real_time"] * scale
    # The spread of each as its standard deviation over its median.
    return medians, {k: spreads[k] / medians[k] for k in medians if k in spreads}


def ms(value):
    return f"{value:.3g} ms" if value < 100 else f"{value:.0f} ms"


def mib(kib):
    return f"{kib / 1024:.1f}"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sys.argv = [sys.argv[0], os.path.join(build, "tallybook")]
    import terminal_figures

    bench, spread = run_benchmarks(build, repetitions)
    program = {n: terminal_figures.operation_figures(n, 3) for n in SIZES}
    start = {n: terminal_figures.start_up_figures(n) for n in SIZES}

    print(f"Machine: {platform.processor() or platform.machine()}, {os.cpu_count()} cores, "
          f"load {os.getloadavg()[0]:.2f}; {repetitions} repetitions, medians.\n")
    print("| Operation | Records | Time | Spread | Floor (same run) | Ratio | Goal at 32767 "
          "| Peak memory before -> after (MiB) |")
    print("|---|---|---|---|---|---|---|---|")
    memory_of = {"Print the listing to a file": "print to a file",
                 "Search by name": "search by name", "Search by price": "search by price"}
    for name, op, floor, words, goal in LIBRARY_ROWS:
        for n in SIZES:
            t, f = bench[op.format(n=n)], bench[floor.format(n=n)]
            memory = ""
            if name in memory_of:
                _, before, after = program[n][memory_of[name]]
                memory = f"{mib(before)} -> {mib(after)}"
            worst = max(spread.get(op.format(n=n), 0), spread.get(floor.format(n=n), 0))
            print(f"| {name} | {n} | {ms(t)} | ±{worst * 100:.0f}% | {ms(f)}: {words} | {t / f:.1f}x "
                  f"| {'<= %dx' % goal if goal and n == SIZES[0] else ''} | {memory} |")
    t, f = bench["BM_BrowserStepOver10000"], bench["BM_Floor_CompareNames10000"]
    worst = max(spread.get("BM_BrowserStepOver10000", 0), spread.get("BM_Floor_CompareNames10000", 0))
    print(f"| Browser step (Right) over 10,000 records that do not match | 10002 | {ms(t)} "
          f"| ±{worst * 100:.0f}% | {ms(f)}: the names compared in memory | {t / f:.1f}x "
          f"| <= 3x | |")
    for n in SIZES:
        t, before, after = program[n]["delete one record"]
        f = program[n]["delete floor"]
        print(f"| Delete one record, until its message (the program) | {n} | {ms(t)} | "
              f"| {ms(f)}: the same bytes written, fsync, the backup link, the rename, the "
              f"directory's fsync | {t / f:.1f}x "
              f"| {'<= 2x' if n == SIZES[0] else ''} | {mib(before)} -> {mib(after)} |")
    for n in SIZES:
        t, before, after = program[n]["sort by name"]
        size = program[n]["file bytes"]
        growth = (after - before) * 1024 / size
        library = bench.get("BM_SortFullCollectionByName" if n == SIZES[0]
                            else "BM_SortMillionByName")
        print(f"| Sort by name: memory growth (library time {ms(library)}) | {n} "
              f"| +{mib(after - before)} MiB | | {size / 1048576:.1f} MiB: the file | "
              f"{growth:.1f}x | {'<= 1.2x' if n == SIZES[0] else ''} "
              f"| {mib(before)} -> {mib(after)} |")
    for n in SIZES:
        t, peak = start[n]
        print(f"| Start-up to the first screen, the collection beside it | {n} | {ms(t)} | | | "
              f"| flat | {mib(peak)} |")
    print()
    print("Growth: time per record at 1,000,000 over that at 32767 (1.0 is linear), beside the")
    print("same for its floor (a file of 117 MB no longer fits in the caches):")
    for name, op, floor, _, _ in LIBRARY_ROWS:
        def per_record(key):
            return (bench[key.format(n=SIZES[1])] / SIZES[1]) / (
                bench[key.format(n=SIZES[0])] / SIZES[0])
        print(f"- {name}: {per_record(op):.2f} (floor {per_record(floor):.2f})")
    small, large = bench["BM_SortFullCollectionByName"], bench["BM_SortMillionByName"]
    nlogn = (SIZES[1] * (SIZES[1]).bit_length()) / (SIZES[0] * (SIZES[0]).bit_length())
    print(f"- Sort by name: {large / small / nlogn:.2f} of n log n")
    print()
    print("The command line beside its peers (bench/cli_figures.py, the same run):\n")
    import cli_figures
    print("\n".join(cli_figures.rows(os.path.abspath(os.path.join(build, "tallybook")), 10)))


if __name__ == "__main__":
    main()
