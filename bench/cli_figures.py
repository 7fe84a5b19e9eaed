#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The command line beside its peers, every figure of one table taken in the same run: each
subcommand on the benchmark collection beside `cat` of the same file (reading it whole), and
import beside sqlite3's `.import --csv` of the same CSV into a new database. Whole processes
timed with hyperfine (-N, output to /dev/null); medians, with the least and the most.

Usage: cli_figures.py path/to/tallybook [RUNS]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

SIZES = (32767, 1000000)


def hyperfine(commands, runs, workdir):
    """{name: (median, least, most)} in ms for each (name, command, prepare)."""
    out = os.path.join(workdir, "hyperfine.json")
    args = ["hyperfine", "-N", "--style", "none", "--output", "null", "--warmup", "1",
            "--runs", str(runs), "--export-json", out]
    for _, command, prepare in commands:
        args += ["--prepare", prepare or "true", command]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   cwd=workdir)
    with open(out) as f:
        results = json.load(f)["results"]
    figures = {}
    for (name, _, _), r in zip(commands, results):
        times = [t * 1000 for t in r["times"]]
        figures[name] = (statistics.median(times), min(times), max(times))
    return figures


def figures_at(program, count, runs):
    import terminal_figures
    with tempfile.TemporaryDirectory() as workdir:
        big = os.path.join(workdir, "BIG")
        terminal_figures.write_collection(big, count, shuffled=False)
        csv = os.path.join(workdir, "big.csv")
        subprocess.run([program, "export", big, "--output", csv], check=True)
        copy = os.path.join(workdir, "COPY")
        new = os.path.join(workdir, "NEW")
        db = os.path.join(workdir, "big.db")
        fresh = f"rm -f {new} {new}.BAK {db}"
        commands = [
            ("cat", f"cat {big}", None),
            ("export csv", f"{program} export {big}", None),
            ("export json", f"{program} export {big} --format json", None),
            ("find, every field", f"{program} find {big} doom", None),
            ("find --field name", f"{program} find {big} doom --field name", None),
            ("check", f"{program} check {big}", None),
            ("import --replace", f"{program} import {new} {csv} --replace", fresh),
            ("import --append", f"{program} import {copy} {csv} --append",
             f"cp {big} {copy}"),
            ("sqlite3 .import --csv", f"sqlite3 {db} '.import --csv {csv} games'", fresh),
        ]
        return hyperfine(commands, runs, workdir), os.path.getsize(csv)


def rows(program, runs):
    """The table's rows, in Markdown."""
    program = os.path.abspath(program)
    lines = ["| Command | Records | Median | Least .. most | Peer (same run) | Ratio | Goal at 1,000,000 |",
             "|---|---|---|---|---|---|---|"]
    goals = {"export csv": ("cat", 8), "export json": ("export csv", 1.3),
             "find, every field": ("cat", 8), "find --field name": ("cat", 4),
             "check": ("cat", 3), "import --replace": ("sqlite3 .import --csv", 0.4),
             "import --append": ("sqlite3 .import --csv", 0.4)}
    for n in SIZES:
        f, _ = figures_at(program, n, runs)
        for name, (median, least, most) in f.items():
            if name in ("cat", "sqlite3 .import --csv"):
                peer, ratio, goal = "", "", ""
            else:
                peer_name, goal_ratio = goals[name]
                peer = f"{peer_name} {f[peer_name][0]:.1f} ms"
                ratio = f"{median / f[peer_name][0]:.2f}x"
                goal = f"<= {goal_ratio}x" if n == SIZES[-1] else ""
            lines.append(f"| {name} | {n} | {median:.1f} ms | {least:.1f} .. {most:.1f} | {peer} "
                         f"| {ratio} | {goal} |")
    return lines


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tallybook")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    if not shutil.which("hyperfine") or not shutil.which("sqlite3"):
        sys.exit("cli_figures.py needs hyperfine and sqlite3")
    print("\n".join(rows(program, runs)))


if __name__ == "__main__":
    main()
