#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a real terminal window adds to the PC screen: the farewell left above the shell's prompt,
# shadows without UTF-8, no colours, the cursor, a larger window, and Ctrl-Z from a script.
source "$(dirname "$0")/lib.sh"
passed=0

# shell COLUMNS ROWS: an interactive shell with job control in a fresh pane, prompt "$ ".
shell() {
    T kill-server 2>/dev/null || true
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    T new-session -d -x "$1" -y "$2" -s app "cd '$WORK' && env -i HOME='$WORK' HISTFILE= \
        TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin PS1='$ ' bash --norc --noprofile -i"
    T set-option -t app status off >/dev/null
    wait_for '$'
}
tty_of_pane() { T display-message -p -t app '#{pane_tty}'; }
alternate_on() { T display-message -p -t app '#{alternate_on}'; }
# state: the program's process state letter (T when stopped).
state() {
    ps -o stat=,comm= -t "$(tty_of_pane)" | awk -v name="$(basename "$BIN")" \
        '$2 == name { print substr($1, 1, 1); exit }'
}
# styled ROW: row N with its attributes as tmux keeps them (escape shown as ESC).
styled() { T capture-pane -e -p -t app | sed -n "${1}p" | sed 's/\x1b/ESC/g'; }
cursor() { T display-message -p -t app '#{cursor_flag} #{cursor_y} #{cursor_x}'; }

# The farewell stays on the normal screen, the shell's prompt below it.
shell 80 25
keys "'$BIN'" Enter
past_credits
keys Escape
wait_for "Quit Program?"
keys Enter
wait_for "Goodbye"
for _ in $(seq 40); do [ "$(row 4)" = '$' ] && break; sleep 0.05; done
[ "$(row 1)" = "Thank you for keeping your collection with Tallybook." ] || fail "farewell row 1"
[ "$(row 2)" = "Your records are saved. Goodbye!" ] || fail "farewell row 2"
[ -z "$(row 3)" ] && [ "$(row 4)" = '$' ] || fail "the prompt stands below the farewell"
passed=$((passed + 1))

# Ctrl-Z and fg, five times over, with the program started from a script: it comes back each
# time, and the script goes on after it.
keys "sh -c '$BIN; echo script-went-on'" Enter
wait_for "Tallybook v2.4"
for round in 1 2 3 4 5; do
    keys C-z
    for _ in $(seq 60); do [ "$(state)" = T ] && break; sleep 0.05; done
    [ "$(state)" = T ] || fail "round $round: Ctrl-Z did not stop the program"
    # The pane off the alternate screen is the sign that the program has handed the terminal
    # back to the shell, so that what is typed next reaches the shell.
    for _ in $(seq 200); do [ "$(alternate_on)" = 0 ] && break; sleep 0.05; done
    [ "$(alternate_on)" = 0 ] || fail "round $round: the terminal was not handed back"
    keys "clear; fg" Enter
    wait_for "Tallybook v2.4"
    [ "$(state)" != T ] || fail "round $round: still stopped after fg"
    # In its own modes again: keys are not echoed by the terminal.
    for _ in $(seq 40); do stty -F "$(tty_of_pane)" -a | grep -q -- "-echo " && break; sleep 0.05; done
    stty -F "$(tty_of_pane)" -a | grep -q -- "-echo " || fail "round $round: the terminal echoes"
done
keys x
wait_for "Main Menu"
keys Escape Enter
wait_for "script-went-on"
passed=$((passed + 1))

# Without UTF-8 the shadow is a blank, which differs from the checker board of the background:
# the board of terminfo ('h') is a newline sign in tmux, screen and xterm, and rxvt-unicode's
# terminfo pairs it with 'F'. Only the Linux console itself (not TERM=linux in a window, as
# here) draws it as a board.
for term in xterm-256color linux screen tmux-256color rxvt-unicode-256color st-256color; do
    start 80 25 TERM=$term LANG=C LC_ALL=C
    past_credits
    background=$(row 9 | cut -c52)
    shadow=$(row 9 | cut -c50-51)
    [ "$background" = a ] || fail "$term: the background is \"$background\", not the checker board"
    [ "$shadow" = "  " ] || fail "$term: the shadow is \"$shadow\", not blank"
    quit_from_main_menu
done
passed=$((passed + 1))

# No colours: a monochrome terminal, or NO_COLOR. "Yellow over Blue" shows the highlight bar and
# the name field in reverse video, normal text not, and no colour at all is sent.
for setting in TERM=xterm-mono TERM=vt100 "TERM=xterm-256color NO_COLOR=1"; do
    printf '\x0e\x00\x01\x00\x0f\x00\x05\x00' > "$WORK/tally24.cfg"
    start 80 25 $setting
    past_credits
    [[ "$(styled 11)" == *"7m Edit Collection   ESC"* ]] || fail "$setting: bar $(styled 11)"
    [[ "$(styled 12)" == *"║ Sort Collection   ║"* ]] || fail "$setting: item $(styled 12)"
    [[ "$(styled 23)" == *"7m                                    ESC"* ]] ||
        fail "$setting: name field $(styled 23)"
    if T capture-pane -e -p -t app | grep -aqE $'\x1b''\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7])(;[0-9;]*)?m'; then
        fail "$setting: colours were sent"
    fi
    quit_from_main_menu
done
passed=$((passed + 1))

# The cursor: hidden from the credits on, the underline of the PC in a field where the terminal
# can set its style (Ss), and the terminal's own style (Se) back for the shell and at the end.
start 80 25 TERM=xterm-256color COMSPEC=/bin/sh
T pipe-pane -O -t app "cat >> '$WORK/sent'"
wait_for "Tallybook v2.4"
[ "$(cursor)" = "0 11 0" ] || fail "a cursor on the credits: $(cursor)"
keys x
wait_for "Main Menu"
[ "$(cursor | cut -c1)" = 0 ] || fail "a cursor in the main menu"
keys Enter
wait_for "Collection Name:"
[ "$(cursor)" = "1 7 5" ] || fail "no cursor in the name field: $(cursor)"
grep -aqF $'\x1b[3 q' "$WORK/sent" || fail "the field's cursor is not the underline"
keys Escape
wait_for "Main Menu"
keys Down Down Down Enter
wait_for "Shell to DOS"
: > "$WORK/sent"
keys Down Down Enter
wait_for "Type EXIT"
grep -aqF $'\x1b[2 q' "$WORK/sent" || fail "the shell did not get the terminal's cursor style"
keys exit Enter
wait_for "Shell to DOS"
keys Escape Escape Enter
[ "$(exit_status)" = 0 ] || fail "exit status"
T pipe-pane -t app
grep -aqF $'\x1b[2 q' "$WORK/sent" || fail "the terminal's cursor style did not come back"
# xterm's Alt as an Esc prefix while the program has the terminal, its own setting back after.
grep -aqF $'\x1b[?1036s\x1b[?1036h' "$WORK/sent" || fail "xterm was not asked for Alt as Esc"
grep -aqF $'\x1b[?1036r' "$WORK/sent" || fail "xterm's own Alt setting did not come back"
# A terminal without Ss keeps its own; one that cannot hide the cursor has it in the corner.
start 80 25 TERM=vt100
T pipe-pane -O -t app "cat >> '$WORK/sent.vt100'"
wait_for "Tallybook v2.4"
[ "$(cursor | cut -d' ' -f2-)" = "24 79" ] || fail "vt100: cursor at $(cursor)"
past_credits
quit_from_main_menu
T pipe-pane -t app
if grep -aqE $'\x1b''\[[0-9] q' "$WORK/sent.vt100"; then fail "vt100: a cursor style was sent"; fi
# Nor does a terminal without Ss that is not known to take it (the Linux console would not).
sent_on_a_visit linux TERM=linux
if grep -aqE $'\x1b''\[[0-9] q' "$WORK/sent.linux"; then fail "linux: a cursor style was sent"; fi
# urxvt, screen (which hands it on), kitty and mlterm take the cursor style their terminfo
# leaves out.
for term in rxvt-unicode-256color screen xterm-kitty mlterm; do
    sent_on_a_visit "$term" TERM="$term"
    grep -aqF $'\x1b[3 q' "$WORK/sent.$term" || fail "$term: the field's cursor is not the underline"
    grep -aqF $'\x1b[2 q' "$WORK/sent.$term" || fail "$term: its own cursor did not come back"
done
passed=$((passed + 1))

# A 132 x 43 window: the screen in its middle, clicks where the items are seen, a click beside
# the quit box choosing nothing; a resize keeps it centred.
start 132 43 TERM=xterm-256color
past_credits
[[ "$(row 10)" == "$(printf '%26s')╔═"*"═╗" ]] || fail "132 x 43: row 10 is \"$(row 10)\""
click() { keys -l "$(printf '\e[<0;%d;%dM\e[<0;%d;%dm' "$2" "$1" "$2" "$1")"; }
click $((14 + 9)) $((35 + 26))  # " Other", row 14 column 35 of the screen
wait_for "Shell to DOS"
keys Escape
wait_for "Main Menu"
keys Escape
wait_for "Quit Program?"
click 1 1
click $((12 + 9)) 10  # beside " Exit to DOS"
wait_idle && [ ! -s "$WORK/status" ] || fail "a click outside the quit box ended the program"
T resize-window -t app -x 100 -y 30
wait_for "Quit Program?"
for _ in $(seq 40); do [[ "$(row 3)" == "          ╔═"* ]] && break; sleep 0.05; done
[[ "$(row 3)" == "          ╔═"*"═╗" ]] || fail "100 x 30: row 3 is \"$(row 3)\""
click $((12 + 2)) $((35 + 10))  # " Exit to DOS" where it is now
[ "$(exit_status)" = 0 ] || fail "132 x 43: exit status"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
