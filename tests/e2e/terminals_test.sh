#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same start, main menu and quit under every common terminal type and at 80 x 24; a smaller
# terminal shows a notice until it is big enough.
source "$(dirname "$0")/lib.sh"

passed=0
for term in xterm-256color xterm screen-256color tmux-256color linux; do
    start 80 25 TERM=$term
    wait_for "Tallybook v2.4"
    keys Down
    wait_for "Main Menu"
    keys Down Up Escape
    wait_for "Quit Program?"
    keys Enter
    [ "$(exit_status)" = 0 ] || fail "$term: exit status $(cat "$WORK/status")"
    passed=$((passed + 1))
done

# 80 x 24: everything but the always blank row 25.
start 80 24 TERM=xterm-256color
past_credits
[[ "$(row 24)" == "╚═"*"═╝" ]] || fail "80 x 24: the bottom border on row 24"
keys Escape Enter
[ "$(exit_status)" = 0 ] || fail "80 x 24: exit status"
passed=$((passed + 1))

# Too small: a notice, keys and clicks behind it reach nothing, then the real screen once the
# terminal grows, just as it was.
start 60 20 TERM=xterm-256color
wait_for "80 x 24"
keys x Escape Enter
keys -l $'\e[<0;35;12M\e[<0;35;12m'
wait_idle || fail "small terminal: the program ended behind the notice"
T resize-window -t app -x 80 -y 25
wait_for "Press any key"
wait_idle || fail "small terminal: the program ended after the notice"
screen | grep -qF "Press any key" || fail "small terminal: the keys behind the notice passed the credits"
past_credits
keys Escape Enter
[ "$(exit_status)" = 0 ] || fail "small terminal: exit status"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
