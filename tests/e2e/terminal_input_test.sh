#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a terminal sends beyond single keys: an arrow over a slow link, Alt as ESC before a key,
# a multi-line paste; the modes the program sets and puts back; a terminal that cannot place
# its cursor; the terminal closed under the program.
source "$(dirname "$0")/lib.sh"
passed=0
hex() { T send-keys -t app -H "$@"; }
# last_of FILE A B: which of the two byte strings the file holds last.
last_of() {
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); a, b = (s.encode().decode("unicode_escape").encode("latin-1") for s in sys.argv[2:4]); print("a" if d.rfind(a) > d.rfind(b) else "b" if d.rfind(b) >= 0 else "none")' "$@"
}

start 80 25 TERM=xterm-256color
T pipe-pane -O -t app "cat >> '$WORK/sent'"
past_credits

# Down with its bytes 30 ms apart is Down, not Esc and "[B": Enter then takes Sort Collection.
hex 1b
sleep 0.03
hex 5b
sleep 0.03
hex 42
sleep 0.4
screen | grep -qF "Quit Program?" && fail "a slow Down was taken for Esc"
keys Enter
wait_for "Collection Name:"
passed=$((passed + 1))

# Alt-x as urxvt and st send it (ESC x) neither cancels the field nor types.
hex 1b 78
keys a
wait_for "║a      "  # the a after it is read, so Alt-x has been
screen | grep -qF "Collection Name:" || fail "Alt-x cancelled the name prompt"
screen | grep -q "║a  *║" || fail "Alt-x typed"
keys BSpace Escape
wait_for "Main Menu"
keys Escape
wait_for "Quit Program?"
hex 1b 78
sleep 0.4
screen | grep -qF "Quit Program?" || fail "Alt-x cancelled the quit box"
keys Escape
wait_for "Main Menu"
passed=$((passed + 1))

# A multi-line paste into Enter Record fills the name and writes no record.
keys Enter
wait_for "Collection Name:"
keys GAMES Enter
wait_for "Enter Record"
keys Enter
wait_for "Name"
T set-buffer -b lines "$(printf 'Line one\nLine two\nLine three\nLine four\n')"
T paste-buffer -p -b lines -t app
for _ in $(seq 40); do screen | grep -qF "Line one Line two Li" && break; sleep 0.05; done
screen | grep -qF "Line one Line two Li" || fail "the paste is not in the name field"
keys Escape
wait_for "Enter Record"
[ ! -s "$WORK/GAMES" ] || fail "the paste wrote $(stat -c %s "$WORK/GAMES") bytes of records"
keys Escape
wait_for "Main Menu"
passed=$((passed + 1))

# Bracketed paste and the cursor keys' mode on while the program runs, put back at the end;
# the keypad never switched to its application mode.
quit_from_main_menu
T pipe-pane -t app
[ "$(last_of "$WORK/sent" '\x1b[?2004h' '\x1b[?2004l')" = b ] || fail "bracketed paste left on"
[ "$(last_of "$WORK/sent" '\x1b[?1h' '\x1b[?1l')" = b ] || fail "cursor key mode left on"
grep -aqF $'\x1b=' "$WORK/sent" && fail "the keypad was put in application mode"
terminal_restored || fail "terminal settings not restored"
passed=$((passed + 1))

# xterm-256color set by hand inside screen (STY says so) under LANG=C: no rep, which screen
# cannot do.
sent_on_a_visit sty TERM=xterm-256color LANG=C LC_ALL=C STY=4242.pts-0.host
if grep -aqE $'\x1b''\[[0-9]+b' "$WORK/sent.sty"; then fail "inside screen: rep was sent"; fi
passed=$((passed + 1))

# A terminal that cannot move its cursor is refused before anything is drawn.
start 80 25 TERM=dumb
[ "$(exit_status)" = 1 ] || fail "dumb: exit status $(cat "$WORK/status")"
grep -qF 'Cannot drive the terminal type "dumb": it cannot move the cursor' "$WORK/stderr" ||
    fail "dumb: message $(cat "$WORK/stderr")"
[ -z "$(screen | tr -d ' \n')" ] || fail "dumb: something was drawn"
passed=$((passed + 1))

# The terminal closed under the program (its master side gone): the status of SIGHUP, however
# the read error and the signal race.
for round in 1 2 3; do
    status=$(python3 - "$BIN" "$WORK" <<'PY'
import os, pty, select, sys, time
binary, work = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.chdir(work)
    os.execve(binary, [binary], {"TERM": "xterm-256color", "PATH": "/usr/bin:/bin"})
seen, deadline = b"", time.time() + 10
while b"Tallybook" not in seen and time.time() < deadline:
    if select.select([fd], [], [], 0.1)[0]:
        seen += os.read(fd, 4096)
os.close(fd)
_, status = os.waitpid(pid, 0)
print(os.waitstatus_to_exitcode(status))
PY
    )
    [ "$status" = 129 ] || fail "round $round: closing the terminal ended with status $status"
done
passed=$((passed + 1))

echo "$passed passed, 0 failed"
