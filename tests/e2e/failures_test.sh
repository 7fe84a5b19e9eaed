#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ways out other than " Exit to DOS": a failing service and the terminating signals. Each leaves
# the terminal as it was found.
source "$(dirname "$0")/lib.sh"
passed=0

# A collection in a directory that does not exist: the message names the failure and the file.
start 80 25 TERM=xterm-256color
past_credits
keys Enter
wait_for "Collection Name:"
keys "nodir/games" Enter
[ "$(exit_status)" = 1 ] || fail "a failing service must end with status 1"
grep -qF "Path not found: NODIR/GAMES" "$WORK/stderr" || fail "message: $(cat "$WORK/stderr")"
terminal_restored || fail "terminal not restored after a failing service"
passed=$((passed + 1))

# SIGTERM and SIGHUP in a menu and in a field; SIGINT (Ctrl-C), SIGQUIT (Ctrl-\\), the other
# signals that end a program by default, and those of a fault (SEGV, ABRT) in a menu.
for where in menu field; do
    for signal in TERM HUP INT QUIT USR1 USR2 ALRM XCPU SEGV ABRT; do
        [ "$where" = field ] && [ "$signal" != TERM ] && [ "$signal" != HUP ] && continue
        start 80 25 TERM=xterm-256color
        past_credits
        if [ "$where" = field ]; then
            keys Enter
            wait_for "Collection Name:"
            keys "half typed"
            wait_for "half typed"
        fi
        if [ "$signal" = INT ]; then
            keys C-c
        elif [ "$signal" = QUIT ]; then
            keys 'C-\'
        else
            kill -"$signal" "$(program_pid)" || fail "no program to signal"
        fi
        status=$(exit_status)
        [ "$status" != 0 ] || fail "$signal in a $where ended with status 0"
        terminal_restored || fail "terminal not restored after SIG$signal in a $where"
        [ ! -e "$WORK/HALF TYPED" ] || fail "a half-typed name was opened"
        passed=$((passed + 1))
    done
done
echo "$passed passed, 0 failed"
