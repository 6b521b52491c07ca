#!/usr/bin/env bash
# Builds the state-file reader fuzz target into build-fuzz/ and fuzzes it for
# the given number of seconds (default 600).
#   bench/fuzz-state/run.sh [seconds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-600}"
out="$root/build-fuzz"

mkdir -p "$out/found-state"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$here/StateFileFuzzer.cpp" "$root/platform/ArchiveEncoding.cpp" \
    "$root/platform/StampedHeader.cpp" "$root/platform/AtomicFile.cpp" \
    "$root/platform/PathText.cpp" "$root/platform/ProgramFolders.cpp" \
    "$root/settings/ConfigStore.cpp" "$root/settings/ProfileFile.cpp" \
    -o "$out/state-fuzzer"

# New inputs go to found-state/; a crashing input is written to build-fuzz/ as crash-*.
cd "$out"
exec ./state-fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=512 \
    -dict="$here/state.dict" -print_final_stats=1 found-state
