#!/usr/bin/env bash
# Album generation benchmark: N photo-like 12-megapixel JPEGs with EXIF, made by
# kestor-cli generate (image 1024, thumbnail 160, quality 75, watermark, modern
# template), against vipsthumbnail making the same two outputs per photo with
# 2 parallel processes. Prints photos per second, peak RSS, the engine's share
# of the run and the ratio to the baseline.
#
#   bench/generate/generate.sh [N] [build-dir]      (default: 100 photos, build)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/generate/camera-photos.sh
count=${1:-100}
build=${2:-build}
work=${BENCH_WORK:-$build/bench-generate}
mkdir -p "$work"
work=$(realpath "$work")  # vipsthumbnail reads relative output paths from the photo's folder
cli="$build/bin/kestor-cli"
py=/usr/bin/python3

[ -x "$cli" ] && [ -x "$build/bin/imaging_bench" ] || {
    echo "build first: make build" >&2
    exit 1
}

rm -rf "$work/album" "$work/vt" "$work/config"
mkdir -p "$work/vt" "$work/config"
make_camera_photos "$work" "$count" "$build"

# Wall time and peak RSS of one command (its process tree's largest process).
measure() {
    "$py" - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
result = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
elapsed = time.monotonic() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
if result.returncode != 0:
    sys.stderr.write(result.stderr)
    sys.exit(result.returncode)
for line in result.stderr.splitlines():
    if "images" in line and "pages" in line and " s" in line:
        print("timings:", line.split(": ", 1)[1])
print(f"wall: {elapsed:.3f}")
print(f"rss: {rss:.0f}")
PY
}

echo "kestor-cli generate: $count photos ..."
kestor=$(KESTOR_CONFIG_DIR="$work/config" measure "$cli" generate --source "$work/photos" \
    --template modern --image-size 1024 --thumb-size 160 --quality 75 --watermark "Kestor bench" \
    --out "$work/album" --clean --no-history --timings)

# Baseline: vipsthumbnail, both outputs per photo, two processes in parallel.
baseline_script='
half=$1; out=$2; shift 2
vipsthumbnail --vips-concurrency=1 -s 1024 -o "$out/%s_main.jpg[Q=75,strip]" "$@"
vipsthumbnail --vips-concurrency=1 -s 160 -o "$out/%s_thumb.jpg[strip]" "$@"'
mapfile -t photos < <(ls "$work"/photos/*.jpg)
half=$(((${#photos[@]} + 1) / 2))
echo "vipsthumbnail baseline (2 processes) ..."
baseline=$(measure bash -c "
bash -c '$baseline_script' _ 1 '$work/vt' ${photos[*]:0:$half} &
bash -c '$baseline_script' _ 2 '$work/vt' ${photos[*]:$half} &
wait")

"$py" - "$count" "$kestor" "$baseline" <<'PY'
import sys
count = int(sys.argv[1])
def parse(text):
    values = {}
    for line in text.splitlines():
        key, _, value = line.partition(": ")
        values[key] = value
    return values
k, b = parse(sys.argv[2]), parse(sys.argv[3])
wall, base = float(k["wall"]), float(b["wall"])
images, pages = (float(part.split()[1]) for part in k["timings"].split(", "))
print(f"photos:            {count}")
print(f"kestor-cli:        {wall:.2f} s, {count / wall:.2f} photos/s, peak RSS {k['rss']} MB")
print(f"  image stage:     {images:.2f} s; page stage (engine): {pages:.3f} s = {100 * pages / wall:.2f} % of the run")
print(f"vipsthumbnail x2:  {base:.2f} s, {count / base:.2f} photos/s")
print(f"ratio:             {wall / base:.2f} (target <= 0.55 at 1,000 photos)")
PY
