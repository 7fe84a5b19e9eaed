#!/usr/bin/env bash
# Installs the Debian packages Tallybook builds and tests with, when any is missing.
set -euo pipefail
needed=(cmake ninja-build g++ make libncurses-dev googletest libgtest-dev libgmock-dev
        libbenchmark-dev libcli11-dev nlohmann-json3-dev libcsv-dev tmux locales python3 procps
        git)
# scripts/fuzz.sh asks for clang and libFuzzer as well.
[ "${1:-}" != fuzz ] || needed+=(clang libclang-rt-14-dev)
missing=()
for pkg in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
