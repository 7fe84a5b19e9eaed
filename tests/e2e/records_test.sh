#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A collection from nothing in a real terminal: create it, enter two records, view them, search
# one, change one, quit, and check the file byte for byte.
source "$(dirname "$0")/lib.sh"

start 80 25 TERM=xterm-256color
past_credits

# Edit Collection, a new collection named in lower case.
keys Enter
wait_for "Collection Name:"
keys "games" Enter
wait_for "Edit Collection"
wait_for " GAMES "

# Enter Record: two records, field by field, then Esc.
keys Enter
wait_for "Enter Records"
wait_for "Record # 1"
for field in "Doom" "id Software" "Shooter" "1993" "2" "3.5" "VGA" "SB" "7" "19.95"; do
    keys "$field" Enter
done
wait_for "Record # 2"
for field in "Quake" "id Software" "Shooter" "1996" "1" "CD" "SVGA" "SB16" "8" "49.5"; do
    keys "$field" Enter
done
wait_for "Record # 3"
keys Escape
wait_for "View Records"

# View Records: the first record beside the total, then the next.
keys Down Enter
wait_for "Total Price"
wait_for '$ 69.45'
wait_for "SoftWare Name: Doom"
keys Right
wait_for "SoftWare Name: Quake"
wait_for "Price $ 49.5"
keys Escape
wait_for "Delete Records"
keys Up Enter
wait_for "Main Menu"

# Search Collection: the prompt offers GAMES again; Find Record by name "qua".
keys Down Down Enter
wait_for "Collection Name:"
keys Enter
wait_for "Find Record"
keys Enter
wait_for "Search Records by"
keys Enter
wait_for "Name:"
keys "qua" Enter
wait_for "SoftWare Name: Quake"
wait_for '$ 49.5'
keys Escape
wait_for "Search Records by"
keys Escape
wait_for "Change Record"

# Change Record 1: the name becomes "Doom II", every other field kept.
keys Down Enter
wait_for "Number of Record to Change:"
keys "1" Enter
wait_for "SoftWare Name: Doom"
keys BSpace BSpace BSpace BSpace "Doom II" Enter
for _ in 1 2 3 4 5 6 7 8 9; do keys Enter; done
wait_for "Record #1 Changed"
keys x
wait_for "Number of Record to Change:"
keys Escape
wait_for "Find Record"
keys Escape
wait_for "Main Menu"
quit_from_main_menu

expected=$(python3 - <<'PY'
import struct
def record(*texts, inventory, price):
    widths = [20, 20, 20, 4, 3, 4, 20, 20]
    body = b"".join(t.encode("cp437").ljust(w, b" ")[:w] for t, w in zip(texts, widths))
    return body + struct.pack("<hf", inventory, price)
data = record("Doom II", "id Software", "Shooter", "1993", "2", "3.5", "VGA", "SB", inventory=7, price=19.95)
data += record("Quake", "id Software", "Shooter", "1996", "1", "CD", "SVGA", "SB16", inventory=8, price=49.5)
print(" ".join(f"{b:02x}" for b in data))
PY
)
[ "$(hexbytes "$WORK/GAMES")" = "$expected" ] || fail "GAMES holds $(hexbytes "$WORK/GAMES")"
echo "1 passed, 0 failed"
