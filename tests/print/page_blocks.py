#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the blocks of text lines on each page of a PDF listing, one line a page:
"page N: C/L C/L ...", a block being a run of lines with no empty line between them, C the
number of columns of its first line (1 or 2) and L its number of lines. The text itself is not
read: a PDF made through a PostScript queue keeps the glyphs but often not their letters."""
import re
import subprocess
import sys
from xml.etree import ElementTree

NS = "{http://www.w3.org/1999/xhtml}"


def pages(path):
    xhtml = subprocess.run(["pdftotext", "-bbox-layout", path, "-"], check=True,
                           capture_output=True, text=True).stdout
    xhtml = re.sub(r"<!DOCTYPE[^>]*>", "", xhtml)
    for page in ElementTree.fromstring(xhtml).iter(NS + "page"):
        middle = float(page.get("width")) / 2
        lines = sorted((float(line.get("yMin")), float(line.get("xMin")) > middle)
                       for line in page.iter(NS + "line"))
        # One printed line can come out as several (its columns, its words) whose tops differ
        # by a little, as their glyphs' boxes do: tops closer than 3 points make one row.
        rows = []
        for top, right in lines:
            if rows and top - rows[-1][0] < 3:
                rows[-1][1] |= right
            else:
                rows.append([top, right])
        yield rows


def blocks(rows):
    gaps = sorted(b[0] - a[0] for a, b in zip(rows, rows[1:]))
    pitch = gaps[len(gaps) // 2] if gaps else 0
    found = []
    for i, (top, right) in enumerate(rows):
        if i == 0 or top - rows[i - 1][0] > 1.5 * pitch:
            found.append([2 if right else 1, 0])
        found[-1][1] += 1
    return " ".join(f"{columns}/{count}" for columns, count in found)


for number, rows in enumerate(pages(sys.argv[1]), 1):
    print(f"page {number}: {blocks(rows)}")
