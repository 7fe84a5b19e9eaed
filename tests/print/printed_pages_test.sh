#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The listing through a real CUPS queue (cups-pdf) with the default printer command: one sheet
# of the listing is one page, on an A4 queue (Print Records in the full-screen program) and on a
# Letter queue (tallybook print), every block of 14 lines whole on its page; and the same with
# the manual's command for Letter paper.
# Needs root (cups-pdf's backend runs as root); exits 77, skipped, where it cannot run.
here=$(dirname "$0")
if [ "$(id -u)" != 0 ] || ! command -v cupsd >/dev/null || ! command -v pdftotext >/dev/null ||
    [ ! -x /usr/lib/cups/backend/cups-pdf ] || [ ! -x /usr/lib/cups/filter/texttopdf ]; then
    echo "skipped: needs root, cupsd, cups-pdf, cups-filters and poppler-utils"
    exit 77
fi
source "$here/../e2e/lib.sh"
source "$here/private_cups.sh"
trap 'cups_stop; cleanup' EXIT

# make_collection NAME COUNT: COUNT records named "Title 1" ... with a price each.
make_collection() {
    python3 -c "
import sys
print('name\tcompany\tprice')
for i in range(1, int(sys.argv[1]) + 1): print(f'Title {i}\tSome Company\t{i}.95')" "$2" \
        > "$WORK/$1.tsv"
    (cd "$WORK" && "$BIN" import "$1" "$1.tsv" > /dev/null 2>&1)
}

# expect_pages "page 1: ..." ...: the blocks on each page of the queue's PDF (page_blocks.py:
# columns of a block's first line / its lines).
expect_pages() {
    local pdf want got
    pdf=$(cups_pdf) || fail "the queue made no PDF: $(tail -5 "$CUPS_DIR/log/error_log")"
    want=$(printf '%s\n' "$@")
    got=$(python3 "$here/page_blocks.py" "$pdf")
    [ "$got" = "$want" ] || fail "pages of $pdf:"$'\n'"$got"$'\n'"wanted:"$'\n'"$want"
}
sheet="2/13 2/13 2/13 2/13 2/13 2/13"

make_collection C24 24
cups_start A4 || fail "no private cupsd: $(cat "$CUPS_DIR/log/error_log")"
start 80 25 -u TALLYBOOK_PRINTER CUPS_SERVER="$CUPS_SERVER" TERM=xterm-256color
past_credits
keys Down Down Down Enter
wait_for "Print Records"
keys Enter
wait_for "Collection Name:"
keys "c24" Enter
wait_for "Make sure printer"
keys Enter
wait_for "Shell to DOS"
keys Escape Escape Enter
[ "$(exit_status)" = 0 ] || fail "exit status $(exit_status): $(cat "$WORK/stderr")"
cups_wait_done || fail "the A4 queue did not finish"
expect_pages "page 1: $sheet" "page 2: $sheet"
pdfinfo "$(cups_pdf)" | grep -q '(A4)' || fail "not A4: $(pdfinfo "$(cups_pdf)")"
cups_stop

# Fifteen records: a full sheet, then 13, 14 and 15 alone on the second page.
make_collection C15 15
cups_start Letter || fail "no private cupsd: $(cat "$CUPS_DIR/log/error_log")"
(cd "$WORK" && env -u TALLYBOOK_PRINTER "$BIN" print C15) || fail "tallybook print failed"
cups_wait_done || fail "the Letter queue did not finish"
expect_pages "page 1: $sheet" "page 2: 1/13 1/13 1/13"
cups_stop

# The manual's command for Letter itself, on the Letter queue: Letter pages, one a sheet.
letter=$(sed -n "s/^TALLYBOOK_PRINTER='\(.*media=Letter.*\)'$/\1/p" "$here/../../doc/tallybook.1" |
    sed 's/\\-/-/g')
[[ "$letter" == "|lp "* ]] || fail "no Letter command in the manual page"
cups_start Letter || fail "no private cupsd: $(cat "$CUPS_DIR/log/error_log")"
(cd "$WORK" && TALLYBOOK_PRINTER="$letter" "$BIN" print C24) || fail "$letter failed"
cups_wait_done || fail "the Letter queue did not finish"
expect_pages "page 1: $sheet" "page 2: $sheet"
pdfinfo "$(cups_pdf)" | grep -q '(letter)' || fail "not Letter: $(pdfinfo "$(cups_pdf)")"
echo "3 passed, 0 failed"
