#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The licence line in every source file: `scripts/spdx.sh` adds "SPDX-License-Identifier: MIT"
# in the file's comment form to each tracked source file that lacks it (after a #! or #compdef
# line, which must stay first); `scripts/spdx.sh --check` adds nothing and fails, listing them,
# when any lacks it. Data (the fuzz seeds), the prose documents and the Debian copyright and
# change log, whose forms are fixed, are not source files here.
set -euo pipefail
cd "$(dirname "$0")/.."
tag="SPDX-License-Identifier: MIT"

# The comment that carries the line in a file of that name, or nothing for a file left alone.
comment_for() {
    case "$1" in
        tests/fuzz/corpus/*) ;;
        *.cpp | *.h) echo "// $tag" ;;
        *.1) echo ".\\\" $tag" ;;
        *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | Makefile | .ci/run | \
            completions/*) echo "# $tag" ;;
    esac
}

check=false
[ "${1:-}" = --check ] && check=true
missing=()
while IFS= read -r -d '' file; do
    line=$(comment_for "$file")
    [ -n "$line" ] || continue
    head -n 3 "$file" | grep -qF "$tag" && continue
    missing+=("$file")
    $check && continue
    first=$(head -n 1 "$file")
    if [[ "$first" == '#!'* || "$first" == '#compdef'* ]]; then
        { printf '%s\n%s\n' "$first" "$line"; tail -n +2 "$file"; } > "$file.spdx"
    else
        { printf '%s\n' "$line"; cat "$file"; } > "$file.spdx"
    fi
    chmod --reference="$file" "$file.spdx"
    mv "$file.spdx" "$file"
done < <(git ls-files -z)

if $check; then
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "spdx: these files have no \"$tag\" line (scripts/spdx.sh adds it):" >&2
        printf '  %s\n' "${missing[@]}" >&2
        exit 1
    fi
    echo "spdx: every source file has its licence line"
else
    echo "spdx: added the licence line to ${#missing[@]} files"
fi
