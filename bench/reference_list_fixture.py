#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the files of compare's figures into DIR: list.dat, a reference list of 60,000 entries
(two disks a title, as bench/compare_bench.cpp makes them), and rows.csv, 32,767 records most of
which the list names, for `tallybook import C rows.csv` and then
`hyperfine -N 'tallybook compare C list.dat'`. ENTRIES and RECORDS make others of the same
shape: 3,200,000 entries are a list of about 1 GB, for compare's memory at that size.

    python3 bench/reference_list_fixture.py DIR [ENTRIES [RECORDS]]
"""
import os
import sys

WORDS = ["Secret", "Island", "Quest", "Space", "Knight", "Dragon", "Castle", "Monkey", "Racing",
         "Star", "Legend", "Dungeon", "Empire", "Galaxy", "Ninja", "Turbo", "Wizard", "Tower"]


def title_of(t):
    words, n = [], t
    for _ in range(3):
        words.append(WORDS[n % 18])
        n //= 18
    return " ".join(words) + f" {t}"


def main():
    out = sys.argv[1]
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 60000
    records = int(sys.argv[3]) if len(sys.argv) > 3 else 32767
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "list.dat"), "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE datafile PUBLIC "-//Lists//DTD Datafile//EN" '
                '"http://example.invalid/datafile.dtd">\n<datafile>\n'
                '<header><name>Bench</name></header>\n')
        for e in range(entries):
            t = e // 2
            title = title_of(t) + (", The" if t % 7 == 0 else "")
            name = (f"{title} v1.{t % 3} ({1980 + t % 20})(Maker {t % 300})"
                    f"(Disk {e % 2 + 1} of 2)[!]")
            f.write(f'<game name="{name}">\n  <description>{name}</description>\n'
                    f'  <rom name="{name}.adf" size="901120" crc="0123abcd" '
                    'md5="0123456789abcdef0123456789abcdef"/>\n</game>\n')
        f.write("</datafile>\n")
    with open(os.path.join(out, "rows.csv"), "w") as f:
        f.write("name,company,year\n")
        for r in range(records):
            t = r % (entries * 2 // 3)
            name = title_of(t)
            if t % 7 == 0 and r % 2:
                name = "The " + name
            company = f"Maker {t % 300}" if r % 3 else ""
            year = str(1980 + t % 20) if r % 5 else ""
            f.write(f"{name[:20]},{company},{year}\n")


if __name__ == "__main__":
    main()
