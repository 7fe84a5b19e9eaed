#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A new user's first day with Tallybook, in one run in a real terminal (tmux, 80 x 25): start,
# pass the credits, create a collection, enter five records, view them, search one, change one,
# delete one, sort by name, print to a file, change the colours, shell out and come back, and
# quit through " Exit to DOS". The screen is checked at each step; the collection file, the
# listing and tally24.cfg at the end.
source "$(dirname "$0")/lib.sh"

# The "command processor" of this run: a small script that leaves a mark and returns.
cat > "$WORK/comspec" <<'SH'
#!/bin/sh
echo "the shell ran in $(pwd)" > shell-ran.txt
SH
chmod +x "$WORK/comspec"

start 80 25 TERM=xterm-256color COMSPEC="$WORK/comspec" TALLYBOOK_PRINTER="$WORK/listing.txt"

# --- Start: the credits, then the main menu on the background screen.
wait_for "Tallybook v2.4"
[ ! -e "$WORK/tally24.cfg" ] || [ "$(hexbytes "$WORK/tally24.cfg")" = "07 00 00 00 00 00 07 00" ] ||
    fail "a first start writes the default colours"
past_credits
wait_for "<Enter=Continue> <Esc=Cancel>"

# --- Create a collection: Edit Collection asks for its name.
keys Enter
wait_for "Collection Name:"
keys "software" Enter
wait_for "Edit Collection"
wait_for " SOFTWARE "

# --- Enter five records, field by field (Enter moves on; Enter on the price writes the record).
keys Enter
wait_for "Enter Records"
enter_record() {
    for field in "$@"; do keys "$field" Enter; done
}
enter_record "Wing Commander" "Origin" "Space sim" "1990" "3" "5.25" "VGA" "AdLib" "11" "39.95"
wait_for "Record # 2"
enter_record "Doom" "id Software" "Shooter" "1993" "4" "3.5" "VGA" "SB" "7" "19.95"
wait_for "Record # 3"
enter_record "Lemmings" "Psygnosis" "Puzzle" "1991" "2" "3.5" "EGA" "PC" "3" "9.5"
wait_for "Record # 4"
enter_record "Civilization" "MicroProse" "Strategy" "1991" "2" "3.5" "VGA" "SB" "5" "49"
wait_for "Record # 5"
enter_record "Myst" "Broderbund" "Adventure" "1993" "1" "CD" "SVGA" "SB16" "9" "29.99"
wait_for "Record # 6"
keys Escape
wait_for "View Records"
[ "$(stat -c %s "$WORK/SOFTWARE")" = $((5 * 117)) ] || fail "five records make 585 bytes"

# --- View them: the first record beside the total of all five prices; End jumps to the last.
keys Down Enter
wait_for "Total Price"
wait_for '$ 148.39'
wait_for "SoftWare Name: Wing Commander"
wait_for "<- Last,-> Next,<Home>=Start,<End>=End"
keys End
wait_for "SoftWare Name: Myst"
wait_for "Record # 5"
keys Escape
wait_for "Delete Records"
keys Up Enter
wait_for "Main Menu"

# --- Search one: by company, "micro" finds Civilization alone, and the total is its price.
keys Down Down Enter
wait_for "Collection Name:"
keys Enter
wait_for "Find Record"
keys Enter
wait_for "Search Records by"
keys Down Enter
wait_for "Company:"
keys "micro" Enter
wait_for "SoftWare Name: Civilization"
wait_for '$ 49 '
keys Escape
wait_for "Search Records by"
keys Escape
wait_for "Change Record"

# --- Change one: Lemmings (record 3) now costs 12.5.
keys Down Enter
wait_for "Number of Record to Change:"
keys "3" Enter
wait_for "SoftWare Name: Lemmings"
for _ in 1 2 3 4 5 6 7 8 9; do keys Enter; done
keys BSpace BSpace BSpace "12.5" Enter
wait_for "Record #3 Changed"
keys x
wait_for "Number of Record to Change:"
keys Escape
wait_for "Find Record"
keys Escape
wait_for "Main Menu"

# --- Delete one: record 1, Wing Commander.
keys Enter
wait_for "Collection Name:"
keys Enter
wait_for "Edit Collection"
keys Down Down Enter
wait_for "Delete Records"
keys Enter
wait_for "Number of Record to Delete:"
keys "1" Enter
wait_for "Record #1 Deleted"
keys x
wait_for "Delete All"
keys Up Enter
wait_for "Edit Collection"
keys Up Enter
wait_for "Main Menu"

# --- Sort by name.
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

# --- Print to the file that TALLYBOOK_PRINTER names.
keys Down Down Down Enter
wait_for "Print Records"
keys Enter
wait_for "Collection Name:"
keys Enter
wait_for "Make sure printer"
keys Enter
wait_for "Shell to DOS"

# --- Change the colours: White over Blue, then back to the Other menu.
keys Down Enter
wait_for "Change Colors"
keys Down Enter
wait_for "Yellow over Blue"
keys Escape
wait_for "Shell to DOS"

# --- Shell out and come back: the background is drawn again around the Other menu.
keys Down Down Enter
wait_for "Shell to DOS"
wait_for "<Enter=Continue> <Esc=Cancel>"
[ -s "$WORK/shell-ran.txt" ] || fail "the command processor did not run"
keys Escape
wait_for "Main Menu"

# --- Quit through " Exit to DOS".
quit_from_main_menu
terminal_restored || fail "the terminal was not left as it was found"

# --- The files.
names=$(python3 - "$WORK/SOFTWARE" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert len(data) == 4 * 117, len(data)
rows = []
for at in range(0, len(data), 117):
    name = data[at:at + 20].decode("cp437").rstrip()
    inventory, price = struct.unpack("<hf", data[at + 111:at + 117])
    rows.append(f"{name}/{inventory}/{price:.2f}")
print(",".join(rows))
PY
)
[ "$names" = "Civilization/5/49.00,Doom/7/19.95,Lemmings/3/12.50,Myst/9/29.99" ] ||
    fail "the collection holds $names"
[ "$(grep -c $'\r$' "$WORK/listing.txt")" = 56 ] || fail "the listing is not four blocks of 14 lines"
grep -qF $'   Record # 1 \r' "$WORK/listing.txt" || fail "the listing has no record 1"
grep -qF $'SoftWare Name   : Civilization        \r' "$WORK/listing.txt" || fail "the listing starts wrong"
grep -qF $'Price           $ 12.5 \r' "$WORK/listing.txt" || fail "the changed price is not printed"
[ "$(hexbytes "$WORK/tally24.cfg")" = "0f 00 01 00 00 00 03 00" ] ||
    fail "tally24.cfg holds $(hexbytes "$WORK/tally24.cfg")"
echo "1 passed, 0 failed"
