#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Figures of the real program in a pseudo-terminal of 80 x 25 (TERM=xterm-256color).

Start-up to the first screen, CPU used at rest in a menu, bytes sent to the terminal for one
step of the main menu's highlight and for one full redraw, and the peak memory of a sort of
32767 records. Medians over several runs. Usage: terminal_figures.py path/to/tallybook
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tallybook")
DOWN = b"\x1b[B"
kRecordLength = 117
ENTER = b"\r"


class Session:
    """One run of the program on the far side of a pty."""

    def __init__(self, workdir):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(workdir)
            env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                       TALLYBOOK_MOUSE="0")
            os.execve(BIN, [BIN], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.started = time.perf_counter()
        self.seen = b""

    def read_until(self, text, limit=10.0):
        deadline = time.perf_counter() + limit
        while text not in self.seen:
            left = deadline - time.perf_counter()
            if left <= 0:
                raise TimeoutError(f"no {text!r} on the screen")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                self.seen += os.read(self.fd, 65536)
        return time.perf_counter()

    def drain(self, quiet=0.3):
        """Bytes sent until the terminal has been quiet for `quiet` seconds."""
        count = 0
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return count
            chunk = os.read(self.fd, 65536)
            count += len(chunk)
            self.seen += chunk

    def send(self, data):
        os.write(self.fd, data)

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def peak_rss_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def record(name, inventory, price):
    texts = [name, "Company", "Game", "1994", "2", "3.5", "VGA", "SB"]
    widths = [20, 20, 20, 4, 3, 4, 20, 20]
    body = b"".join(t.encode("cp437").ljust(w, b" ") for t, w in zip(texts, widths))
    return body + struct.pack("<hf", inventory, price)


def write_collection(path, count, shuffled):
    """The collection the benchmarks use: every hundredth record a Doom at 19.95, the others
    other names and prices; shuffled names for the sort."""
    with open(path, "wb") as out:
        chunk = []
        for i in range(1, count + 1):
            if i % 100 == 0:
                chunk.append(record("Doom", i % 32768, 19.95))
            else:
                name = f"Title {(i * 7919) % count:07d}" if shuffled else f"Title {i}"
                chunk.append(record(name, i % 32768, 5 + (i % 1000) / 100))
            if len(chunk) == 10000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


# Each operation from the main menu: the keys and texts that lead to it, the key that starts it
# and the text that shows it is done.
OPERATIONS = {
    "search by name": ([(DOWN * 2 + ENTER, b"Collection Name:"), (b"big" + ENTER, b"Find Record"),
                        (ENTER, b"Search Records by"), (ENTER, b"Name:"), (b"doom", None)],
                       ENTER, b"View Records"),
    "search by price": ([(DOWN * 2 + ENTER, b"Collection Name:"), (b"big" + ENTER, b"Find Record"),
                         (ENTER, b"Search Records by"), (DOWN * 9 + ENTER, b"Price:"),
                         (b"19.95", None)],
                        ENTER, b"View Records"),
    # A key typed behind the listing cuts the pause after it short.
    "print to a file": ([(DOWN * 3 + ENTER, b"Print Records"), (ENTER, b"Collection Name:"),
                         (b"big" + ENTER, b"Make sure printer")],
                        ENTER + b"x", b"Shell to DOS"),
    "delete one record": ([(ENTER, b"Collection Name:"), (b"big" + ENTER, b"Delete Records"),
                           (DOWN * 2 + ENTER, b"Delete Record"), (ENTER, b"Number of Record"),
                           (b"1", None)],
                          ENTER, b"Deleted"),
    "sort by name": ([(DOWN + ENTER, b"Collection Name:"), (b"big" + ENTER, b"Sort Records by")],
                     ENTER, b"Records Sorted"),
}


def fresh_copy(pristine, big):
    """The collection as it was, with no backup beside it, on disk before the clock starts, so
    that neither the program nor a floor pays for writing it back or frees an old backup."""
    shutil.copyfile(pristine, big)
    if os.path.exists(big + ".BAK"):
        os.remove(big + ".BAK")
    os.sync()


def delete_floor(big, workdir):
    """The least a correct delete of record 1 must do, done the way the program does it (ms):
    the other records read a megabyte at a time and written to a new file, fsync, the old
    version kept as the backup by a hard link, the rename over the collection and the
    directory's fsync. Nothing is freed: the old file lives on as the backup."""
    start = time.perf_counter()
    temp = os.path.join(workdir, "floor.tmp")
    chunk = bytearray(8192 * kRecordLength)
    view = memoryview(chunk)
    with open(big, "rb", buffering=0) as src, open(temp, "wb", buffering=0) as dst:
        src.seek(kRecordLength)
        while True:
            n = src.readinto(chunk)
            if not n:
                break
            dst.write(view[:n])
        os.fsync(dst.fileno())
    link = big + ".BAK.floor"
    os.link(big, link)
    os.rename(link, big + ".BAK")
    os.rename(temp, big)
    directory = os.open(workdir, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(directory)
    os.close(directory)
    return (time.perf_counter() - start) * 1000


def operation_figures(count, runs):
    """Per operation on a collection of `count` records: the median time from the key that
    starts it to the text that shows it done, and the peak memory (VmHWM, KiB) before and after
    it; beside them the file's size and the floor of a delete (delete_floor), measured in the
    same run."""
    figures = {}
    with tempfile.TemporaryDirectory() as workdir:
        pristine = os.path.join(workdir, "pristine")
        big = os.path.join(workdir, "BIG")
        write_collection(pristine, count, shuffled=True)
        size = os.path.getsize(pristine)
        floors = []
        for _ in range(runs):
            fresh_copy(pristine, big)
            floors.append(delete_floor(big, workdir))
        figures["delete floor"] = statistics.median(floors)
        figures["file bytes"] = size
        os.environ["TALLYBOOK_PRINTER"] = os.path.join(workdir, "listing.txt")
        for name, (steps, go, done) in OPERATIONS.items():
            times, before, after = [], [], []
            for _ in range(runs):
                fresh_copy(pristine, big)
                if os.path.exists(os.environ["TALLYBOOK_PRINTER"]):
                    os.remove(os.environ["TALLYBOOK_PRINTER"])
                s = Session(workdir)
                s.read_until(b"Tallybook v2.4")
                s.drain()
                s.send(b"x")
                s.read_until(b"Main Menu")
                s.drain()
                for keys, wait in steps:
                    s.send(keys)
                    if wait:
                        s.read_until(wait)
                    s.drain(0.2)
                before.append(s.peak_rss_kib())
                s.seen = b""
                start = time.perf_counter()
                s.send(go)
                s.read_until(done, limit=120)
                times.append((time.perf_counter() - start) * 1000)
                after.append(s.peak_rss_kib())
                s.close()
            figures[name] = (statistics.median(times), statistics.median(before),
                             statistics.median(after))
        del os.environ["TALLYBOOK_PRINTER"]
    return figures


def start_up_figures(count):
    """Start-up to the first screen (ms) and its peak memory, with a collection of that size
    in the directory."""
    with tempfile.TemporaryDirectory() as workdir:
        write_collection(os.path.join(workdir, "BIG"), count, shuffled=False)
        times, peaks = [], []
        for _ in range(5):
            s = Session(workdir)
            times.append((s.read_until(b"Tallybook v2.4") - s.started) * 1000)
            s.drain()
            peaks.append(s.peak_rss_kib())
            s.close()
    return statistics.median(times), statistics.median(peaks)


def main():
    tick = os.sysconf("SC_CLK_TCK")
    figures = []
    with tempfile.TemporaryDirectory() as workdir:
        startup, redraw, step, colours = [], [], [], []
        for _ in range(15):
            s = Session(workdir)
            startup.append((s.read_until(b"Tallybook v2.4") - s.started) * 1000)
            s.drain()
            s.send(b"x")
            redraw.append(s.drain())
            s.close()
        s = Session(workdir)
        s.read_until(b"Tallybook v2.4")
        s.drain()
        s.send(b"x")
        s.drain()
        for _ in range(9):
            s.send(DOWN)
            step.append(s.drain())
        # Other, Change Colors, White over Blue: every cell is drawn again in new colours.
        s.send(b"\x1b[A" * 9)  # back to the first item
        s.drain()
        s.send(DOWN * 3 + ENTER)
        s.drain()
        s.send(DOWN + ENTER)
        s.drain()
        for choice in range(3):
            s.send(DOWN * (choice + 1) + ENTER)
            colours.append(s.drain())
            s.send(b"\x1b[A" * 5)
            s.drain()
        s.send(b"\x1b")
        s.drain()
        s.send(b"\x1b")
        s.drain()
        rest = []
        for _ in range(3):
            before = s.cpu_ticks()
            time.sleep(10)
            rest.append((s.cpu_ticks() - before) * 1000 / tick)
        s.close()
        os.remove(os.path.join(workdir, "tally24.cfg"))

        with open(os.path.join(workdir, "BIG"), "wb") as big:
            for i in range(32767):
                big.write(record(f"Title {(i * 7919) % 32767:05d}", i % 1000, (i % 500) / 4))
        peaks, baselines = [], []
        for _ in range(3):
            s = Session(workdir)
            s.read_until(b"Tallybook v2.4")
            s.drain()
            s.send(b"x")
            s.drain()
            s.send(DOWN + ENTER)
            s.read_until(b"Collection Name:")
            s.send(b"big" + ENTER)
            s.read_until(b"Sort Records by")
            s.drain()
            baselines.append(s.peak_rss_kib())
            s.send(ENTER)
            s.read_until(b"Records Sorted", limit=60)
            peaks.append(s.peak_rss_kib())
            s.close()

    figures.append(("start-up to the first screen (ms)", statistics.median(startup)))
    figures.append(("CPU at rest in the main menu for 10 s (ms)", statistics.median(rest)))
    figures.append(("bytes for one step of the main menu's highlight", statistics.median(step)))
    figures.append(("bytes for the main screen after the credits", statistics.median(redraw)))
    figures.append(("bytes for a full redraw in new colours", statistics.median(colours)))
    figures.append(("peak RSS before the sort of 32767 records (KiB)", statistics.median(baselines)))
    figures.append(("peak RSS after the sort of 32767 records (KiB)", statistics.median(peaks)))
    for name, value in figures:
        print(f"{name:55s} {value:10.1f}")


if __name__ == "__main__":
    main()
