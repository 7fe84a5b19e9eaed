#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Tallybook in real terminal windows under a private Xvfb: xterm, urxvt and st, and tmux and
screen inside xterm. Keys are typed by xdotool as a keyboard types them; what the program made
of them is read back from the collection it wrote, and what it drew from screenshots (by their
pixels) or from the multiplexer's own screen dump, the field's cursor among it. The
screenshots stay in SHOTS, as PNG.

    real_windows_test.py TALLYBOOK SHOTS
"""
import fcntl
import os
import random
import shutil
import subprocess
import sys
import struct
import tempfile
import termios
import time

BIN = os.path.realpath(sys.argv[1])
SHOTS = os.path.realpath(sys.argv[2])
# Keys that send the terminal nothing, so that no read of the program follows them.
SILENT_KEYS = {"Num_Lock", "KP_Begin"}  # urxvt's keypad 5 without NumLock

WINDOWS = {
    # name: (command before -e, its own TERM)
    "xterm": (["xterm", "-geometry", "80x25", "-T"], "xterm"),
    # Without its perl extensions, which ask before a paste with line breaks goes through.
    "urxvt": (["urxvt", "+sb", "-xrm", "URxvt.perl-ext-common:", "-geometry", "80x25",
               "-title"], "rxvt-unicode-256color"),
    "st": (["st", "-g", "80x25", "-t"], "st-256color"),
}
# Each window under LANG=C with its own TERM and with the ones users set by hand.
OTHER_TERMS = ["xterm-256color", "screen", "tmux-256color", "linux"]

failures = []


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    failures.append(what)


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print("SKIP: not installed: " + " ".join(missing))
        sys.exit(77)


need("Xvfb", "xdotool", "xsel", "import", "xterm", "urxvt", "st", "tmux", "screen")
REAL_CONVERT = "/usr/bin/convert"
os.makedirs(SHOTS, exist_ok=True)
work = tempfile.mkdtemp(prefix="tallybook-windows-")

# Asks the terminal (DECRQM) whether Alt sends the Esc prefix, mode 1036; prints its answer.
META_QUERY = "python3 '%s'" % os.path.join(work, "meta_query.py")
with open(os.path.join(work, "meta_query.py"), "w") as script:
    script.write("""import os, select, termios, tty
fd = os.open("/dev/tty", os.O_RDWR)
modes = termios.tcgetattr(fd)
tty.setraw(fd)
os.write(fd, b"\\x1b[?1036$p")
answer = b""
while not answer.endswith(b"y") and select.select([fd], [], [], 10)[0]:
    answer += os.read(fd, 64)
termios.tcsetattr(fd, termios.TCSANOW, modes)
print(repr(answer))
""")


def start_display():
    """A private Xvfb on a free display number, far above those that others start by hand."""
    for attempt in range(20):
        number = random.randrange(200, 30000)
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(write_end),
                                   "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                   # Without it the server starts again each time its last
                                   # client leaves, and turns new windows away meanwhile.
                                   "-noreset"],
                                  pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready = os.read(read_end, 16).decode().strip()  # empty: it failed, the number was taken
        os.close(read_end)
        # Ready means it listens; a client may still be turned away while it settles.
        env = dict(os.environ, DISPLAY=":" + ready)
        for _ in range(100) if ready else []:
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                              capture_output=True).returncode == 0:
                return server, ready
            time.sleep(0.1)
        server.kill()
        server.wait()
    print("SKIP: no free X display")
    sys.exit(77)


xvfb, display = start_display()
X = dict(os.environ, DISPLAY=":" + display)
for name in ("TMUX", "STY", "XTERM_VERSION", "TERM"):
    X.pop(name, None)


def run(*args, **kw):
    return subprocess.run(list(args), env=X, check=True, capture_output=True, **kw)


def wait_until(check, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if check():
            return True
        time.sleep(0.05)
    fail(what)
    return False


def descendants(root):
    """The process ids below root, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = open("/proc/%s/stat" % entry).read()
            except OSError:
                continue
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class Program:
    """The running program, found below a process: what it has read from its terminal and
    whether it sleeps with nothing left to read, the signs that the keys typed have reached it
    and been acted on."""

    def __init__(self, root):
        self.root = root
        self.pid = None

    def find(self):
        root = self.root()
        for pid in [root] + descendants(root) if root else []:
            try:
                if os.readlink("/proc/%d/exe" % pid) == BIN:
                    self.pid = pid
                    return True
            except OSError:
                pass
        return False

    def _ready(self):
        return self.pid is not None or self.find()

    def bytes_read(self):
        """How many bytes the program has read so far (its terminal is all it reads here)."""
        if not self._ready():
            return -1
        try:
            for line in open("/proc/%d/io" % self.pid):
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        except OSError:
            pass
        return -1

    def wait_read(self, before, count, what):
        return wait_until(lambda: self.bytes_read() >= before + count, 20,
                          what + ": the program did not read what was sent")

    def calm(self):
        """Asleep, and nothing typed waits unread in its terminal."""
        try:
            state = open("/proc/%d/stat" % self.pid).read().rsplit(")", 1)[1].split()[0]
            tty = os.readlink("/proc/%d/fd/0" % self.pid)
            fd = os.open(tty, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
            try:
                pending = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
            finally:
                os.close(fd)
        except (OSError, IndexError):
            return False
        return state == "S" and pending == 0

    def wait_idle(self, what):
        """Until it has read all and sleeps, twice 50 ms apart: it has done what the keys so far
        make it do (and an Esc read alone has been told apart from a next key)."""
        if not wait_until(self._ready, 20, what + ": no program"):
            return False
        deadline = time.time() + 20
        calm = 0
        while calm < 2:
            if time.time() > deadline:
                fail(what + ": the program did not come to rest")
                return False
            calm = calm + 1 if self.calm() else 0
            time.sleep(0.05)
        return True


class Window:
    """A terminal window running one command; its tty, exit status and window id."""
    count = 0

    def __init__(self, kind, command):
        Window.count += 1
        self.tag = "%s-%d" % (kind, Window.count)
        self.dir = os.path.join(work, self.tag)
        os.makedirs(self.dir)
        script = ("tty > tty; stty -g > stty.before; %s; echo $? > status.tmp; "
                  "stty -g > stty.after; mv status.tmp status; sleep 600" % command)
        self.id = None
        self.program = Program(lambda: self.proc.pid)
        for attempt in range(3):
            self.proc = subprocess.Popen(WINDOWS[kind][0] + [self.tag, "-e", "sh", "-c",
                                         "cd '%s' && %s" % (self.dir, script)],
                                         env=X, stdout=subprocess.DEVNULL,
                                         stderr=open(os.path.join(self.dir, "window.log"), "w"))
            # Now and then the server turns a new client away ("Can't open display"): again.
            deadline = time.time() + 30
            while self.proc.poll() is None and not self._find() and time.time() < deadline:
                time.sleep(0.05)
            if self.id is not None:
                break
        if not wait_until(self._find, 30, self.tag + ": no window"):
            raise RuntimeError("%s: no window (exit %s): %s" % (
                self.tag, self.proc.poll(), open(self.file("window.log")).read()))
        # No window manager: the keyboard goes where the focus is put.
        wait_until(lambda: subprocess.run(["xdotool", "windowfocus", self.id], env=X,
                                          capture_output=True).returncode == 0, 5,
                   self.tag + ": cannot focus the window")

    def _find(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                              "^%s$" % self.tag], env=X,
                             capture_output=True, text=True).stdout.split()
        if out:
            self.id = out[0]
        return bool(out)

    def file(self, name):
        return os.path.join(self.dir, name)

    def raw(self):
        """Whether the program has the terminal in its own modes (no echo, no line editing)."""
        try:
            tty = open(self.file("tty")).read().strip()
        except OSError:
            return False
        out = subprocess.run(["stty", "-F", tty, "-a"], capture_output=True, text=True).stdout
        return "-icanon" in out and "-echo " in out

    def keys(self, *names):
        """Each key once the program has read the one before: an Esc alone, as a person types
        it, and never two keys in one read, which would be a key with Alt."""
        for name in names:
            before = self.program.bytes_read()
            run("xdotool", "key", name)
            if name not in SILENT_KEYS:
                self.program.wait_read(before, 1, "%s: %s" % (self.tag, name))
            if name == "Escape":
                self.program.wait_idle("%s: Escape" % self.tag)

    def type(self, text):
        before = self.program.bytes_read()
        run("xdotool", "type", "--delay", "30", text)
        self.program.wait_read(before, len(text.encode()), "%s: %r" % (self.tag, text))

    def paste(self, text):
        """Shift+Insert with text in the primary selection: done once the program has read it
        whole, with the marks of a bracketed paste around it."""
        subprocess.run(["xsel", "--primary", "--input"], env=X, check=True, input=text)
        before = self.program.bytes_read()
        run("xdotool", "key", "shift+Insert")
        self.program.wait_read(before, len(text), self.tag + ": the paste")
        self.program.wait_idle(self.tag + ": the paste")

    def started(self, label):
        """The program has its terminal, has drawn and waits for a key."""
        wait_until(self.raw, 10, label + ": the program did not start")
        self.program.wait_idle(label + ": start")

    def shot(self, name):
        """A screenshot: its pixels as PPM in the working directory, read by this test, and a
        PNG of it kept in SHOTS (ImageMagick's own convert, by its full path)."""
        path = os.path.join(work, name + ".ppm")
        run("import", "-window", self.id, "-depth", "8", "ppm:" + path)
        if os.path.exists(REAL_CONVERT):
            run(REAL_CONVERT, path, os.path.join(SHOTS, name + ".png"))
        else:
            shutil.copy(path, SHOTS)
        return path

    def status(self, seconds=10):
        wait_until(lambda: os.path.exists(self.file("status")), seconds,
                   self.tag + ": the program did not end")
        try:
            return open(self.file("status")).read().strip()
        except OSError:
            return "none"

    def close(self):
        self.proc.kill()
        self.proc.wait()


def pixels(path):
    """The picture of a binary PPM as rows of (r, g, b)."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError("%s: not an 8-bit binary PPM" % path)
    body = data[at + 1:]
    return [[tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)], width, height


class Cells:
    """The 80 x 25 cells of a screenshot: the window is 80 x 25 cells and a border around."""

    def __init__(self, path):
        self.rows, width, height = pixels(path)
        for border in range(0, 12):
            if (width - 2 * border) % 80 == 0 and (height - 2 * border) % 25 == 0:
                self.border, self.cw, self.ch = border, (width - 2 * border) // 80, \
                    (height - 2 * border) // 25
                return
        raise RuntimeError("%s: %d x %d is no 80 x 25 window" % (path, width, height))

    def cell(self, row, column):
        """The pixels of cell (row, column), both from 1, line by line."""
        x0 = self.border + (column - 1) * self.cw
        y0 = self.border + (row - 1) * self.ch
        return [self.rows[y][x] for y in range(y0, y0 + self.ch) for x in range(x0, x0 + self.cw)]

    def blank(self, row, column):
        """Whether cell (row, column) is one colour."""
        cell = self.cell(row, column)
        counts = {}
        for colour in cell:
            counts[colour] = counts.get(colour, 0) + 1
        ground = max(counts, key=counts.get)
        far = sum(1 for colour in cell if max(abs(a - b) for a, b in zip(colour, ground)) > 64)
        return far <= (1 - BLANK) * len(cell)

    def region(self, first_row, last_row):
        y0 = self.border + (first_row - 1) * self.ch
        y1 = self.border + last_row * self.ch
        return self.rows[y0:y1]


# Where the main menu's box throws its shadow, and cells of the shaded background beside it.
# A cell is blank when nearly all of it is its ground colour: antialiased neighbours spill
# faint pixels into it, a glyph (the newline sign, an F) is drawn far brighter and larger.
BLANK = 0.97
SHADOW = [(17, c) for c in range(30, 52)] + [(r, c) for r in range(9, 17) for c in (50, 51)]
BACKGROUND = [(5, c) for c in range(4, 12)] + [(18, c) for c in range(60, 70)]
BOX_LINE = [(8, c) for c in range(30, 46)]


def shown(path):
    """Where the PNG of a screenshot is kept."""
    return os.path.join(SHOTS, os.path.basename(path)[:-len(".ppm")] + ".png")


def cursor_shape(cells, row, column):
    """"underline", "block" or "none" for the cursor in an empty field cell, beside another."""
    cell = cells.cell(row, column)
    beside = cells.cell(row, column + 1)
    ground = max(set(beside), key=beside.count)
    rows = [cell[y * cells.cw:(y + 1) * cells.cw] for y in range(cells.ch)]
    marked = [any(colour != ground for colour in line) for line in rows]
    if not any(marked):
        return "none"  # a blinking cursor, caught while off
    if all(marked):
        return "block"
    # An underline marks the bottom lines only.
    first = marked.index(True)
    return "underline" if first >= cells.ch // 2 and all(marked[first:]) else "other"


def check_field_cursor(window, label, row, column):
    """The PC's underline in the field at (row, column), whatever the terminal's own cursor."""
    shapes = []
    deadline = time.time() + 10
    while time.time() < deadline:  # a blinking cursor may be caught while off
        cells = Cells(window.shot(label + "-cursor"))
        shapes.append(cursor_shape(cells, row, column))
        if shapes[-1] != "none":
            break
        time.sleep(0.1)
    if shapes[-1] != "underline":
        fail("%s: the field's cursor is %s, not the underline" % (label, shapes[-1]))


def drawn(cells):
    return not any(cells.blank(*cell) for cell in BACKGROUND + BOX_LINE)


def check_main_menu(label, path):
    cells = Cells(path)
    marked = [cell for cell in SHADOW if not cells.blank(*cell)]
    if marked:
        fail("%s: the shadow has glyphs in %d cells, first at row %d column %d (%s)"
             % (label, len(marked), marked[0][0], marked[0][1], shown(path)))
    if not drawn(cells):
        fail("%s: the background or the box is not drawn (%s)" % (label, shown(path)))
    return cells


def main_menu_shot(window, label):
    """Past the credits to the main menu, then a screenshot once the picture stands still."""
    window.started(label)
    window.keys("x")
    last = None
    deadline = time.time() + 15
    while time.time() < deadline:
        time.sleep(0.15)
        path = window.shot(label)
        now = open(path, "rb").read()
        # Drawn (a busy machine may take its time) and no longer changing.
        if now == last and drawn(Cells(path)):
            break
        last = now
    return path


def quit_program(window, label):
    """From the main menu: Esc, then Enter on Exit to DOS."""
    window.keys("Escape", "Return")
    status = window.status()
    if status != "0":
        fail("%s: exit status %s" % (label, status))
        return
    if open(window.file("stty.before")).read() != open(window.file("stty.after")).read():
        fail(label + ": the terminal's settings were not put back")


def glyphs_under_lang_c(kind):
    """Under LANG=C: shadows blank, the background and the lines drawn, and the same picture
    whichever TERM the window is given (rep and other sequences it cannot do left out)."""
    native = WINDOWS[kind][1]
    reference = None
    for term in [native] + OTHER_TERMS:
        label = "%s-LANG=C-TERM=%s" % (kind, term)
        window = Window(kind, "TERM=%s LANG=C LC_ALL=C '%s'" % (term, BIN))
        path = main_menu_shot(window, label)
        cells = check_main_menu(label, path)
        if reference is None:
            reference = cells
        elif cells.region(3, 25) != reference.region(3, 25):
            fail("%s: the screen differs from the one under TERM=%s (%s)"
                 % (label, native, shown(path)))
        quit_program(window, label)
        window.close()


def keypad_alt_and_paste(kind):
    """Each keypad key with NumLock on and off, Alt+letter and a multi-line paste, typed into
    Enter Record; the collection says what arrived."""
    label = kind + "-keys"
    command = "LANG=C.UTF-8 '%s'" % BIN
    if kind == "xterm":
        # Whether Alt sends the Esc prefix, as xterm reports it before and after the program.
        command = "%s > meta.before; %s; s=$?; %s > meta.after; (exit $s)" % (
            META_QUERY, command, META_QUERY)
    window = Window(kind, command)
    window.started(label)
    window.keys("x", "Return")
    window.program.wait_idle(label + ": the name prompt")
    check_field_cursor(window, label, 8, 6)  # the name prompt's field, empty
    window.type("keys")
    window.keys("Return")
    collection = window.file("KEYS")
    if not wait_until(lambda: os.path.exists(collection), 10, label + ": no collection"):
        window.close()
        return
    window.keys("Return")  # Enter Record
    size = lambda: os.path.getsize(collection)

    def enter_rest(records):
        window.keys(*["KP_Enter"] * 10)
        wait_until(lambda: size() >= 117 * records, 10,
                   "%s: record %d was not written" % (label, records))

    # NumLock on: the same keys are digits (named here by what they do with NumLock off, so
    # that xdotool presses them as they are and the server's NumLock decides).
    window.keys("Num_Lock", "KP_Insert", "KP_End", "KP_Down", "KP_Next", "KP_Left", "KP_Begin",
                "KP_Right", "KP_Home", "KP_Up", "KP_Prior", "KP_Delete", "KP_Add",
                "KP_Subtract", "KP_Multiply", "KP_Divide", "Num_Lock")
    # NumLock off: they move and delete as they say.
    window.keys("KP_Home", "KP_Delete", "KP_Right", "KP_Delete", "KP_End", "BackSpace",
                "KP_Left", "KP_Begin", "KP_Insert", "KP_Prior", "KP_Next", "x", "KP_Down",
                "KP_Up")
    # KP_Down and KP_Up went to the next field and back; Enter from there on writes the record.
    enter_rest(1)
    # Alt+letter neither types (xterm's eightBitInput would make Alt+a an accented letter) nor
    # cancels the record window.
    window.keys("a", "alt+a", "alt+x", "b")
    enter_rest(2)
    # A pasted text with line breaks goes into the name, its lines never Enter.
    window.paste(b"Line one\nLine two\nLine three\n")
    window.shot(label + "-after-paste")
    enter_rest(3)
    window.keys("Escape", "Escape")
    quit_program(window, label)
    window.close()
    rows = subprocess.run([BIN, "export", collection, "--format", "tsv"], capture_output=True,
                          text=True).stdout.splitlines()[1:]
    names = [row.split("\t")[1] for row in rows]
    wanted = ["13456789.+-x*", "ab", "Line one Line two Li"]
    if names != wanted:
        fail("%s: the names typed are %r, not %r" % (label, names, wanted))
    if kind == "xterm":
        before, after = (open(window.file(name)).read() for name in ("meta.before", "meta.after"))
        if before != after or "1036;" not in before:
            fail("%s: xterm's metaSendsEscape was %r before the program, %r after it"
                 % (label, before, after))


def mouse_motion(kind):
    """Moving the mouse moves the menu's highlight, in each window's own motion reports (urxvt
    sends its own code for plain motion): Enter then takes Quit, and Enter again ends."""
    label = kind + "-mouse"
    window = Window(kind, "LANG=C.UTF-8 '%s'" % BIN)
    path = main_menu_shot(window, label)
    cells = Cells(path)
    for column in (33, 34):  # two positions on the Quit row, so that the pointer moves
        x = cells.border + (column - 1) * cells.cw + cells.cw // 2
        y = cells.border + (15 - 1) * cells.ch + cells.ch // 2
        before = window.program.bytes_read()
        run("xdotool", "mousemove", "--window", window.id, str(x), str(y))
        window.program.wait_read(before, 1, label + ": the motion")
    window.program.wait_idle(label + ": the motion")
    window.keys("Return")
    window.program.wait_idle(label + ": Quit")
    window.keys("Return")
    status = window.status()
    if status != "0":
        fail("%s: the highlight did not follow the mouse to Quit (status %s)" % (label, status))
    window.close()


def multiplexer(name):
    """tmux or screen inside xterm with its own TERM under LANG=C: the screen by its own dump
    and by a screenshot, and an arrow whose bytes come 30 ms apart."""
    label = "xterm-%s-LANG=C" % name
    sock = "tallybook-windows-%d" % os.getpid()
    program = "TERM=%s LANG=C LC_ALL=C '%s'" % ("tmux-256color" if name == "tmux" else "screen",
                                              BIN)
    if name == "tmux":
        start = "LANG=C tmux -L %s -f /dev/null new-session -s app \"%s\"" % (sock, program)
        dump = ["tmux", "-L", sock, "capture-pane", "-p", "-t", "app"]
        send = lambda data: run("tmux", "-L", sock, "send-keys", "-t", "app", "-H",
                                *["%02x" % b for b in data])
    else:
        start = "LANG=C screen -S %s -c /dev/null sh -c \"%s\"" % (sock, program)
        hardcopy = os.path.join(work, "hardcopy")
        dump = None
        send = lambda data: run("screen", "-S", sock, "-p", "0", "-X", "stuff",
                                data.decode("latin-1"))
    window = Window("xterm", start)
    if name == "tmux":
        def pane():
            out = subprocess.run(["tmux", "-L", sock, "display-message", "-p", "-t", "app",
                                  "#{pane_pid}"], env=X, capture_output=True, text=True).stdout
            return int(out) if out.strip().isdigit() else None
        window.program = Program(pane)
    else:
        def session():  # screen's own process, which runs the window's program
            out = subprocess.run(["screen", "-ls", sock], env=X, capture_output=True,
                                 text=True).stdout
            for word in out.split():
                if word.endswith("." + sock) and word.split(".")[0].isdigit():
                    return int(word.split(".")[0])
            return None
        window.program = Program(session)

    def screen_text():
        if dump:
            return subprocess.run(dump, env=X, capture_output=True, text=True,
                                  errors="replace").stdout
        subprocess.run(["screen", "-S", sock, "-p", "0", "-X", "hardcopy", hardcopy], env=X)
        try:
            return open(hardcopy, encoding="latin-1").read()
        except OSError:
            return ""

    if not wait_until(lambda: "Tallybook v2.4" in screen_text(), 10, label + ": not started"):
        window.close()
        return
    send(b"x")
    wait_until(lambda: "Main Menu" in screen_text(), 10, label + ": no main menu")
    deadline = time.time() + 10
    while True:  # xterm draws what the multiplexer sends a moment later
        time.sleep(0.15)
        path = window.shot(label)
        if drawn(Cells(path)) or time.time() > deadline:
            break
    check_main_menu(label, path)
    lines = screen_text().splitlines()
    shadow = lines[16][29:51] if len(lines) > 16 else ""
    if shadow.strip():
        fail("%s: the shadow in the dump is %r" % (label, shadow))
    # Down, its bytes 30 ms apart, as over a busy link; then Enter takes Sort Collection.
    for byte in b"\x1b[B":
        send(bytes([byte]))
        time.sleep(0.03)
    window.program.wait_idle(label + ": the slow Down")
    if "Quit Program?" in screen_text():
        fail(label + ": a slow Down was taken for Esc")
    send(b"\r")
    wait_until(lambda: "Collection Name:" in screen_text(), 10,
               label + ": the slow Down did not reach Sort Collection")
    window.program.wait_idle(label + ": the name prompt")
    check_field_cursor(window, label, 8, 6)
    # The keypad and a paste through the multiplexer, typed into xterm around it.
    window.keys("a", "b", "Num_Lock", "KP_End", "KP_Down", "Num_Lock", "KP_Home", "KP_Delete",
                "KP_End", "BackSpace", "KP_Left", "x")
    window.paste(b"Line one\nLine two\n")
    wait_until(lambda: "bxLine one Line two 1" in screen_text(), 10,
               label + ": the keypad or the paste went wrong in the name field")
    window.keys("Escape", "Escape", "Return")
    if not wait_until(lambda: os.path.exists(window.file("status")), 10,
                      label + ": the program did not end"):
        window.shot(label + "-not-ended")
    if name == "tmux":
        subprocess.run(["tmux", "-L", sock, "kill-server"], env=X, capture_output=True)
    else:
        subprocess.run(["screen", "-S", sock, "-X", "quit"], env=X, capture_output=True)
    window.close()


only = os.environ.get("ONLY")  # one part alone, while working on it: keys, glyphs, mux
try:
    for kind in WINDOWS if only in (None, "glyphs", "keys") else []:
        if only != "keys":
            glyphs_under_lang_c(kind)
        if only != "glyphs":
            keypad_alt_and_paste(kind)
            mouse_motion(kind)
    if only in (None, "mux"):
        multiplexer("tmux")
        multiplexer("screen")
finally:
    xvfb.kill()
    xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d passed, %d failed" % (0, len(failures)))
    sys.exit(1)
print("1 passed, 0 failed (screenshots in %s)" % SHOTS)
