#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A sort seen over a slow link: the program runs behind a relay that lets 240 bytes a second
through to the terminal (tmux), as a slow serial line or a congested connection would, while
the keys go the other way at once. The user sees the progress box long after the sort has
ended; the Esc they type at it then reaches the "Records Sorted" message, which must not close
unseen: it says the sort was done before the Esc arrived, and waits for another key. Any other
key typed at the box (Enter) comes before the terminal says it shows the message (its answer
to the status request that follows it) and leaves the message where it is.

Usage: slow_link_test.py BINARY. The same file run as `slow_link_test.py --relay WORK BINARY`
is the relay itself, inside the tmux pane. Every wait is for a sign (a text on the screen, a
file, the program asleep with nothing unread), never a fixed time."""
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

RATE = 240  # bytes a second, while throttled
RESULT = b"Records Sorted"
ANSWER = b"\x1b[0n"  # the terminal's answer to a device status report request


def count_into(path, tail, data, text, count):
    """Counts the occurrences of text in what has come (tail, the end of what came before, and
    data), notes a new count in the file at path; returns the new tail and count."""
    seen = tail + data
    found = seen.count(text)
    if found:
        count += found
        with open(path + ".tmp", "w") as f:
            f.write(str(count))
        os.rename(path + ".tmp", path)
        seen = seen[seen.rindex(text) + len(text):]
    return seen[-(len(text) - 1):], count


def counted(work, name):
    try:
        with open(os.path.join(work, name)) as f:
            return int(f.read())
    except FileNotFoundError:
        return 0


def relay(work, binary):
    """Runs the program on a pseudo-terminal of its own and copies what it writes to this
    terminal: all at once, or RATE bytes a second while the file `throttle` exists. Counts in
    `drawn` the times the program has written RESULT (before the terminal shows it), in
    `answered` the terminal's answers on their way to the program, and notes the program's
    process id in `pid`."""
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.environ["TERM"] = "xterm-256color"
        os.execv(binary, [binary])
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    with open(os.path.join(work, "pid.tmp"), "w") as f:
        f.write(str(pid))
    os.rename(os.path.join(work, "pid.tmp"), os.path.join(work, "pid"))
    tty.setraw(0)
    backlog = bytearray()
    seen, drawn = b"", 0
    heard, answered = b"", 0
    credit = 0.0
    last = time.monotonic()
    sources = [0, master]  # the terminal's answers and keys; the program's output
    while master in sources or backlog:
        throttled = os.path.exists(os.path.join(work, "throttle"))
        now = time.monotonic()
        credit = min(credit + (now - last) * RATE, RATE / 20) if throttled else len(backlog)
        last = now
        if backlog and credit >= 1:
            n = int(min(credit, len(backlog)))
            os.write(1, bytes(backlog[:n]))
            del backlog[:n]
            credit -= n
        # With bytes held back, until the next of them is due; else until something comes.
        due = max(0.0, (1 - credit) / RATE) if backlog else None
        ready, _, _ = select.select(sources, [], [], due)
        if 0 in ready:
            data = os.read(0, 4096)
            if not data:
                sources.remove(0)
            else:
                heard, answered = count_into(os.path.join(work, "answered"), heard, data, ANSWER,
                                             answered)
                os.write(master, data)
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if not data:
                sources.remove(master)
                continue
            backlog += data
            seen, drawn = count_into(os.path.join(work, "drawn"), seen, data, RESULT, drawn)
    os.waitpid(pid, 0)


class Pane:
    def __init__(self, work, binary):
        self.work = work
        self.sock = f"tallybook-slow-{os.getpid()}"
        # The pane stays once the relay has ended, for what it last showed.
        self.tmux("set-option", "-g", "remain-on-exit", "on", ";",
                  "new-session", "-d", "-x", "80", "-y", "25", "-s", "app",
                  f"'{sys.executable}' '{os.path.abspath(__file__)}' --relay '{work}' '{binary}'")
        self.tmux("set-option", "-t", "app", "status", "off")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null", *args], check=True,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "app")

    def keys(self, *keys):
        for key in keys:
            self.tmux("send-keys", "-t", "app", key)

    def wait_for(self, text, limit=60):
        deadline = time.monotonic() + limit
        while text not in self.screen():
            if time.monotonic() > deadline:
                fail(self, f'no "{text}" on the screen after {limit} s')
            time.sleep(0.05)

    def program_pid(self):
        path = os.path.join(self.work, "pid")
        wait_until(lambda: os.path.exists(path), "the program never started", self)
        with open(path) as f:
            return int(f.read())

    def wait_idle(self, limit=60):
        """Until the program has read every key sent and sleeps waiting, twice in a row."""
        pid = self.program_pid()
        calm, deadline = 0, time.monotonic() + limit
        while calm < 2:
            if time.monotonic() > deadline:
                fail(self, "the program did not come to rest")
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            calm = calm + 1 if state == "S" and self.unread(pid) == 0 else 0
            time.sleep(0.05)

    @staticmethod
    def unread(pid):
        fd = os.open(os.readlink(f"/proc/{pid}/fd/0"), os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
        try:
            return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(fd)

    def close(self):
        subprocess.run(["tmux", "-L", self.sock, "kill-server"], capture_output=True)


def wait_until(condition, message, pane, limit=120):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            fail(pane, message)
        time.sleep(0.05)


def fail(pane, message):
    print(f"FAIL: {message}", file=sys.stderr)
    print("--- screen ---", file=sys.stderr)
    print(pane.screen(), file=sys.stderr)
    raise SystemExit(1)


def sort_behind_a_slow_link(pane, work, key):
    """Slows the link, starts the sort at the field menu and waits until the program has
    written its result while the pane does not show it yet, where the user types KEY."""
    drawn = counted(work, "drawn")
    open(os.path.join(work, "throttle"), "w").close()
    pane.keys("Enter")
    pane.wait_for("Press ESC to stop", 120)
    wait_until(lambda: counted(work, "drawn") > drawn,
               "the program never said the records were sorted", pane)
    if "Records Sorted" in pane.screen():
        fail(pane, f"the link let the result through before the {key}: nothing was tested")


def write_collection(path, count):
    """Names in an order that a sort by name changes throughout: a block of 10,000 repeated."""
    texts = [("Acornsoft", 20), ("Space", 20), ("1984", 4), ("1", 3), ("5.25", 4), ("CGA", 20),
             ("Beeper", 20)]
    rest = b"".join(t.encode().ljust(w, b" ") for t, w in texts)
    block = b"".join(f"Title {(i * 7919) % 10000:05d}".encode().ljust(20, b" ") + rest +
                     struct.pack("<hf", i, 9.5) for i in range(10000))
    with open(path, "wb") as f:
        for _ in range(count // 10000):
            f.write(block)


def main():
    if sys.argv[1] == "--relay":
        relay(sys.argv[2], sys.argv[3])
        return
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tallybook-slow-")
    os.environ.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
    # Large enough that the sort lasts past the half second after which its box shows.
    write_collection(os.path.join(work, "HUGE"), 2_000_000)
    with open(os.path.join(work, "HUGE"), "rb") as f:
        before = f.read()
    pane = Pane(work, binary)
    try:
        pane.wait_for("Tallybook v2.4")
        pane.keys("x")
        pane.wait_for("Main Menu")
        pane.keys("Down", "Enter")
        pane.wait_for("Collection Name:")
        pane.keys("huge", "Enter")
        pane.wait_for("Sort Records by")
        pane.wait_idle()
        # From here on the link is slow: the sort by name starts, its box reaches the screen
        # bytes at a time, and the program has drawn its result before the user sees the box.
        sort_behind_a_slow_link(pane, work, "Esc")
        # The user stops what they see.
        pane.keys("Escape")
        pane.wait_idle()
        os.remove(os.path.join(work, "throttle"))
        pane.wait_for("the Esc arrived.")
        # The note too stays until a key typed once it shows: the terminal has answered for the
        # message and the note, and the program has read both answers.
        wait_until(lambda: counted(work, "answered") >= 2, "the terminal's answers never came",
                   pane)
        pane.wait_idle()
        screen = pane.screen()
        for text in ("Records Sorted", "The sort was done before", "Press any key to continue"):
            if text not in screen:
                fail(pane, f'no "{text}" beside the note')
        pane.keys("x")
        pane.wait_for("Sort Records by")
        with open(os.path.join(work, "HUGE"), "rb") as f:
            after = f.read()
        if after == before or len(after) != len(before):
            fail(pane, "the collection was not sorted")
        names = [after[i:i + 20] for i in range(0, 117 * 10000, 117 * 1000)]
        if names != sorted(names):
            fail(pane, "the collection is not in order of name")
        with open(os.path.join(work, "HUGE.BAK"), "rb") as f:
            if f.read() != before:
                fail(pane, "the backup is not the collection as it was")

        # Again with the collection as it was at first (the prompt offers its name); this time
        # the user presses Enter at the box they see, which reaches the program after its
        # result.
        pane.keys("Escape")
        pane.wait_for("Main Menu")
        pane.wait_idle()
        for name in ("HUGE", "HUGE.BAK"):
            os.remove(os.path.join(work, name))
        with open(os.path.join(work, "HUGE"), "wb") as f:
            f.write(before)
        pane.keys("Down", "Enter")
        pane.wait_for("Collection Name:")
        pane.keys("Enter")
        pane.wait_for("Sort Records by")
        pane.wait_idle()
        answered = counted(work, "answered")
        sort_behind_a_slow_link(pane, work, "Enter")
        pane.keys("Enter")
        pane.wait_idle()
        os.remove(os.path.join(work, "throttle"))
        wait_until(lambda: counted(work, "answered") > answered,
                   "the terminal never answered for the result", pane)
        pane.wait_idle()
        screen = pane.screen()
        for text in ("Records Sorted", "Press any key to continue"):
            if text not in screen:
                fail(pane, f'the Enter typed at the box closed the result unseen (no "{text}")')
        if "the Esc arrived." in screen:
            fail(pane, "an Enter was taken for an Esc")
        pane.keys("x")
        wait_until(lambda: "Records Sorted" not in pane.screen(),
                   "a key typed at the result did not close it", pane)
        pane.wait_for("Sort Records by")
        with open(os.path.join(work, "HUGE"), "rb") as f:
            if f.read() != after:
                fail(pane, "the collection was not sorted the second time")
        print("2 passed, 0 failed")
    finally:
        pane.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
