#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shell to DOS runs a real command interpreter in the same terminal and comes back to the Other
# menu with the whole background redrawn.
source "$(dirname "$0")/lib.sh"

# The interpreter named by COMSPEC, typed into like a user would.
start 80 25 TERM=xterm-256color COMSPEC=/bin/sh SHELL=/bin/false
past_credits
keys Down Down Down Enter
wait_for "Shell to DOS"
keys Down Down Enter
wait_for "Type EXIT to return to Tallybook"
keys "echo shell-was-here > marker; exit" Enter
wait_for "Shell to DOS"
wait_for "<Enter=Continue> <Esc=Cancel>"
[ "$(cat "$WORK/marker")" = shell-was-here ] || fail "the shell did not run the typed command"
[[ "$(row 1)" == "╔═"*"═╗" ]] || fail "the background was not redrawn"
keys Escape Escape Enter
[ "$(exit_status)" = 0 ] || fail "exit status"

# Without COMSPEC, SHELL is the interpreter.
cat > "$WORK/fake-shell" <<'SH'
#!/bin/sh
echo "$0" > shell-used
SH
chmod +x "$WORK/fake-shell"
start 80 25 TERM=xterm-256color SHELL="$WORK/fake-shell"
past_credits
keys Down Down Down Enter
wait_for "Shell to DOS"
keys Down Down Enter
wait_for "Shell to DOS"
[ -s "$WORK/shell-used" ] || fail "SHELL was not run"
keys Escape Escape Enter
[ "$(exit_status)" = 0 ] || fail "exit status"
echo "2 passed, 0 failed"
