#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page as mandoc checks it (no warning or error, a date it can read), and its
# synopsis as man shows it (groff, which hyphenates) at a few widths: no word of a command line
# broken with a hyphen.
set -euo pipefail
page=${1:?usage: manual_test.sh PAGE}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! lint=$(mandoc -Tlint -W warning "$page" 2>&1) || [ -n "$lint" ]; then
    fail "mandoc -Tlint: $lint"
fi

for width in 40 60 80; do
    synopsis=$(groff -man -Tutf8 -rLL=${width}n -P -cbou "$page" 2>/dev/null |
        sed -n '/^SYNOPSIS/,/^DESCRIPTION/p')
    [ -n "$synopsis" ] || fail "no synopsis at width $width"
    if grep -nE '[[:alnum:]](-|‐)$' <<<"$synopsis"; then
        fail "a synopsis word broken with a hyphen at width $width"
    fi
done
[ "$failures" = 0 ] || exit 1
echo "manual page checks passed"
