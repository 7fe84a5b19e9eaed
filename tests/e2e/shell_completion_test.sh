#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shell completion as installed: bash and zsh complete a subcommand, an option, a format and a
# collection file when Tab is typed in them; fish answers its own completion query.
source "$(dirname "$0")/lib.sh"
STAGE="$WORK/stage"
DESTDIR="$STAGE" cmake --install "$(dirname "$BIN")" --prefix /usr/local > /dev/null
SHARE="$STAGE/usr/local/share"
mkdir -p "$WORK/bin" "$WORK/home"
ln -s "$BIN" "$WORK/bin/tallybook"
printf 'name\nElite\n' > "$WORK/rows.csv"
"$BIN" import "$WORK/GAMES.DAT" "$WORK/rows.csv" 2> /dev/null || fail "no collection to complete"
ENVIRONMENT="env -i HOME=$WORK/home TERM=xterm PATH=$WORK/bin:/usr/bin:/bin LANG=C.UTF-8"

# shell COMMAND: a fresh tmux pane running the shell, in the work directory.
shell() {
    T kill-server 2> /dev/null || true
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    T new-session -d -x 120 -y 20 -s app "cd '$WORK' && $ENVIRONMENT $1"
    T set-option -t app status off > /dev/null
}

# completes TYPED SHOWN: typing TYPED then Tab leaves SHOWN on the line (the pane's lines come
# without their trailing spaces).
completes() {
    keys C-u "$1" Tab
    wait_for "$2" 5
}

check_words() {
    completes "tallybook exp" "tallybook export"
    completes "tallybook export GA" "tallybook export GAMES.DAT"
    completes "tallybook export GAMES.DAT --fo" "tallybook export GAMES.DAT --format"
    completes "tallybook export GAMES.DAT --format ts" "tallybook export GAMES.DAT --format tsv"
    completes "tallybook find GAMES.DAT x --field inv" "--field inventory_no"
}

# A subcommand and an option with their lines of the help, as the program gives them.
export_line=$("$BIN" __complete_described exp)
output_line=$("$BIN" __complete_described export G --out)
[[ "$export_line" == export$'\t'?* && "$output_line" == --output$'\t'?* ]] ||
    fail "no descriptions from the program: $export_line / $output_line"

shell "bash --norc --noprofile"
keys "PS1='ready> '; source '$SHARE/bash-completion/completions/tallybook'" Enter
wait_for "ready>"
check_words

shell "zsh -f"
keys "PS1='ready> '; fpath=('$SHARE/zsh/site-functions' \$fpath); autoload -U compinit; compinit -u -D" Enter
wait_for "ready>"
check_words
# The list of the options shows each one's line of the help beside it.
keys C-u "tallybook export GAMES.DAT --" Tab
wait_for "-- ${output_line#*$'\t'}" 5
keys C-c

fish_says=$($ENVIRONMENT XDG_CONFIG_HOME="$WORK/home" fish --no-config -c "cd '$WORK'; \
    source '$SHARE/fish/vendor_completions.d/tallybook.fish'; \
    complete -C 'tallybook exp'; complete -C 'tallybook export GAMES.DAT -f j'; \
    complete -C 'tallybook import GA'")
for expected in "$export_line" json jsonl GAMES.DAT; do
    grep -qxF -- "$expected" <<< "$fish_says" || fail "fish completed: $fish_says"
done
fish_options=$($ENVIRONMENT XDG_CONFIG_HOME="$WORK/home" fish --no-config -c "cd '$WORK'; \
    source '$SHARE/fish/vendor_completions.d/tallybook.fish'; complete -C 'tallybook export G --'")
grep -qxF -- "$output_line" <<< "$fish_options" || fail "fish offered the options: $fish_options"
echo "4 passed, 0 failed"
