#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a packager and a user meet it: `make deb`, the same bytes from a second
# build, bindnow, the maintainer of debian/control everywhere, lintian with no error or warning,
# the same files as `cmake --install`, the source package in debian/ built by
# `dpkg-buildpackage -us -uc` (lintian-clean, the same files), and an install with apt into a
# bare Debian 12 root (debootstrap, minbase), where the program, its manual page, its completion
# and its copyright file must work. Needs root and the Debian mirror (MIRROR, deb.debian.org by
# default). The bare root is kept as build-deb/bookworm-minbase.tar so that a second run skips
# debootstrap; `make clean` removes it.
set -euo pipefail
cd "$(dirname "$0")/.."
DEB_BUILD=${DEB_BUILD:-build-deb}
MIRROR=${MIRROR:-http://deb.debian.org/debian}
say() { echo "check-package: $*"; }
fail() {
    echo "check-package: FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot)"
# The files (not the folders) under a tree, by path.
files_under() { (cd "$1" && find . ! -type d | sed 's|^\./|/|' | sort); }

make deb DEB_BUILD="$DEB_BUILD" JOBS="${JOBS:-$(nproc)}"
deb=$(ls "$DEB_BUILD"/tallybook_*.deb)
say "built $deb"

version=$(dpkg-deb -f "$deb" Version)
head -n 1 debian/changelog | grep -qF "tallybook ($version)" ||
    fail "debian/changelog has no entry for $version at its top"
lintian --fail-on error,warning "$deb" || fail "lintian"
say "lintian: no error, no warning"

work=$(mktemp -d)
root=""
cleanup() {
    if [ -n "$root" ] && mountpoint -q "$root/proc"; then umount "$root/proc"; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Built again from nothing in another folder: the same bytes.
make deb DEB_BUILD="$work/again" JOBS="${JOBS:-$(nproc)}" > "$work/again.log" 2>&1 ||
    { tail -20 "$work/again.log"; fail "the second make deb"; }
cmp "$deb" "$work"/again/tallybook_*.deb || fail "a second make deb gave other bytes"
say "a second make deb, in another folder: the same bytes"

dpkg-deb -x "$deb" "$work/packaged"
readelf -d "$work/packaged/usr/bin/tallybook" | grep -q 'FLAGS.*\bNOW\b' ||
    fail "the program is not linked with -z now"
say "linked with -z now"

maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "the package's Maintainer is not debian/control's"
[ "$(sed -n 's/^Upstream-Contact: //p' debian/copyright)" = "$maintainer" ] ||
    fail "debian/copyright's Upstream-Contact is not the Maintainer"
sed -n '/^ -- /{s/^ -- \(.*>\)  .*/\1/p;q}' debian/changelog | grep -qxF "$maintainer" ||
    fail "the top entry of debian/changelog is not signed by the Maintainer"
say "Maintainer: $maintainer, in the package, the copyright file and the change log"

# The source package, from the files git tracks (as a release tarball would hold them), built
# in a folder of its own so that what dpkg-buildpackage leaves beside the tree lands there.
source_tree="$work/source/tallybook-$version"
mkdir -p "$source_tree"
git ls-files -co --exclude-standard -z | tar --null -T - -cf - | tar -C "$source_tree" -xf -
(cd "$source_tree" && dpkg-buildpackage -us -uc > "$work/source.log" 2>&1) ||
    { tail -30 "$work/source.log"; fail "dpkg-buildpackage -us -uc"; }
lintian --fail-on error,warning "$work"/source/tallybook_*.changes || fail "lintian of the source package"
dpkg-deb -x "$work/source/tallybook_${version}_$(dpkg --print-architecture).deb" "$work/from-source"
diff <(files_under "$work/packaged") <(files_under "$work/from-source") ||
    fail "dpkg-buildpackage and make deb package different files"
say "dpkg-buildpackage -us -uc: built, lintian-clean, the same files as make deb"

DESTDIR="$work/installed" cmake --install "$DEB_BUILD" --prefix /usr --strip > /dev/null
diff <(files_under "$work/installed") <(files_under "$work/packaged") ||
    fail "cmake --install and the package install different files"
say "cmake --install and the package: the same $(files_under "$work/packaged" | wc -l) files"

tarball=$DEB_BUILD/bookworm-minbase.tar
root=$work/root
if [ ! -f "$tarball" ]; then
    say "debootstrap bookworm (minbase) from $MIRROR"
    debootstrap --variant=minbase bookworm "$work/bare" "$MIRROR" > "$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
    tar -C "$work/bare" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
    rm -rf "$work/bare"
fi
mkdir "$root"
tar -C "$root" -xf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "deb $MIRROR bookworm main" > "$root/etc/apt/sources.list"
cp "$deb" "$root/tmp/"
# Some maintainer scripts look at /proc; where mounting is not allowed, the install goes without.
mount -t proc proc "$root/proc" 2>/dev/null || say "no /proc in the root (mount refused)"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 TERM=dumb "$@"; }

# As a user would: apt, the package named by its path, its dependencies from the mirror.
in_root sh -c 'apt-get update -q > /dev/null && cd /tmp && DEBIAN_FRONTEND=noninteractive \
    apt install -y -q ./tallybook_*.deb > /tmp/apt.log 2>&1' ||
    { tail -20 "$root/tmp/apt.log"; fail "apt install of the package into a bare root"; }
say "installed with apt into a bare bookworm root"

says=$(in_root tallybook --version) || fail "tallybook --version failed"
grep -q '^tallybook [0-9]' <<<"$says" && grep -q 'License MIT' <<<"$says" ||
    fail "tallybook --version said: $says"
in_root man tallybook 2>/dev/null | grep -q 'keep a catalogue of a software collection' ||
    fail "man tallybook shows no page"
in_root test -s /usr/share/doc/tallybook/copyright || fail "no copyright file in the doc folder"
in_root sh -c 'cd /tmp && printf "name,price\nElite,9.5\n" > one.csv &&
    tallybook import GAMES one.csv 2> /dev/null && tallybook export GAMES --format tsv' |
    grep -q $'^1\tElite\t' || fail "import and export in the bare root"
if [ -f "$root/usr/share/bash-completion/completions/tallybook" ]; then
    # What Tab after "tallybook ex" offers, through the function bash-completion loads from
    # where the package put it (the loader answers 124, "try again", once it has loaded one).
    offered=$(in_root bash -c 'source /usr/share/bash-completion/bash_completion &&
        { _completion_loader tallybook || true; } && fn=$(complete -p tallybook | sed -n "s/.*-F \([^ ]*\).*/\1/p") &&
        COMP_WORDS=(tallybook ex) COMP_CWORD=1 COMP_LINE="tallybook ex" COMP_POINT=12 &&
        "$fn" tallybook ex tallybook && printf "%s\n" "${COMPREPLY[@]}"') ||
        fail "bash completion for tallybook not set up"
    grep -qx export <<<"$offered" || fail "Tab after 'tallybook ex' offers: $offered"
    say "bash completion offers export after 'tallybook ex'"
fi
say "tallybook --version, man tallybook, the copyright file, import and export work there"
