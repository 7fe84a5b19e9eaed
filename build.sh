#!/bin/sh
# SPDX-License-Identifier: MIT
# The first command on a fresh clone: installs what the target needs (make among it), then runs
# make with the same arguments. `./build.sh` builds the program, `./build.sh run` starts it,
# `./build.sh test` runs every test, `./build.sh help` lists the targets.
set -eu
cd "$(dirname "$0")"
case " $* " in
    *" test "* | *" test-fast "* | *" test-sanitize "* | *" bench "*) scripts/ensure-deps.sh tests ;;
    *) scripts/ensure-deps.sh program ;;
esac
exec make "$@"
