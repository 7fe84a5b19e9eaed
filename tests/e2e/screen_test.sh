#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Inside a real GNU screen (in a tmux pane), with the TERM users set there by hand: Esc works
# at once, since no mouse mode is asked for (with one on, screen holds an Esc until the next
# key), so that it cancels a prompt and stops a long sort, and erased runs keep the program's
# colours although the TERM claims bce.
source "$(dirname "$0")/lib.sh"
command -v screen >/dev/null || { echo "SKIP: screen is not installed"; exit 77; }
passed=0

# in_screen [VAR=value ...]: Tallybook inside screen, in a fresh 80 x 25 pane.
in_screen() {
    rm -f "$WORK/status"
    T kill-server 2>/dev/null || true
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    printf 'startup_message off\n' > "$WORK/screenrc"
    printf '%s\n' "env $* '$BIN' 2> '$WORK/stderr'; echo \$? > '$WORK/status.tmp'" \
        "mv '$WORK/status.tmp' '$WORK/status'" > "$WORK/run.sh"
    # The pane stays once screen has ended, for what it last showed.
    T set-option -g remain-on-exit on \; new-session -d -x 80 -y 25 -s app \
        "cd '$WORK' && screen -c '$WORK/screenrc' -S '$SOCK' sh '$WORK/run.sh'"
    T set-option -t app status off >/dev/null
}
finish() { screen -S "$SOCK" -X quit >/dev/null 2>&1 || true; }
trap 'finish; cleanup' EXIT

in_screen TERM=xterm-256color
past_credits
# The title row and the hint row: every cell in the program's colours, none in the default
# background that screen erases with.
for r in 2 24; do
    line=$(T capture-pane -e -p -t app | sed -n "${r}p" | sed 's/\x1b/ESC/g')
    [[ "$line" != *"ESC[49m"* && "$line" != *"ESC[0m "* && "$line" != *"ESC[m "* ]] ||
        fail "row $r has cells in the outer terminal's background: $line"
done
# Esc at the name prompt cancels it: "ab", Esc, then Enter, "q", Enter make no collection.
keys Enter
wait_for "Collection Name:"
keys a b Escape
wait_for "Main Menu"
wait_gone "Collection Name:"
keys Escape
wait_for "Quit Program?"
keys Escape
wait_gone "Quit Program?"
! ls "$WORK" | grep -qi "^ab" || fail "a collection was made: $(ls "$WORK")"
# A sort of two million records stops on Esc inside screen as elsewhere.
write_huge "$WORK/HUGE"
huge=$(md5sum < "$WORK/HUGE")
keys Down Enter
wait_for "Collection Name:"
keys "huge" Enter
wait_for "Sort Records by"
keys Enter
wait_for "Press ESC to stop" 60
keys Escape
wait_for "Sort Cancelled" 60
[ "$(md5sum < "$WORK/HUGE")" = "$huge" ] || fail "the sort went on through Esc"
rm -f "$WORK/HUGE"
keys x
wait_for "Sort Records by"
keys Escape
wait_for "Main Menu"
keys Escape
wait_for "Quit Program?"
keys Enter
[ "$(exit_status)" = 0 ] || fail "exit status $(cat "$WORK/status")"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
