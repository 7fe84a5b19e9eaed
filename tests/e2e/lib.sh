# SPDX-License-Identifier: MIT
# Helpers for end-to-end runs of the real binary in a real terminal: tmux at 80 x 25 (or any
# size), keys typed with send-keys, the screen read with capture-pane. Source it with the path
# of the binary as $1. Each run has its own tmux server and its own working directory.
set -euo pipefail

BIN=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tallybook-e2e-XXXXXX")
SOCK_BASE="tallybook-e2e-$$-$RANDOM"
SOCK="$SOCK_BASE-0"
RUNS=0
export LANG=C.UTF-8 LC_ALL=C.UTF-8

T() { tmux -L "$SOCK" -f /dev/null "$@"; }

# work_processes: the processes whose working directory is in $WORK (the panes' shells and
# programs, each started there).
work_processes() {
    local p cwd
    for p in /proc/[0-9]*; do
        cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
        case "$cwd" in "$WORK" | "$WORK"/*) echo "${p#/proc/}" ;; esac
    done
}

# A killed tmux server leaves its panes' processes to end on their hangup, and they may still
# write on the way out (an interactive shell its history, a program its files) while the
# directory is being removed: the removal waits until they are gone.
cleanup() {
    T kill-server 2>/dev/null || true
    cd /  # the test itself may be working there
    local deadline=$((SECONDS + 30)) left
    while left=$(work_processes) && [ -n "$left" ] && [ $SECONDS -lt $deadline ]; do
        wait_ended $((deadline - SECONDS)) $left || break
    done
    [ -z "$left" ] || echo "still working in $WORK after 30s: $left" >&2
    rm -rf "$WORK"
}

# wait_ended SECONDS PID...: until every one of the processes has ended (each told by its
# pidfd), or for SECONDS at most, then false.
wait_ended() {
    python3 - "$@" <<'PY'
import os, select, sys, time
deadline = time.monotonic() + float(sys.argv[1])
poller, waiting = select.poll(), 0
for pid in sys.argv[2:]:
    try:
        poller.register(os.pidfd_open(int(pid)), select.POLLIN)
        waiting += 1
    except ProcessLookupError:
        pass
while waiting:
    left = deadline - time.monotonic()
    if left <= 0:
        sys.exit(1)
    for fd, _ in poller.poll(left * 1000):
        poller.unregister(fd)
        waiting -= 1
PY
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    exit 1
}

# start COLUMNS ROWS [VAR=value ...]: starts Tallybook in a fresh pane of that size.
start() {
    local columns=$1 rows=$2
    shift 2
    rm -f "$WORK/status"
    # A new tmux server for every run, so that no run waits on the last one's shutdown.
    T kill-server 2>/dev/null || true
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    T new-session -d -x "$columns" -y "$rows" -s app \
        "cd '$WORK' && stty -g > '$WORK/stty.before' && env $* '$BIN' 2> '$WORK/stderr'; \
         echo \$? > '$WORK/status.tmp'; stty -g > '$WORK/stty.after'; mv '$WORK/status.tmp' '$WORK/status'; sleep 600"
    T set-option -t app status off >/dev/null
}

screen() { T capture-pane -p -t app; }

# wait_for TEXT [SECONDS]: until the screen shows the text.
wait_for() {
    local text=$1 limit=${2:-10}
    local deadline=$((SECONDS + limit))
    while ! screen | grep -qF -- "$text"; do
        [ $SECONDS -lt $deadline ] || fail "no \"$text\" on the screen after ${limit}s"
        sleep 0.05
    done
}

# wait_gone TEXT [SECONDS]: until the screen no longer shows the text.
wait_gone() {
    local text=$1 limit=${2:-10}
    local deadline=$((SECONDS + limit))
    while screen | grep -qF -- "$text"; do
        [ $SECONDS -lt $deadline ] || fail "\"$text\" still on the screen after ${limit}s"
        sleep 0.05
    done
}

# keys KEY...: types the keys in order. The program takes ESC followed at once by a key as that
# key with Alt, so a key after Escape waits until the program has read the Esc alone (it waits
# 250 ms for more; ESC_GAP leaves room to spare).
ESC_GAP=0.4
ESC_SENT_AT=
keys() {
    local key
    for key in "$@"; do
        if [ -n "$ESC_SENT_AT" ]; then
            local left
            left=$(awk -v sent="$ESC_SENT_AT" -v now="$EPOCHREALTIME" -v gap="$ESC_GAP" \
                'BEGIN { d = gap - (now - sent); if (d > 0) printf "%.3f", d }')
            [ -z "$left" ] || sleep "$left"
        fi
        T send-keys -t app "$key"
        if [ "$key" = Escape ]; then ESC_SENT_AT=$EPOCHREALTIME; else ESC_SENT_AT=; fi
    done
}

# pending_input TTY: how many typed bytes wait in the terminal's input queue, unread.
pending_input() {
    python3 - "$1" <<'PY'
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0])
PY
}

# wait_idle [SECONDS]: until the program has read every byte typed and sleeps waiting (for
# input, or for a printer that takes nothing), twice in a row 50 ms apart: the sign that it has
# done whatever the keys sent so far make it do. A check that something did NOT happen runs
# after it, so that it checks something on a slow machine too. Fails when the program is gone.
wait_idle() {
    local limit=${1:-10} pid tty calm=0 state
    local deadline=$((SECONDS + limit))
    pid=$(program_pid)
    tty=$(T display-message -p -t app '#{pane_tty}')
    [ -n "$pid" ] || return 1
    while [ $calm -lt 2 ]; do
        [ -r "/proc/$pid/stat" ] || return 1
        [ $SECONDS -lt $deadline ] || fail "the program did not come to rest within ${limit}s"
        state=$(sed 's/.*) //' "/proc/$pid/stat" | cut -d' ' -f1)
        if [ "$state" = S ] && [ "$(pending_input "$tty")" = 0 ]; then
            calm=$((calm + 1))
        else
            calm=0
        fi
        sleep 0.05
    done
}

# program_pid: the process id of the running program.
program_pid() { pgrep -P "$(T display-message -p -t app '#{pane_pid}')" | head -n 1; }

# row N: line N (from 1) of the screen.
row() { screen | sed -n "${1}p"; }

# exit_status [SECONDS]: waits for the program to end and prints its exit status.
exit_status() {
    local limit=${1:-10}
    local deadline=$((SECONDS + limit))
    while [ ! -s "$WORK/status" ]; do
        [ $SECONDS -lt $deadline ] || fail "the program did not end within ${limit}s"
        sleep 0.05
    done
    cat "$WORK/status"
}

# terminal_restored: the terminal's settings after the program are those from before it.
terminal_restored() { cmp -s "$WORK/stty.before" "$WORK/stty.after"; }

# past_credits: waits for the credits box, passes it with a key, and waits for the main menu.
past_credits() {
    wait_for "Tallybook v2.4"
    keys x
    wait_for "Main Menu"
}

# quit_from_main_menu: Esc opens the quit confirmation, Enter takes " Exit to DOS"; checks that
# the program ended with status 0.
quit_from_main_menu() {
    keys Escape
    wait_for "Quit Program?"
    keys Enter
    local status
    status=$(exit_status)
    [ "$status" = 0 ] || fail "exit status $status"
}

# hexbytes FILE: the file's bytes as one line of hexadecimal.
hexbytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# write_titles FILE COUNT: a collection of COUNT records "Title 0", "Title 1", ... (the same
# company, type and year in each), inventory numbers from 0, each priced 9.50.
write_titles() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(int(sys.argv[2])):
        body = b"".join(t.encode().ljust(w, b" ") for t, w in
                        zip([f"Title {i}", "Acornsoft", "Space", "1984", "1", "5.25", "CGA", "Beeper"],
                            [20, 20, 20, 4, 3, 4, 20, 20]))
        f.write(body + struct.pack("<hf", i, 9.5))
PY
}

# write_huge FILE: two million records (234 MB) out of order, a block of 10,000 names repeated,
# for the long operations' progress box and their Esc.
write_huge() {
    python3 - "$1" <<'PY'
import struct, sys
block = b"".join(
    b"".join(t.encode().ljust(w, b" ") for t, w in
             zip([f"Title {(i * 7919) % 10000:05d}", "Acornsoft", "Space", "1984", "1", "5.25",
                  "CGA", "Beeper"], [20, 20, 20, 4, 3, 4, 20, 20])) + struct.pack("<hf", i, 9.5)
    for i in range(10000))
with open(sys.argv[1], "wb") as f:
    for _ in range(200):
        f.write(block)
PY
}

# sent_on_a_visit NAME ENV...: starts the program with ENV, opens the name prompt and leaves it,
# and quits; what the program sent the terminal meanwhile is left in $WORK/sent.NAME.
sent_on_a_visit() {
    local name=$1
    shift
    start 80 25 "$@"
    T pipe-pane -O -t app "cat >> '$WORK/sent.$name'"
    past_credits
    keys Enter
    wait_for "Collection Name:"
    keys Escape
    wait_for "Main Menu"
    quit_from_main_menu
    T pipe-pane -t app
}
