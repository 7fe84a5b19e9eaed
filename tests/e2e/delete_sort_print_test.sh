#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Delete a record, sort by name and print to a file, in a real terminal; then check both files.
source "$(dirname "$0")/lib.sh"

python3 - "$WORK/LIB" <<'PY'
import struct, sys
def record(name, inventory, price):
    texts = [name, name + " Inc", "Adventure", "1990", "1", "3.5", "EGA", "PC"]
    widths = [20, 20, 20, 4, 3, 4, 20, 20]
    body = b"".join(t.encode("cp437").ljust(w, b" ") for t, w in zip(texts, widths))
    return body + struct.pack("<hf", inventory, price)
with open(sys.argv[1], "wb") as f:
    f.write(record("Zork", 1, 5) + record("Doom", 2, 10) + record("Myst", -3, 19.95))
PY

start 80 25 TERM=xterm-256color TALLYBOOK_PRINTER="$WORK/listing.txt"
past_credits

# Delete record 2 (Doom).
keys Enter
wait_for "Collection Name:"
keys "lib" Enter
wait_for "Edit Collection"
keys Down Down Enter
wait_for "Delete Records"
keys Enter
wait_for "Number of Record to Delete:"
keys "2" Enter
wait_for "Record #2 Deleted"
keys x
wait_for "Delete All"
keys Up Enter
wait_for "Edit Collection"
keys Up Enter
wait_for "Main Menu"

# Sort by name.
keys Down Enter
wait_for "Collection Name:"
keys Enter
wait_for "Sort Records by"
keys Enter
wait_for "Records Sorted"
keys x
wait_for "Sort Records by"
keys Escape
wait_for "Main Menu"

# Print to the file named by TALLYBOOK_PRINTER.
keys Down Down Down Enter
wait_for "Print Records"
keys Enter
wait_for "Collection Name:"
keys Enter
wait_for "Make sure printer"
keys Enter
wait_for "Shell to DOS"
keys Escape
wait_for "Main Menu"
quit_from_main_menu

names=$(python3 - "$WORK/LIB" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert len(data) % 117 == 0, len(data)
print(",".join(data[i:i + 20].decode("cp437").rstrip() for i in range(0, len(data), 117)))
PY
)
[ "$names" = "Myst,Zork" ] || fail "LIB holds $names"
[ ! -e "$WORK/\$\$\$temp.000" ] || fail "the temporary file was left behind"

lines=$(grep -c $'\r$' "$WORK/listing.txt")
[ "$lines" = 28 ] || fail "the listing has $lines lines, not two blocks of 14"
grep -qF $'   Record # 1 \r' "$WORK/listing.txt" || fail "no header for record 1"
grep -qF $'SoftWare Name   : Myst                \r' "$WORK/listing.txt" || fail "no Myst in the listing"
grep -qF $'Inventory       #-3 \r' "$WORK/listing.txt" || fail "no negative inventory"
grep -qF $'Price           $ 19.95 \r' "$WORK/listing.txt" || fail "no price"
echo "1 passed, 0 failed"
