#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A new user's first minutes: the credits, the main screen and menu, Other, Change Colors, a
# scheme, Esc, and quitting through " Exit to DOS".
source "$(dirname "$0")/lib.sh"

start 80 25 TERM=xterm-256color
past_credits
wait_for "<Enter=Continue> <Esc=Cancel>"
[[ "$(row 1)" == "╔═"*"═╗" ]] || fail "the frame's top border"
[[ "$(row 2)" =~ ^║\ [0-9\ ][0-9]:[0-9]{2}\ [ap]m\ +Tallybook\ v2\.4\ +[0-9]{2}-[0-9]{2}-[0-9]{4}\ +║$ ]] ||
    fail "the title row with clock and date"

# Other, then Change Colors, then Yellow over Blue, then Esc.
keys Down Down Down Enter
wait_for "Shell to DOS"
keys Down Enter
wait_for "Change Colors"
wait_for "Yellow over Blue"
keys Down Down Enter
wait_for "Change Colors"
keys Escape
wait_for "Print Records"
keys Escape
wait_for "Main Menu"

# Quit: Esc opens the confirmation, Enter takes " Exit to DOS".
quit_from_main_menu
[ "$(hexbytes "$WORK/tally24.cfg")" = "0e 00 01 00 0f 00 05 00" ] ||
    fail "tally24.cfg holds $(hexbytes "$WORK/tally24.cfg")"
echo "1 passed, 0 failed"
