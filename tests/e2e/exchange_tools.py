#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""One collection rich in edge cases sent through the tools people already use and back.

A 1,000-record collection of commas, quotes, code page 437 letters, empty fields and edge
prices is exported, read and written again by Python's csv and json modules, csvkit, sqlite3,
jq and a spreadsheet converter (gnumeric's ssconvert), imported back with --replace and
compared byte for byte with the original. What a tool itself cannot keep is named below, per
tool, as a rule that every difference must match; any other difference fails.

Usage: exchange_tools.py TALLYBOOK WORKDIR
"""
import csv
import json
import math
import os
import random
import struct
import subprocess
import sys

BIN, WORK = os.path.abspath(sys.argv[1]), sys.argv[2]
os.chdir(WORK)

WIDTHS = [20, 20, 20, 4, 3, 4, 20, 20]
COLUMNS = ["name", "company", "type", "year", "disks", "disk_type", "video", "sound"]
NAN = struct.unpack("<f", struct.pack("<I", 0x7FC00000))[0]

# Texts that tools like to read as something else, beside plain ones.
TRICKY = [b"007", b"1/2", b"-0", b"true", b"3.50", b"1e5", b"a,b", b'say "hi"', b'"quoted"',
          b" lead", "Café".encode("cp437"), "Über".encode("cp437"), "½ off".encode("cp437"),
          b"\xb0\xb1\xb2", b"tab\x09in", b"\x01\x1f\x7f", b""]
PRICES = [0.0, -0.0, 1e-45, -1e-45, 1.1754944e-38, 3.4028235e38, -3.4028235e38, 1e-5, 0.1,
          19.95, 99999.99, 3.4e38, 5.0, -3.0, 1e10, 16777216.0, math.inf, -math.inf, NAN]


def random_text(rng, width):
    kind = rng.random()
    if kind < 0.35:
        data = rng.choice(TRICKY)
    elif kind < 0.5:
        data = b""
    else:
        # Any byte: each is a code page 437 glyph in the exchange formats.
        data = bytes(rng.randint(1, 255) for _ in range(rng.randint(1, width)))
    return data[:width].rstrip(b" ").ljust(width, b" ")


def make_collection(path, count=1000):
    rng = random.Random(20261225)
    out = bytearray()
    for i in range(count):
        for width in WIDTHS:
            out += random_text(rng, width)
        if i < len(PRICES):
            price = struct.pack("<f", PRICES[i])
        elif rng.random() < 0.5:
            price = struct.pack("<f", rng.choice(PRICES))
        else:
            bits = rng.getrandbits(32)
            if (bits >> 23) & 0xFF == 0xFF:
                bits &= ~(1 << 30)  # no NaN payloads: a NaN comes back canonical
            price = struct.pack("<I", bits)
        out += struct.pack("<h", rng.randint(-32768, 32767)) + price
    with open(path, "wb") as f:
        f.write(out)
    return bytes(out)


def records(data):
    result = []
    for at in range(0, len(data) - len(data) % 117, 117):
        r, pos = [], at
        for width in WIDTHS:
            # Byte for character, so that the rules below see digits and letters as they are.
            r.append(data[pos:pos + width].decode("latin-1").rstrip(" "))
            pos += width
        inventory, price = struct.unpack("<hf", data[pos:pos + 6])
        r += [inventory, data[pos + 2:pos + 6], price]
        result.append(r)
    return result


def run(args, stdin=None):
    done = subprocess.run(args, input=stdin, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: exit {done.returncode}: "
                           f"{done.stderr.decode(errors='replace')}")
    return done.stdout


def export(fmt, path):
    run([BIN, "export", "TRIP", "-f", fmt, "-o", path])


def import_back(path, fmt):
    if os.path.exists("BACK"):
        os.remove("BACK")
    run([BIN, "import", "BACK", path, "-f", fmt, "--replace"])
    with open("BACK", "rb") as f:
        return f.read()


# --- What each tool cannot keep: (text before, text after) or (price before, after) rules.

def number_text(before, after):
    """A text that reads as a number comes back in the tool's form of it: 007 as 7, -0 as 0."""
    try:
        return float(before) == float(after) and before != after
    except ValueError:
        return False


def null_word(before, after):
    """A text that is only ".", "NA", "none", "null" or spaces (the non-breaking one, code
    0xFF, included) is taken for no value and comes back empty."""
    words = ("", ".", "na", "n/a", "none", "null")
    return after == "" and before.replace("\xff", " ").strip().lower() in words


def outer_spaces(before, after):
    """Spaces around a text are dropped, the non-breaking one (code 0xFF) included."""
    return before != after and after == before.strip(" \xff")


def leading_apostrophe(before, after):
    """A leading apostrophe is taken for the mark that says "this cell is text" and dropped."""
    return before.startswith("'") and after == before[1:]


def boolean_text(before, after):
    """true and false come back in capitals."""
    return before.lower() in ("true", "false") and after == before.upper()


def negative_zero(before, after):
    """A price of -0 comes back as 0."""
    return before == 0 and after == 0 and math.copysign(1, before) < 0 < math.copysign(1, after)


def compare(original, back, text_rules, price_rules):
    """The differences between two collections that no rule names; and how many each rule
    took, so that the log shows what each tool lost."""
    a, b = records(original), records(back)
    if len(a) != len(b):
        return [f"{len(a)} records went in, {len(b)} came back"], {}
    unnamed, used = [], {}
    for n, (ra, rb) in enumerate(zip(a, b), 1):
        for c in range(8):
            if ra[c] == rb[c]:
                continue
            rule = next((r for r in text_rules if r(ra[c], rb[c])), None)
            if rule:
                used[rule.__name__] = used.get(rule.__name__, 0) + 1
            else:
                unnamed.append(f"record {n} {COLUMNS[c]}: {ra[c]!r} -> {rb[c]!r}")
        if ra[8] != rb[8]:
            unnamed.append(f"record {n} inventory_no: {ra[8]} -> {rb[8]}")
        if ra[9] != rb[9]:
            rule = next((r for r in price_rules if r(ra[10], rb[10])), None)
            if rule:
                used[rule.__name__] = used.get(rule.__name__, 0) + 1
            else:
                unnamed.append(f"record {n} price: {ra[10]!r} -> {rb[10]!r} "
                               f"({ra[9].hex()} -> {rb[9].hex()})")
    return unnamed, used


# --- The trips: each writes a file with the tool and says which format to import it as.

def python_csv():
    export("csv", "edge.csv")
    with open("edge.csv", newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    with open("py.csv", "w", newline="", encoding="utf-8") as f:
        csv.writer(f).writerows(rows)
    return "py.csv", "csv"


def python_tsv():
    export("tsv", "edge.tsv")
    with open("edge.tsv", newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, dialect="excel-tab"))
    with open("py.tsv", "w", newline="", encoding="utf-8") as f:
        csv.writer(f, dialect="excel-tab").writerows(rows)
    return "py.tsv", "tsv"


def python_json():
    export("json", "edge.json")
    with open("edge.json", encoding="utf-8") as f:
        rows = json.load(f)
    with open("py.json", "w", encoding="utf-8") as f:
        json.dump(rows, f, ensure_ascii=False)
    return "py.json", "json"


def python_jsonl():
    export("jsonl", "edge.jsonl")
    with open("edge.jsonl", encoding="utf-8") as f, open("py.jsonl", "w", encoding="utf-8") as o:
        for line in f:
            o.write(json.dumps(json.loads(line)) + "\n")
    return "py.jsonl", "jsonl"


def csvkit_csv():
    export("csv", "edge.csv")
    with open("kit.csv", "wb") as f:
        f.write(run(["csvformat", "edge.csv"]))
    return "kit.csv", "csv"


def csvkit_tsv():
    export("csv", "edge.csv")
    with open("kit.tsv", "wb") as f:
        f.write(run(["csvformat", "-T", "edge.csv"]))
    return "kit.tsv", "tsv"


def csvkit_from_tsv():
    export("tsv", "edge.tsv")
    with open("kit-from-tsv.csv", "wb") as f:
        f.write(run(["csvformat", "-t", "edge.tsv"]))
    return "kit-from-tsv.csv", "csv"


def csvkit_json():
    export("csv", "edge.csv")
    with open("kit.json", "wb") as f:
        f.write(run(["csvjson", "edge.csv"]))
    return "kit.json", "json"


def sqlite():
    export("csv", "edge.csv")
    if os.path.exists("edge.db"):
        os.remove("edge.db")
    out = run(["sqlite3", "edge.db", "-cmd", ".import --csv edge.csv t", "-cmd", ".headers on",
               "-cmd", ".mode csv", "select * from t;"])
    with open("sqlite.csv", "wb") as f:
        f.write(out)
    return "sqlite.csv", "csv"


def jq_pretty():
    export("json", "edge.json")
    with open("jq.json", "wb") as f:
        f.write(run(["jq", "."], open("edge.json", "rb").read()))
    return "jq.json", "json"


def jq_compact():
    export("json", "edge.json")
    with open("jq-c.json", "wb") as f:
        f.write(run(["jq", "-c", "."], open("edge.json", "rb").read()))
    return "jq-c.json", "json"


def jq_lines():
    export("jsonl", "edge.jsonl")
    with open("jq.jsonl", "wb") as f:
        f.write(run(["jq", "-c", "."], open("edge.jsonl", "rb").read()))
    return "jq.jsonl", "jsonl"


def spreadsheet():
    # Named .csv, this file is split at the wrong character by ssconvert's guess; named as text
    # and given to its csv importer, it is read as comma-separated.
    export("csv", "sheet-in.txt")
    env_home = os.path.join(WORK, "home")  # gnumeric keeps its settings there, not the user's
    os.makedirs(env_home, exist_ok=True)
    for args in (["ssconvert", "-I", "Gnumeric_stf:stf_csvtab", "sheet-in.txt", "edge.xlsx"],
                 ["ssconvert", "edge.xlsx", "sheet.csv"]):
        done = subprocess.run(args, capture_output=True, env=dict(os.environ, HOME=env_home))
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: {done.stderr.decode(errors='replace')}")
    return "sheet.csv", "csv"


# --- What a tool cannot even write back as a file Tallybook takes: each such trip runs on the
# collection with those values changed, and the change is named here.

def finite_prices(data):
    """csvjson writes NaN and Infinity as bare words, which are not JSON (import refuses the
    file): its trip has every such price made 1."""
    out = bytearray(data)
    for at in range(0, len(out), 117):
        if math.isinf(struct.unpack("<f", out[at + 113:at + 117])[0]) or \
                math.isnan(struct.unpack("<f", out[at + 113:at + 117])[0]):
            out[at + 113:at + 117] = struct.pack("<f", 1.0)
    return bytes(out)


def no_long_values(data):
    """A spreadsheet turns 1/2 into a date (2026/01/02) and 1e5 into 100000, too long for the
    field they came from (import refuses the file): its trip has them written 1|2 and 1x5."""
    out = bytearray(data)
    for at in range(0, len(out), 117):
        pos = at
        for width in WIDTHS:
            text = out[pos:pos + width].rstrip(b" ")
            if text in (b"1/2", b"1e5"):
                out[pos:pos + 3] = text.replace(b"/", b"|").replace(b"e", b"x")
            pos += width
    return bytes(out)


EXACT = ([], [])
TRIPS = [
    ("python csv", python_csv, EXACT),
    ("python csv excel-tab", python_tsv, EXACT),
    ("python json", python_json, EXACT),
    ("python json lines", python_jsonl, EXACT),
    ("csvformat", csvkit_csv, EXACT),
    ("csvformat -T", csvkit_tsv, EXACT),
    ("csvformat -t", csvkit_from_tsv, EXACT),
    # csvjson guesses a type per column (a column of numbers only comes back as numbers) and
    # takes some words for no value.
    ("csvjson", csvkit_json, ([number_text, null_word], []), finite_prices),
    ("sqlite3 .import --csv", sqlite, EXACT),
    # jq 1.6 reads numbers as doubles and writes -0.0 as -0, which every reader takes for 0.
    ("jq .", jq_pretty, ([], [negative_zero])),
    ("jq -c .", jq_compact, ([], [negative_zero])),
    ("jq -c . (json lines)", jq_lines, ([], [negative_zero])),
    # A spreadsheet reads each cell as a value: 007 and -0 as numbers, true as a truth value, a
    # price of -0 as 0; it drops spaces around a text and a leading apostrophe.
    ("ssconvert csv -> xlsx -> csv", spreadsheet,
     ([number_text, boolean_text, outer_spaces, leading_apostrophe], [negative_zero]),
     no_long_values),
]


def main():
    edge = make_collection("EDGE")
    passed = failed = 0
    for name, trip, (text_rules, price_rules), *variant in TRIPS:
        original = variant[0](edge) if variant else edge
        with open("TRIP", "wb") as f:
            f.write(original)
        try:
            path, fmt = trip()
            unnamed, used = compare(original, import_back(path, fmt), text_rules, price_rules)
        except (RuntimeError, OSError) as error:
            unnamed, used = [str(error)], {}
        lost = ", ".join(f"{rule} {count}" for rule, count in sorted(used.items()))
        if unnamed:
            failed += 1
            print(f"FAIL {name}: {len(unnamed)} unnamed differences", file=sys.stderr)
            for line in unnamed[:10]:
                print(f"    {line}", file=sys.stderr)
        else:
            passed += 1
            print(f"ok   {name}" + (f" (named losses: {lost})" if lost else " (byte-exact)"))
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
