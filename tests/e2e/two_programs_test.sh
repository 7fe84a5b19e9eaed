#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two Tallybooks in two real terminals on one collection: the second is told it is open in the
# first (with the first's process id) and goes back to its main menu; it gets the collection
# once the first has gone back to its own main menu, or has been killed outright.
source "$(dirname "$0")/lib.sh"

python3 - "$WORK/C" <<'PY'
import struct, sys
def record(name):
    texts = [name, name + " Inc", "Adventure", "1990", "1", "3.5", "EGA", "PC"]
    widths = [20, 20, 20, 4, 3, 4, 20, 20]
    body = b"".join(t.encode("cp437").ljust(w, b" ") for t, w in zip(texts, widths))
    return body + struct.pack("<hf", 1, 5)
with open(sys.argv[1], "wb") as f:
    f.write(record("Zork") + record("Doom") + record("Myst"))
PY

# The second program, in a session of its own on the same tmux server.
start_b() {
    T new-session -d -x 80 -y 25 -s b "cd '$WORK' && TERM=xterm-256color '$BIN' 2> '$WORK/stderr.b'; sleep 600"
}
screen_b() { T capture-pane -p -t b; }
keys_b() { T send-keys -t b "$@"; }
wait_for_b() {
    local text=$1 deadline=$((SECONDS + 10))
    while ! screen_b | grep -qF -- "$text"; do
        [ $SECONDS -lt $deadline ] || { screen_b >&2; fail "no \"$text\" on B's screen"; }
        sleep 0.05
    done
}
open_c_in_b() {
    keys_b Enter
    wait_for_b "Collection Name:"
    keys_b C-u "c" Enter
}

start 80 25 TERM=xterm-256color
past_credits
keys Enter
wait_for "Collection Name:"
keys "c" Enter
wait_for "Edit Collection"
a_pid=$(program_pid)

start_b
wait_for_b "Tallybook v2.4"
keys_b x
wait_for_b "Main Menu"
before=$(hexbytes "$WORK/C")
open_c_in_b
wait_for_b "Open in another Tallybook (process $a_pid):"
wait_for_b "Collection in Use"
keys_b x
wait_for_b "Main Menu"
[ "$(hexbytes "$WORK/C")" = "$before" ] || fail "the refused program changed the collection"

# A deletes record 1 and goes back to its main menu; then B has the collection.
keys Down Down Enter
wait_for "Delete Records"
keys Enter
wait_for "Number of Record to Delete:"
keys "1" Enter
wait_for "Record #1 Deleted"
keys x
wait_for "Delete All"
keys Up Enter
wait_for "Enter Record"
keys Up Enter
wait_for "Search Collection"
open_c_in_b
wait_for_b "Enter Record"

# Now A is refused, and once B is killed outright A gets the collection at once.
b_pid=$(pgrep -P "$(T display-message -p -t b '#{pane_pid}')" | head -n 1)
keys Enter
wait_for "Collection Name:"
keys Enter
wait_for "Open in another Tallybook (process $b_pid):"
keys x
wait_for "Main Menu"
kill -9 "$b_pid"
keys Enter
wait_for "Collection Name:"
keys "c" Enter
wait_for "Enter Record"
keys Up Enter
wait_for "Search Collection"
quit_from_main_menu

python3 - "$WORK" <<'PY' || fail "the files are not as the delete left them"
import sys
work = sys.argv[1]
names = lambda path: [open(path, "rb").read()[i:i + 20].decode().strip()
                      for i in range(0, len(open(path, "rb").read()), 117)]
assert names(work + "/C") == ["Doom", "Myst"], names(work + "/C")
assert names(work + "/C.BAK") == ["Zork", "Doom", "Myst"], names(work + "/C.BAK")
# The lock file goes with the last holder, though the one before it was killed.
import os
assert not os.path.exists(work + "/C.LCK"), "C.LCK left behind"
PY
echo "PASS: two programs on one collection"
