#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything (program, tests, benchmarks) as a release is built, with g++ and with
# clang++, warnings as errors: the warnings an optimising build or the other compiler gives
# show up here, not first at a packager's. One folder each, build-release-gcc and
# build-release-clang; BUILD_TYPES overrides the build types (Release by default).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
for type in ${BUILD_TYPES:-Release}; do
    for compiler in g++ clang++; do
        name=gcc
        [ "$compiler" = clang++ ] && name=clang
        folder=build-$(tr '[:upper:]' '[:lower:]' <<<"$type")-$name
        echo "check-builds: $type with $compiler in $folder"
        test -f "$folder/build.ninja" || CXX=$compiler cmake -S . -B "$folder" -G Ninja \
            -DCMAKE_BUILD_TYPE="$type" -DTALLY_WERROR=ON > /dev/null
        cmake --build "$folder" -j "$jobs" > "$folder/build.log" 2>&1 || {
            grep -E -A5 'error|warning' "$folder/build.log" | head -40
            echo "check-builds: FAIL: $type with $compiler (log in $folder/build.log)" >&2
            exit 1
        }
    done
done
echo "check-builds: every build passed, warnings as errors"
