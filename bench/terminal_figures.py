#!/usr/bin/env python3
"""Figures of the real program in a pseudo-terminal of 80 x 25 (TERM=xterm-256color).

Start-up to the first screen, CPU used at rest in a menu, bytes sent to the terminal for one
step of the main menu's highlight and for one full redraw, and the peak memory of a sort of
32767 records. Medians over several runs. Usage: terminal_figures.py path/to/tallybook
"""
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tallybook")
DOWN = b"\x1b[B"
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
