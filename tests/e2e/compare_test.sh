#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# compare as the real binary meets a reference list from outside: a list whose DTD and entities
# point at the network makes it open no socket, an expanding ("billion laughs") list is
# refused at once, with its line, in little memory, and the table fits the terminal it is in.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
printf 'name,company,year\nElite,Acornsoft,1985\nZork,Infocom,1980\n' > rows.csv
"$BIN" import C rows.csv 2> /dev/null || fail "the import"

cat > list.dat <<'LIST'
<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Lists//DTD Datafile//EN" "http://127.0.0.1:9/datafile.dtd">
<datafile>
<header><name>Home computers</name></header>
<game name="Elite (1985)(Acornsoft)"/>
<game name="Tetris (1988)(Mirrorsoft)"/>
</datafile>
LIST
# LeakSanitizer cannot run under ptrace; the sanitizers' other checks still do.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    strace -f -qq -e trace=socket,connect -o trace.txt "$BIN" compare C list.dat > out.txt 2> err.txt ||
    fail "compare of a good list exited $?: $(cat err.txt)"
grep -q "^1 of 2 titles owned, 1 missing, 1 record not in the list" out.txt || fail "compare said: $(cat out.txt)"
! grep -q "socket\|connect" trace.txt || fail "compare reached for the network: $(cat trace.txt)"

{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE datafile ['
    echo '<!ENTITY lol0 "lol">'
    for i in $(seq 1 9); do
        echo "<!ENTITY lol$i \"$(printf "&lol$((i - 1));%.0s" $(seq 10))\">"
    done
    echo ']>'
    echo '<datafile><game name="&lol9;"/></datafile>'
} > laughs.dat
# 256 MiB of address space, unless the build is one (AddressSanitizer's) that cannot start in it.
limit=262144
{ bash -c 'ulimit -v "$1" && "$2" --version' _ $limit "$BIN" > /dev/null; } 2> /dev/null || limit=unlimited
status=0
# A minute of the processor ends an expansion that ran away (the refusal is at once): a bound on
# the work, which a loaded machine does not make shorter.
(ulimit -v $limit -t 60 && exec "$BIN" compare C laughs.dat) > out.txt 2> err.txt || status=$?
[ "$status" = 1 ] || fail "an expanding list exited $status"
grep -q "^tallybook compare: laughs.dat:3: the list declares an entity (lol0)" err.txt ||
    fail "an expanding list said: $(cat err.txt)"
[ ! -s out.txt ] || fail "an expanding list printed: $(cat out.txt)"
# In a terminal of 60 columns every row of the table fits in 60, a long title cut with an
# ellipsis; the list comes through a pipe.
printf 'name,company,year\nIncredibly Long Titl,Somebody With A Long,1990\n' > long.csv
"$BIN" import L long.csv 2> /dev/null || fail "the import of the long names"
{
    echo '<datafile>'
    echo '<game name="Incredibly Long Title of a Game That Goes On and On, The (1990)(Somebody With A Long Company Name)"/>'
    echo '</datafile>'
} > long.dat
script -qec "stty cols 60 rows 20; cat long.dat | '$BIN' compare L -" /dev/null | tr -d '\r' > table.txt ||
    fail "compare in a terminal: $(cat table.txt)"
grep -q "^1 of 1 title owned" table.txt || fail "compare in a terminal said: $(cat table.txt)"
grep -q "…" table.txt || fail "no title was cut: $(cat table.txt)"
# The rows and the line of counts, which is broken between its words.
while IFS= read -r line; do
    [ "${#line}" -le 60 ] || fail "a line wider than the terminal: $line"
done < table.txt
echo "4 passed, 0 failed"
