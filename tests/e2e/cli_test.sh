#!/usr/bin/env bash
# What users of terminal programs expect of the command line: --help and --version print and
# exit without touching the screen, a wrong option is refused, and the install honours PREFIX
# and DESTDIR.
source "$(dirname "$0")/lib.sh"

help=$("$BIN" --help < /dev/null)
[[ "$help" == *"TALLYBOOK_PRINTER"* && "$help" == *"Usage: tallybook"* ]] || fail "--help says: $help"
[[ "$help" != *$'\e'* ]] || fail "--help sent terminal control sequences"
version=$("$BIN" --version < /dev/null)
[[ "$version" =~ ^tallybook\ [0-9]+\.[0-9]+ ]] || fail "--version says: $version"
if "$BIN" --frobnicate > /dev/null 2>&1 < /dev/null; then fail "an unknown option was accepted"; fi

DESTDIR="$WORK/stage" cmake --install "$(dirname "$BIN")" --prefix /opt/tally > /dev/null
[ -x "$WORK/stage/opt/tally/bin/tallybook" ] || fail "no binary under DESTDIR/PREFIX/bin"
[ -f "$WORK/stage/opt/tally/share/man/man1/tallybook.1" ] || fail "no manual page under DESTDIR/PREFIX/share/man/man1"
echo "4 passed, 0 failed"
