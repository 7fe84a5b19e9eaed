#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes one target with libFuzzer in a separate clang build (build-fuzz).
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]   fuzz for that long
#   scripts/fuzz.sh TARGET merge                            add what was found to the seeds
#
# TARGET is decoder, numbers or import. New inputs go to build-fuzz/corpus/TARGET, never into the seed
# corpus in tests/fuzz/corpus/TARGET; crashes are written to build-fuzz/artifacts/TARGET/.
# FUZZ_WORKERS (default 1) runs that many fuzzing processes side by side (libFuzzer -fork).
# "merge" keeps the seeds and adds, smallest first, only those found inputs that reach an edge
# the seeds miss, so that the corpus in the repository stays small.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: $0 decoder|numbers|import SECONDS [libFuzzer options...]" >&2
    echo "       $0 decoder|numbers|import merge" >&2
    exit 2
}
[ $# -ge 2 ] || usage
target=$1
action=$2
shift 2
case "$target" in decoder | numbers | import) ;; *) usage ;; esac

build="build-fuzz"
seeds=tests/fuzz/corpus/$target
work=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$work" "$artifacts"

scripts/ensure-deps.sh fuzz
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTALLY_FUZZ=ON
fi
cmake --build "$build" --target "${target}_fuzz"
binary=$build/tests/fuzz/${target}_fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$action" = merge ]; then
    [ $# -eq 0 ] || usage
    # Edges only, not hit counts: otherwise every loop length would keep an input of its own.
    "$binary" -merge=1 -use_counters=0 "$seeds" "$work"
    echo "$seeds: $(find "$seeds" -type f | wc -l) inputs"
    exit 0
fi

[[ "$action" =~ ^[0-9]+$ ]] || usage
workers=${FUZZ_WORKERS:-1}
parallel=()
[ "$workers" -le 1 ] || parallel=(-fork="$workers" -ignore_crashes=0)
exec "$binary" -max_total_time="$action" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "${parallel[@]}" "$@" "$work" "$seeds"
