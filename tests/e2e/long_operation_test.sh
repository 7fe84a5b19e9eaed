#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Operations that last, in a real terminal: a sort of two million records, and a listing to a
# printer command that takes it slowly. Once they have lasted, the box shows how far they have
# got; keys typed meanwhile do not act afterwards; Esc stops them, and the collection is as it
# was.
source "$(dirname "$0")/lib.sh"

# Two million records (234 MB), a block of 10,000 names out of order repeated.
write_huge "$WORK/HUGE"
huge=$(md5sum < "$WORK/HUGE")
start 80 25 TERM=xterm-256color
past_credits
keys Down Enter
wait_for "Collection Name:"
keys "huge" Enter
wait_for "Sort Records by"
keys Enter
wait_for "Sorting Records" 60
wait_for "Press ESC to stop"
# Typed while it works: x would close the message, Escape the Sort menu after it.
keys x x
keys Escape
wait_for "Sort Cancelled" 60
screen | grep -qF "Nothing was changed." || fail "no word that nothing changed"
[ "$(md5sum < "$WORK/HUGE")" = "$huge" ] || fail "the sort changed the collection"
[ ! -e "$WORK/HUGE.BAK" ] || fail "a cancelled sort left a backup"
ls "$WORK" | grep -q "TMP" && fail "a cancelled sort left its new file"
wait_idle || fail "the program ended"
screen | grep -qF "Sort Cancelled" || fail "a key typed during the sort closed the message"
keys x
wait_for "Sort Records by"
keys Escape
wait_for "Main Menu"
quit_from_main_menu
rm -f "$WORK/HUGE"

write_titles "$WORK/BIG" 400
before=$(md5sum < "$WORK/BIG")

# About 40 KiB a second: the listing of 400 records takes some five seconds.
start 80 25 TERM=xterm-256color \
    "TALLYBOOK_PRINTER='|while head -c 4096 > /dev/null; do sleep 0.1; done'"
past_credits
keys Down Down Down Enter
wait_for "Print Records"
keys Enter
wait_for "Collection Name:"
keys "big" Enter
wait_for "Make sure printer"
keys Enter
wait_for "Printing Records" 10
wait_for "Press ESC to stop"
screen | grep -qF "%" || fail "the box shows no share done"
# Typed while it works: neither may act once it has stopped.
keys Down Enter
keys Escape
wait_gone "Printing Records"
# Esc stops it wherever it is: in the box's own check, with its message, or while the printer
# waits, which ends the job and goes back to the menu.
if screen | grep -qF "Printing Cancelled"; then
    screen | grep -qF "The listing was stopped." || fail "no word that the listing stopped"
    keys x
fi
wait_for "Shell to DOS"
wait_idle || fail "the program ended"
screen | grep -qF "Print Records" || fail "the Other menu is not back as it was"
screen | grep -qF "Change Colors" || fail "the Other menu is not back as it was"
keys Escape
wait_for "Main Menu"
quit_from_main_menu
[ "$(md5sum < "$WORK/BIG")" = "$before" ] || fail "the collection changed"
echo "2 passed, 0 failed"
