#!/usr/bin/env bash
# The Debian package `make package` builds, checked as Debian would: built by
# cpack from the finished build into a scratch folder, its control fields and
# file list read back with dpkg-deb, lintian run on it (no error; the one
# warning CPack cannot avoid is explained in cmake/Packaging.cmake), and the
# programs unpacked from it run.
#
# usage: DebianPackageTest.sh <build dir> <scratch dir> <version>
# Exits 77 (skipped) on a machine without the Debian packaging tools.
set -uo pipefail

build=$1 scratch=$2 version=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in dpkg-deb dpkg-shlibdeps lintian cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)

cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$scratch/cpack.log")"
architecture=$(dpkg --print-architecture)
deb=$scratch/package/kestor_${version}_${architecture}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/package")"

# --- control fields ------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestor ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section is $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority is $(field Priority)"
grep -q '^[^<]\+ <[^@>]\+@[^>]\+>$' <<<"$(field Maintainer)" || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Description | sed -n 2p | sed 's/^ //' | wc -w)" -gt 5 ] ||
    fail "the description has no extended part"
# Dependencies computed by dpkg-shlibdeps from what the programs link, with
# versions; the private libraries are the package's own, not dependencies.
depends=$(field Depends)
expected_depends=(libc6 libstdc++6 libvips42 libmozjs-102-0 libpugixml1v5 libcurl4 fonts-liberation)
dpkg-deb --contents "$deb" >"$scratch/contents"
grep -q ' \./usr/bin/Kestor$' "$scratch/contents" && expected_depends+=(libqt6widgets6 libqt6svg6)
for package in "${expected_depends[@]}"; do
    grep -q "\(^\|, \)$package\( (\|,\|$\)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -q 'libc6 (>= [0-9]' <<<"$depends" || fail "Depends has no computed libc6 version: $depends"
! grep -qi 'vellumix\|datacask' <<<"$depends" || fail "Depends names a private library: $depends"

# --- file list -----------------------------------------------------------------
# The package holds exactly what `cmake --install` installs, under /usr.
cmake --install "$build" --prefix "$scratch/tree" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 20 "$scratch/install.log")"
awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$scratch/contents" | sort >"$scratch/packaged"
(cd "$scratch/tree" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed"
diff "$scratch/installed" "$scratch/packaged" >"$scratch/contents.diff" ||
    fail "the package's files differ from the installed tree (< installed, > packaged):
$(cat "$scratch/contents.diff")"
# Everything under /usr, owned by root, readable by all; only programs executable.
awk '$6 !~ /^\.\/usr\// && $6 != "./" { print "outside /usr: " $6 }
     $2 != "root/root" { print "owner " $2 ": " $6 }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "folder mode " $1 ": " $6 }
     $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "program mode " $1 ": " $6 }
     $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "file mode " $1 ": " $6 }' \
    "$scratch/contents" >"$scratch/contents.bad"
[ ! -s "$scratch/contents.bad" ] || fail "$(cat "$scratch/contents.bad")"
for file in usr/bin/kestor-cli usr/lib/kestor/libvellumix.so usr/lib/kestor/libdatacask.so \
            usr/share/doc/kestor/copyright usr/share/doc/kestor/changelog.gz \
            usr/share/man/man1/kestor-cli.1.gz usr/share/bash-completion/completions/kestor-cli; do
    grep -q " \./$file\$" "$scratch/contents" || fail "the package lacks /$file"
done

# --- lintian ---------------------------------------------------------------------
# No error and no warning, but the ldconfig calls CPack adds for libraries
# under /usr/lib (ours are private and need none; see cmake/Packaging.cmake).
lintian --fail-on error,warning --suppress-tags maintscript-calls-ldconfig "$deb" \
    >"$scratch/lintian.log" 2>&1 || fail "lintian:
$(cat "$scratch/lintian.log")"

# --- the unpacked programs run -------------------------------------------------------
dpkg-deb --extract "$deb" "$scratch/root"
(
    unset KESTOR_HOME LD_LIBRARY_PATH
    export HOME=$scratch/home KESTOR_CONFIG_DIR=$scratch/config
    mkdir -p "$HOME"
    [ "$("$scratch/root/usr/bin/kestor-cli" --version)" = "kestor-cli $version" ] ||
        fail "the packaged kestor-cli --version failed"
    grep -q '^modern\b' <<<"$("$scratch/root/usr/bin/kestor-cli" templates)" ||
        fail "the packaged kestor-cli lists no modern template"
) || exit 1
# A passed run keeps the package and the logs, not the copies of the programs.
rm -rf "$scratch/tree" "$scratch/root" "$scratch/package/_CPack_Packages"
echo "PASS: $(basename "$deb"), $(stat -c %s "$deb") bytes"
