#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""stats beside sqlite3 over the same rows, in one run: `tallybook stats` (and `--by type`,
`--by year`) against `select count(*), sum(price), avg(price)` (and its `group by`) on a
database holding the same records, with typed columns and the rows imported beforehand. Each
command is run in turn, round after round, so that a change in the machine's load falls on
both; the wall time of each whole process and its peak memory (GNU time's maximum resident set) are
taken, and the medians given. The collection has a dozen types over thirty years and
prices in cents.

Usage: stats_figures.py path/to/tallybook [--before OTHER] [RUNS] [SIZES...]   (default 7 runs
at 1,000,000 and 10,000,000 records; the 10,000,000-record file is 1.17 GB and is deleted
afterwards). OTHER, another build of tallybook (an earlier commit's), is run in the same rounds.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

TYPES = ["Adventure", "Arcade", "Shooter", "Strategy", "Simulation", "Puzzle", "Sports",
         "Role-playing", "Racing", "Platform", "Educational", "Utility"]


def write_collection(path, count):
    """Records of a dozen types and thirty years, prices in cents from 0.99 to 99.98."""
    widths = [20, 20, 20, 4, 3, 4, 20, 20]

    def text(t, w):
        return t.encode("cp437").ljust(w, b" ")

    types = [text(t, 20) for t in TYPES]
    years = [text(str(1980 + y), 4) for y in range(30)]
    tail = text("2", 3) + text("3.5", 4) + text("VGA", 20) + text("SB", 20)
    companies = [text(f"Company {c}", 20) for c in range(1000)]
    pack = struct.Struct("<hf").pack
    with open(path, "wb") as out:
        chunk = []
        for i in range(count):
            r = (i * 2654435761) & 0xFFFFFFFF
            chunk.append(text(f"Title {i}", 20) + companies[r % 1000] + types[(r >> 10) % 12]
                         + years[(r >> 14) % 30] + tail
                         + pack(i % 32768, (99 + (r >> 7) % 9900) / 100))
            if len(chunk) == 65536:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
    assert os.path.getsize(path) == count * sum(widths + [6])


def timed(command, cwd):
    """(seconds, peak KiB) of one whole process, its output thrown away. The peak is GNU time's
    (its child's ru_maxrss: a child forked from this Python would count the Python's pages)."""
    peak = os.path.join(cwd, "peak")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak] + command, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    with open(peak) as f:
        return elapsed, int(f.read().split()[-1])


def figures_at(program, count, runs, before):
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as workdir:
        big = os.path.join(workdir, "BIG")
        write_collection(big, count)
        csv = os.path.join(workdir, "big.csv")
        subprocess.run([program, "export", big, "--output", csv], check=True)
        db = os.path.join(workdir, "big.db")
        subprocess.run(["sqlite3", db,
                        "create table games(record integer, name text, company text, type text, "
                        "year text, disks text, disk_type text, video text, sound text, "
                        "inventory_no integer, price real);",
                        ".import --csv --skip 1 " + csv + " games"], check=True)
        os.remove(csv)
        pairs = [
            ("stats", [program, "stats", big],
             "sqlite3 count, sum, avg",
             ["sqlite3", db, "select count(*), sum(price), avg(price) from games"]),
            ("stats --by type", [program, "stats", big, "--by", "type"],
             "sqlite3 ... group by type",
             ["sqlite3", db, "select type, count(*), sum(price), avg(price) from games "
                             "group by type order by count(*) desc"]),
            ("stats --by year", [program, "stats", big, "--by", "year"],
             "sqlite3 ... group by year",
             ["sqlite3", db, "select year, count(*), sum(price), avg(price) from games "
                             "group by year order by count(*) desc"]),
        ]
        times = {}
        for _ in range(runs + 1):  # the first round warms the page cache and is left out
            for ours, ours_cmd, peer, peer_cmd in pairs:
                commands = [(ours, ours_cmd), (peer, peer_cmd)]
                if before:
                    commands.append((ours + " (before)", [before] + ours_cmd[1:]))
                for name, cmd in commands:
                    times.setdefault(name, []).append(timed(cmd, workdir))
        return pairs, {name: v[1:] for name, v in times.items()}


def main():
    args = sys.argv[1:]
    before = None
    if "--before" in args:
        at = args.index("--before")
        before = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    program = os.path.abspath(args[0] if args else "build/tallybook")
    runs = int(args[1]) if len(args) > 1 else 7
    sizes = [int(s) for s in args[2:]] or [1000000, 10000000]
    if not shutil.which("sqlite3"):
        sys.exit("stats_figures.py needs sqlite3")
    print("| Command | Records | Median | Least .. most | Peak memory | Peer (same run) | Peer's peak "
          "| Ratio |")
    print("|---|---|---|---|---|---|---|---|")
    for n in sizes:
        pairs, times = figures_at(program, n, runs, before)
        rows = [(ours, peer) for ours, _, peer, _ in pairs]
        if before:
            rows += [(ours + " (before)", peer) for ours, _, peer, _ in pairs]
        for ours, peer in rows:
            def med(name):
                return statistics.median(t for t, _ in times[name])

            def peak(name):
                return max(k for _, k in times[name]) / 1024
            ts = [t * 1000 for t, _ in times[ours]]
            print(f"| {ours} | {n} | {med(ours) * 1000:.0f} ms | {min(ts):.0f} .. {max(ts):.0f} "
                  f"| {peak(ours):.1f} MiB | {peer} {med(peer) * 1000:.0f} ms "
                  f"| {peak(peer):.1f} MiB | {med(ours) / med(peer):.2f}x |", flush=True)


if __name__ == "__main__":
    main()
