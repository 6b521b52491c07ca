#!/usr/bin/env bash
# Builds the EXIF reader fuzz target into build-fuzz/exif/ and fuzzes it for the given
# number of seconds (default 600), seeded with the camera photos of tests/data/camera/photos.
#   bench/fuzz-exif/run.sh [seconds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-600}"
out="$root/build-fuzz/exif"
seeds="$root/tests/data/camera/photos"

mkdir -p "$out/found"
# shellcheck disable=SC2046  # pkg-config prints several flags on purpose
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" $(pkg-config --cflags vips-cpp) \
    "$here/ExifReaderFuzzer.cpp" "$root/imaging/ExifReader.cpp" \
    $(pkg-config --libs vips-cpp) -o "$out/exif-fuzzer"

seed_dirs=()
[ -d "$seeds" ] && seed_dirs+=("$seeds")

# New inputs go to found/; a crashing input is written to build-fuzz/exif/ as crash-*.
cd "$out"
exec ./exif-fuzzer -max_total_time="$seconds" -max_len=131072 -timeout=10 \
    -dict="$here/exif.dict" -print_final_stats=1 found "${seed_dirs[@]}"
