#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What users of terminal programs expect of the command line: --help and --version print and
# exit without touching the screen, a wrong option is refused, and the install honours PREFIX
# and DESTDIR.
source "$(dirname "$0")/lib.sh"

help=$("$BIN" --help < /dev/null)
[[ "$help" == *"TALLYBOOK_PRINTER"* && "$help" == *"Usage: tallybook"* ]] || fail "--help says: $help"
[[ "$help" != *$'\e'* ]] || fail "--help sent terminal control sequences"
version=$("$BIN" --version < /dev/null)
[[ "$version" =~ ^tallybook\ [0-9]+\.[0-9]+ ]] || fail "--version says: $version"
[[ "$version" == *$'\nLicense MIT: '* ]] || fail "--version names no licence: $version"
if "$BIN" --frobnicate > /dev/null 2>&1 < /dev/null; then fail "an unknown option was accepted"; fi

# An output that cannot be written is a failure with a message, the last flush included.
cd "$WORK"
printf 'name\nElite\n' > one.csv
"$BIN" import C one.csv 2> /dev/null || fail "the import for the full-device runs"
printf '<datafile><game name="Elite (1984)(Acornsoft)"/></datafile>' > list.dat
# What each subcommand prints to stdout with, for every one the program lists ("-" for one that
# prints nothing there): a new subcommand has no row here until someone says how it is tried.
declare -A stdout_args=([export]="export C" [import]=- [find]="find C e" [check]="check C"
    [print]="print C -o -" [restore]=- [compare]="compare C list.dat" [stats]="stats C")
runs=("--help" "--version")
for sub in $("$BIN" __complete ""); do
    [ -n "${stdout_args[$sub]:-}" ] || fail "no stdout_args row for the subcommand $sub"
    [ "${stdout_args[$sub]}" = - ] || runs+=("${stdout_args[$sub]}")
done
for args in "${runs[@]}"; do
    # shellcheck disable=SC2086
    if "$BIN" $args > /dev/full 2> full.err < /dev/null; then fail "$args > /dev/full exited 0"; fi
    grep -q "^tallybook.*: .*\(write\|space\)" full.err || fail "$args > /dev/full said: $(cat full.err)"
done

# A device named on purpose is written in place: /dev/stdout into a pipe, into a file the shell
# made, and appended to with >>; a device that cannot take it is a failure with a message.
for command in export print; do
    out=$("$BIN" $command C --output /dev/stdout < /dev/null | cat)
    [[ "$out" == *Elite* ]] || fail "$command --output /dev/stdout into a pipe said: $out"
    echo "first line" > stdout.txt
    "$BIN" $command C --output /dev/stdout >> stdout.txt < /dev/null || fail "$command --output /dev/stdout >> a file"
    [[ "$(head -1 stdout.txt)" == "first line" ]] && grep -q Elite stdout.txt ||
        fail "$command --output /dev/stdout >> a file left: $(cat stdout.txt)"
    if "$BIN" $command C --output /dev/full 2> full.err < /dev/null; then fail "$command --output /dev/full exited 0"; fi
    grep -q "/dev/full" full.err || fail "$command --output /dev/full said: $(cat full.err)"
done

DESTDIR="$WORK/stage" cmake --install "$(dirname "$BIN")" --prefix /opt/tally > /dev/null
[ -x "$WORK/stage/opt/tally/bin/tallybook" ] || fail "no binary under DESTDIR/PREFIX/bin"
[ -f "$WORK/stage/opt/tally/share/man/man1/tallybook.1.gz" ] || fail "no manual page under DESTDIR/PREFIX/share/man/man1"
echo "6 passed, 0 failed"
