#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line with tools that are not ours: a collection exported, read and changed with
# Python's csv module, imported with --update, and the change seen in the full-screen program,
# whose prompt offers the collection named on its command line; a collection under git diffs as
# rows through export as textconv; print to the spooler and to stdout in UTF-8.
source "$(dirname "$0")/lib.sh"
cd "$WORK"

python3 - "$WORK/Games.dat" <<'PY'
import struct, sys
rows = [["Doom", "id Software", "Shooter", "1993", "2", "3.5", "VGA", "SB", 7, 19.95],
        ["Caf\u00e9 Quest", "Acme, Inc.", "Adventure", "1990", "1", "5.25", "EGA", "PC", 8, 5.5]]
out = b""
for r in rows:
    out += b"".join(t.encode("cp437").ljust(w, b" ") for t, w in
                    zip(r[:8], [20, 20, 20, 4, 3, 4, 20, 20]))
    out += struct.pack("<hf", r[8], r[9])
open(sys.argv[1], "wb").write(out)
PY

# Export, change the second row's name and price with a reader and writer that are not ours.
"$BIN" export Games.dat --output games.csv || fail "export failed"
python3 - games.csv <<'PY' || fail "python could not read or change the export"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
assert rows[1]["name"] == "Caf\u00e9 Quest" and rows[1]["company"] == "Acme, Inc.", rows
assert rows[0]["price"] == "19.95", rows
rows[1]["name"] = "Caf\u00e9 Quest II"
rows[1]["price"] = "12.25"
with open(sys.argv[1], "w", newline="", encoding="utf-8") as f:
    w = csv.DictWriter(f, fieldnames=list(rows[0].keys()))
    w.writeheader()
    w.writerows(rows)
PY
"$BIN" import Games.dat games.csv --update 2> import.err || fail "import: $(cat import.err)"
grep -qF "0 added, 2 replaced, 2 records" import.err || fail "import said: $(cat import.err)"

# The full-screen program offers the name from its command line, exactly as given.
T kill-server 2>/dev/null || true
RUNS=$((RUNS + 1))
SOCK="$SOCK_BASE-$RUNS"
T new-session -d -x 80 -y 25 -s app \
    "cd '$WORK' && env TERM=xterm-256color '$BIN' Games.dat 2> '$WORK/stderr'; echo \$? > '$WORK/status'; sleep 600"
past_credits
keys Enter
wait_for "Collection Name:"
wait_for "Games.dat"
keys Enter
wait_for "Edit Collection"
keys Down Enter
wait_for "Total Price"
keys Right
wait_for "SoftWare Name: Café Quest II"
wait_for "Price $ 12.25"
keys Escape
wait_for "Delete Records"
keys Up Enter
wait_for "Main Menu"
quit_from_main_menu
[ "$(python3 -c 'import sys; print(len(open(sys.argv[1],"rb").read()))' Games.dat)" = 234 ] ||
    fail "the collection is not two records any more"

# git diff of a collection through export as textconv shows the changed row.
git init -q repo
cp Games.dat repo/GAMES.DAT
(
    cd repo
    git config user.email t@example.invalid
    git config user.name test
    echo "*.DAT diff=tallybook" > .gitattributes
    git config diff.tallybook.textconv "'$BIN' export --format tsv"
    git add . && git commit -qm one
) || fail "git set-up"
# A whole row in place of record 1 (the columns an update leaves out become empty).
"$BIN" export repo/GAMES.DAT | python3 -c '
import csv, sys
rows = list(csv.reader(sys.stdin))
rows[1][10] = "29.5"
csv.writer(sys.stdout).writerows(rows[:2])' > change.csv
"$BIN" import repo/GAMES.DAT change.csv --update 2> /dev/null || fail "second import"
diff=$(cd repo && git diff GAMES.DAT)
grep -qF -- $'-1\tDoom\tid Software\tShooter\t1993\t2\t3.5\tVGA\tSB\t7\t19.95' <<< "$diff" ||
    fail "git diff lacks the old row: $diff"
grep -qF -- $'+1\tDoom\tid Software\tShooter\t1993\t2\t3.5\tVGA\tSB\t7\t29.5' <<< "$diff" ||
    fail "git diff lacks the new row: $diff"

# print: to the spooler (a stand-in lp) and to stdout, both in UTF-8.
mkdir -p bin
printf '#!/bin/sh\ncat > "%s/spooled.txt"\n' "$WORK" > bin/lp
chmod +x bin/lp
env -u TALLYBOOK_PRINTER -u TALLYBOOK_PRINTER_CHARSET PATH="$WORK/bin:/usr/bin:/bin" \
    "$BIN" print Games.dat || fail "print to the spooler"
grep -qF "SoftWare Name   : Café Quest II" spooled.txt || fail "the spooler got: $(cat spooled.txt)"
"$BIN" print Games.dat --output - | grep -qF "SoftWare Name   : Café Quest II" ||
    fail "print to stdout"
env -u TALLYBOOK_PRINTER PATH="$WORK/empty" "$BIN" print Games.dat 2> print.err &&
    fail "print with no spooler succeeded"
grep -qF "Printer fault" print.err || fail "print with no spooler said: $(cat print.err)"
echo "4 passed, 0 failed"
