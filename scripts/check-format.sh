#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says, or with --fix
# rewrites them in place (`make format`). The sources are the files git tracks
# (*.cpp, *.h); without a git checkout (a source tarball) every *.cpp and *.h
# outside the build folders. Only clang-format 14, Debian's, is used: another
# version lays out some constructs differently, and the tree would flip between
# them with every developer's tools.
#   scripts/check-format.sh [--fix] [source-folder]
# Exits 0 when every file is formatted (or after --fix), 1 listing the files
# that are not, 77 (a skip for CTest) when clang-format 14 is missing.
set -euo pipefail

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

find_clang_format() {
    local candidate
    for candidate in clang-format-14 clang-format; do
        command -v "$candidate" >/dev/null || continue
        if "$candidate" --version | grep -q 'version 14\.'; then
            command -v "$candidate"
            return 0
        fi
    done
    return 1
}

clang_format=$(find_clang_format) || {
    echo "check-format: clang-format 14 is missing (Debian package clang-format-14;" \
        "scripts/install-deps.sh installs it)" >&2
    exit 77
}

# The sources, NUL-separated: names may hold spaces.
list_sources() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
        git ls-files -z -- '*.cpp' '*.h'
    else
        find . -mindepth 1 \( -name '.*' -o -name 'build*' -o -name demo-album \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sed -z 's|^\./||'
    fi
}

sources="$(mktemp)"
trap 'rm -f "$sources"' EXIT
# A tracked file deleted in the working tree is not there to check.
list_sources | while IFS= read -r -d '' file; do
    [ -f "$file" ] && printf '%s\0' "$file"
done >"$sources"
count=$(tr -cd '\0' <"$sources" | wc -c)
if [ "$count" -eq 0 ]; then
    echo "check-format: no C++ sources found in $root" >&2
    exit 1
fi

if [ $fix -eq 1 ]; then
    xargs -0 "$clang_format" -i <"$sources"
    echo "check-format: formatted $count files"
    exit 0
fi

# clang-format names each file that differs, once per difference; anything
# else it says (an unreadable file, a broken .clang-format) is shown as it is.
status=0
report=$(xargs -0 "$clang_format" --dry-run --Werror <"$sources" 2>&1 >/dev/null) || status=$?
[ $status -eq 0 ] && {
    echo "check-format: all $count files are formatted"
    exit 0
}
unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)
if [ -z "$unformatted" ]; then
    echo "$report" >&2
    echo "check-format: $clang_format failed" >&2
    exit 1
fi
echo "check-format: $(wc -l <<<"$unformatted") of $count files differ from .clang-format" \
    "(see one with: $clang_format FILE | diff FILE -; make format rewrites them all):" >&2
sed 's/^/  /' <<<"$unformatted" >&2
exit 1
