#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Print Records with no TALLYBOOK_PRINTER goes to the print spooler, "lp": a stand-in spooler
# receives the listing on its input; with no spooler at all, the printer fault ends the program
# with a message that says so.
source "$(dirname "$0")/lib.sh"

python3 - "$WORK/ONE" <<'PY'
import struct, sys
body = b"".join(t.encode().ljust(w, b" ") for t, w in
                zip(["Elite", "Acornsoft", "Space", "1984", "1", "5.25", "CGA", "Beeper"],
                    [20, 20, 20, 4, 3, 4, 20, 20]))
open(sys.argv[1], "wb").write(body + struct.pack("<hf", 12, 9.5))
PY
mkdir -p "$WORK/bin" "$WORK/empty"
cat > "$WORK/bin/lp" <<'SH'
#!/bin/sh
cat > "$(dirname "$0")/../spooled.txt"
SH
chmod +x "$WORK/bin/lp"

print_one() {
    past_credits
    keys Down Down Down Enter
    wait_for "Print Records"
    keys Enter
    wait_for "Collection Name:"
    keys "one" Enter
    wait_for "Make sure printer"
    keys Enter
}

start 80 25 -u TALLYBOOK_PRINTER TERM=xterm-256color PATH="$WORK/bin:/usr/bin:/bin"
print_one
wait_for "Shell to DOS"
keys Escape Escape Enter
[ "$(exit_status)" = 0 ] || fail "exit status with a spooler"
grep -qF $'SoftWare Name   : Elite               \r' "$WORK/spooled.txt" || fail "the spooler got no listing"

start 80 25 -u TALLYBOOK_PRINTER TERM=xterm-256color PATH="$WORK/empty"
print_one
[ "$(exit_status)" = 1 ] || fail "a missing spooler must end the program with status 1"
grep -qF "print spooler" "$WORK/stderr" || fail "message: $(cat "$WORK/stderr")"
terminal_restored || fail "terminal not restored after the printer fault"
echo "2 passed, 0 failed"
