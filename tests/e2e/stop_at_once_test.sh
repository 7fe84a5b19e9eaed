#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ctrl-Z the moment the main menu appears, with the program started from a script in a job
# control shell: every time, the shell says the job stopped on its own screen, with its prompt
# below, and fg brings the program back. (Left to the terminal, Ctrl-Z stopped the script's
# shell before the program had left its screen, and about one stop in six lost the shell's
# message and prompt with that screen.)
source "$(dirname "$0")/lib.sh"
ROUNDS=${STOP_ROUNDS:-20}

shell() {
    T kill-server 2>/dev/null || true
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    T new-session -d -x 80 -y 25 -s app "cd '$WORK' && env -i HOME='$WORK' HISTFILE= \
        TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin PS1='$ ' bash --norc --noprofile -i"
    T set-option -t app status off >/dev/null
    wait_for '$'
}

for round in $(seq "$ROUNDS"); do
    shell
    keys "sh -c '$BIN; echo script-went-on'" Enter
    wait_for "Tallybook v2.4"
    T send-keys -t app x
    while ! screen | grep -qF "Main Menu"; do :; done
    T send-keys -t app C-z
    wait_for "Stopped" 5
    screen | tail -n +2 | grep -q '^\$ *$' || fail "round $round: no prompt below the stop"
    keys "fg" Enter
    wait_for "Main Menu"
    keys Escape
    wait_for "Quit Program?"
    keys Enter
    wait_for "script-went-on"
done
echo "$ROUNDS passed, 0 failed"
