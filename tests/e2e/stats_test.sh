#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# stats in a real terminal: its bars fit the pane's width, drawn with blocks where the terminal
# shows UTF-8 and with # where it does not, and with # again when the output is not a terminal.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
{
    echo "name,type,price"
    for i in $(seq 1 12); do echo "Game $i,Adventure,$i"; done
    for i in $(seq 1 5); do echo "Sim $i,Simulation,2.5"; done
    echo "Odd,,1"
} > rows.csv
"$BIN" import C rows.csv 2> /dev/null || fail "the import"

# run_in_pane COLUMNS LANG: stats in a fresh pane of that width, with that locale.
run_in_pane() {
    local columns=$1 lang=$2
    T kill-server 2> /dev/null || true
    RUNS=$((RUNS + 1))
    SOCK="$SOCK_BASE-$RUNS"
    rm -f "$WORK/status"
    T new-session -d -x "$columns" -y 20 -s app \
        "cd '$WORK' && env LANG=$lang LC_ALL=$lang '$BIN' stats C --by type; echo \$? > '$WORK/status'; sleep 600"
    T set-option -t app status off > /dev/null
    status=$(exit_status)
    [ "$status" = 0 ] || fail "stats exited $status"
}

for columns in 50 100; do
    run_in_pane "$columns" C.UTF-8
    line=$(screen | grep '^Adventure') || fail "no Adventure row at $columns columns"
    [[ "$line" == *"█"* ]] || fail "no blocks in a UTF-8 pane: $line"
    [[ "$line" != *"#"* ]] || fail "hashes in a UTF-8 pane: $line"
    [ "${#line}" -le "$columns" ] || fail "the row is ${#line} wide in $columns columns"
    [ "${#line}" -ge $((columns - 12)) ] || fail "the row is ${#line} wide, far short of $columns"
    screen | grep -q '^(empty) ' || fail "no group for the empty type"
done

run_in_pane 80 C
line=$(screen | grep '^Adventure') || fail "no Adventure row in a plain pane"
[[ "$line" == *"#"* && "$line" != *"█"* ]] || fail "not plain hashes without UTF-8: $line"

# Into a pipe: 80 columns of plain text, whatever the locale.
piped=$(LANG=C.UTF-8 "$BIN" stats C --by type | grep '^Adventure')
[[ "$piped" == *"#"* && "$piped" != *"█"* ]] || fail "a pipe got: $piped"
[ "${#piped}" -le 80 ] || fail "a pipe's row is ${#piped} wide"
echo "4 passed, 0 failed"
