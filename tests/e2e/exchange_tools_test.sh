#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One collection rich in edge cases through Python's csv and json, csvkit, sqlite3, jq and a
# spreadsheet converter and back through import, compared byte for byte; what a tool cannot
# keep is named in exchange_tools.py.
source "$(dirname "$0")/lib.sh"
python3 "$(dirname "$0")/exchange_tools.py" "$BIN" "$WORK"
