#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages Tallybook needs, when any is missing.
#
#   scripts/ensure-deps.sh [program]   what building and running the program needs
#   scripts/ensure-deps.sh tests       that, and what the tests, benchmarks and checks need
#   scripts/ensure-deps.sh package     that, and what `make deb` uses to make the Debian package
#   scripts/ensure-deps.sh fuzz        that, and clang with libFuzzer (scripts/fuzz.sh)
#
# As root it installs with apt-get, otherwise through sudo. Where neither can install, it names
# what is missing and the command that installs it as root, and exits 1.
set -eu

# What the program links with or is built by; a library the program starts to use goes here.
program="cmake ninja-build g++ make libncurses-dev libcli11-dev nlohmann-json3-dev libcsv-dev libexpat1-dev"
# What only the tests, the benchmarks, the end-to-end runs, the format check and the checks of
# the builds and the package use.
tests="googletest libgtest-dev libgmock-dev libbenchmark-dev tmux locales python3 procps
clang-format strace git mandoc groff-base cups-daemon cups-client cups-filters
printer-driver-cups-pdf poppler-utils clang dpkg-dev debhelper lintian debootstrap csvkit sqlite3 jq gnumeric
zsh fish bash-completion chromium chromium-driver python3-selenium
xvfb xdotool xsel xterm rxvt-unicode stterm screen imagemagick xfonts-base fonts-dejavu-core
ncurses-term kitty-terminfo
hyperfine"
fuzz="clang libclang-rt-14-dev"
# dpkg-buildflags and dpkg-shlibdeps; debhelper for the source package (dpkg-buildpackage).
package="dpkg-dev debhelper"

case "${1:-program}" in
    program) needed=$program ;;
    tests) needed="$program $tests" ;;
    package) needed="$program $package" ;;
    fuzz) needed="$program $tests $fuzz" ;;
    *)
        echo "usage: $0 [program|tests|package|fuzz]" >&2
        exit 2
        ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "tallybook set-up: this machine has no dpkg and apt-get; install these Debian" >&2
    echo "packages or their equivalents by hand: $(echo $needed)" >&2
    exit 1
fi

missing=""
for pkg in $needed; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $pkg"
done
missing=${missing# }
[ -n "$missing" ] || exit 0

apt_install="apt-get install -y -q $missing"
if [ "$(id -u)" -eq 0 ]; then
    echo "installing: $missing"
    apt-get update -q && DEBIAN_FRONTEND=noninteractive $apt_install && exit 0
elif command -v sudo >/dev/null 2>&1; then
    echo "installing through sudo: $missing"
    # sudo clears the environment, so the no-prompt setting goes through env.
    sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
        sudo env DEBIAN_FRONTEND=noninteractive $apt_install && exit 0
fi
{
    echo "tallybook set-up: these Debian packages are missing: $missing"
    echo "Install them as root with this command, then run this one again:"
    echo "    apt-get update && apt-get install -y $missing"
} >&2
exit 1
