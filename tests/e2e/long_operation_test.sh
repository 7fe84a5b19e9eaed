#!/usr/bin/env bash
# A listing that lasts, in a real terminal: a printer command that takes the listing slowly. Once
# it has lasted, the box shows how far it has got; keys typed meanwhile do not act afterwards,
# Esc stops it, and the collection is as it was.
source "$(dirname "$0")/lib.sh"

python3 - "$WORK/BIG" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(400):
        body = b"".join(t.encode().ljust(w, b" ") for t, w in
                        zip([f"Title {i}", "Acornsoft", "Space", "1984", "1", "5.25", "CGA", "Beeper"],
                            [20, 20, 20, 4, 3, 4, 20, 20]))
        f.write(body + struct.pack("<hf", i, 9.5))
PY
before=$(md5sum < "$WORK/BIG")

# About 40 KiB a second: the listing of 400 records takes some five seconds.
start 80 25 TERM=xterm-256color \
    "TALLYBOOK_PRINTER='|while head -c 4096 > /dev/null; do sleep 0.1; done'"
past_credits
keys Down Down Down Enter
wait_for "Print Records"
keys Enter
wait_for "Collection Name:"
keys "big" Enter
wait_for "Make sure printer"
keys Enter
wait_for "Printing Records" 10
wait_for "Press ESC to stop"
screen | grep -qF "%" || fail "the box shows no share done"
# Typed while it works: neither may act once it has stopped.
keys Down Enter
keys Escape
wait_gone "Printing Records"
# Esc stops it wherever it is: in the box's own check, with its message, or while the printer
# waits, which ends the job and goes back to the menu.
if screen | grep -qF "Printing Cancelled"; then
    screen | grep -qF "The listing was stopped." || fail "no word that the listing stopped"
    keys x
fi
wait_for "Shell to DOS"
wait_idle || fail "the program ended"
screen | grep -qF "Print Records" || fail "the Other menu is not back as it was"
screen | grep -qF "Change Colors" || fail "the Other menu is not back as it was"
keys Escape
wait_for "Main Menu"
quit_from_main_menu
[ "$(md5sum < "$WORK/BIG")" = "$before" ] || fail "the collection changed"
echo "1 passed, 0 failed"
