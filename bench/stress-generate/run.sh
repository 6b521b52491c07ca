#!/usr/bin/env bash
# Stress run of album generation: RUNS runs of `kestor-cli generate` on 16 small
# JPEGs, PARALLEL at a time, each into a fresh configuration folder and a fresh
# output folder (the first use of the image and text libraries happens in every
# run). Every other run stamps a watermark, so text rendering starts inside
# the run as well. Counts the runs that crashed (killed by a signal, or exit
# 134 after an abort) and keeps their messages.
#
#   bench/stress-generate/run.sh [RUNS] [PARALLEL] [build-dir]   (default: 200 4 build)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-200}
parallel=${2:-4}
build=${3:-build}
cli="$(realpath "$build")/bin/kestor-cli"
[ -x "$cli" ] || {
    echo "build first: make build (or give the build folder)" >&2
    exit 1
}
work=$(realpath "${STRESS_WORK:-$build/stress-generate}")
rm -rf "$work"
mkdir -p "$work/photos" "$work/runs" "$work/crashes"

# Sixteen small JPEGs: the camera photos kept for the tests, the rest drawn.
corpus=tests/data/camera/photos
i=0
for photo in "$corpus"/*.jpg; do
    [ -f "$photo" ] && [ $i -lt 16 ] || continue
    cp "$photo" "$work/photos/photo$i.jpg"
    i=$((i + 1))
done
while [ $i -lt 16 ]; do
    vips black "$work/photos/photo$i.jpg" $((64 + i)) 48 --bands 3
    i=$((i + 1))
done

one_run() {
    local n=$1 dir="$work/runs/$1"
    mkdir -p "$dir/config" "$dir/home"
    local watermark=()
    [ $((n % 2)) -eq 1 ] && watermark=(--watermark "Kestor $n")
    local status=0
    env KESTOR_CONFIG_DIR="$dir/config" HOME="$dir/home" VIPS_WARNING=0 \
        "$cli" generate --source "$work/photos" --out "$dir/out" --no-history \
        "${watermark[@]}" >"$dir/log" 2>&1 || status=$?
    # 128 + signal for a death by signal; 134 is SIGABRT (glibc's "double free").
    if [ $status -gt 128 ]; then
        cp "$dir/log" "$work/crashes/run$n.log"
        echo "crash $status"
    elif [ $status -ne 0 ]; then
        cp "$dir/log" "$work/crashes/run$n-failed.log"
        echo "failed $status"
    else
        echo "ok"
    fi
    rm -rf "$dir"
}
export -f one_run
export work cli

results=$(seq 1 "$runs" | xargs -P "$parallel" -I{} bash -c 'one_run {}')
ok=$(grep -c '^ok' <<<"$results" || true)
crashed=$(grep -c '^crash' <<<"$results" || true)
failed=$(grep -c '^failed' <<<"$results" || true)
echo "runs: $runs  ok: $ok  crashed: $crashed  failed: $failed"
[ "$crashed" -eq 0 ] && [ "$failed" -eq 0 ] || {
    echo "messages of the crashed and failed runs: $work/crashes/" >&2
    exit 1
}
