#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A printer that never reads, in a real terminal: a FIFO with no reader and a command that never
# reads its input. The "Please Wait" box stands, the keyboard is still read, and Esc cancels the
# job: the Other menu comes back, the command is stopped, the collection is as it was.
source "$(dirname "$0")/lib.sh"

write_titles "$WORK/BIG" 400
mkfifo "$WORK/fifo"
before=$(md5sum < "$WORK/BIG")

cancel_print() {
    past_credits
    keys Down Down Down Enter
    wait_for "Print Records"
    keys Enter
    wait_for "Collection Name:"
    keys "big" Enter
    wait_for "Make sure printer"
    keys Enter
    wait_for "Please Wait"
    # Resting with the box up: the listing has come to the printer that takes nothing.
    wait_idle || fail "the program ended while printing"
    screen | grep -qF "Please Wait" || fail "the box went before Esc"
    keys Escape
    wait_gone "Please Wait"
    wait_for "Shell to DOS"
    keys Escape
    wait_for "Main Menu"
    quit_from_main_menu
}

start 80 25 TERM=xterm-256color TALLYBOOK_PRINTER="$WORK/fifo"
cancel_print

start 80 25 TERM=xterm-256color "TALLYBOOK_PRINTER='|echo \$\$ > $WORK/pid; exec tail -f /dev/null'"
cancel_print
[ -s "$WORK/pid" ] || fail "the printer command did not start"
[ ! -e "/proc/$(cat "$WORK/pid")" ] || fail "the printer command still runs after Esc"

[ "$(md5sum < "$WORK/BIG")" = "$before" ] || fail "the collection changed"
echo "2 passed, 0 failed"
