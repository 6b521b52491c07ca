#!/usr/bin/env bash
# Thumbnail view benchmark: browses folders of camera-like 12-megapixel JPEGs
# (4000 x 3000, quality 90, 4:2:0, EXIF with an embedded thumbnail) and prints
# the listing time, the loader's thumbnails per second, the longest stall of
# the user-interface thread, the time to the main window shown and the peak
# memory, each with its target and PASS or MISS.
#
#   bench/thumbnails/run.sh [N [N_MEMORY [build-dir]]]   (default: 500 2000 build)
#
# The photos are made once into $BENCH_WORK (default build/bench-thumbnails):
# a few distinct pictures, hard-linked under N names. The loader decodes every
# path anyway and the image library's cache is off, so a link costs the same
# decode as a distinct file.
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-500}
memory_count=${2:-2000}
build=${3:-build}
work=${BENCH_WORK:-$build/bench-thumbnails}
distinct=${BENCH_DISTINCT:-24}
bench="$build/bin/thumbnail_bench"
loader_bench="$build/bin/thumbnail_loader_bench"

[ -x "$loader_bench" ] || {
    echo "build first: cmake --build $build --target thumbnail_loader_bench thumbnail_bench" >&2
    exit 1
}
command -v vips >/dev/null || { echo "needs vips (libvips-tools)" >&2; exit 1; }
mkdir -p "$work"
work=$(realpath "$work")

# One photo-like picture: broad colour fields, texture at two scales and
# per-channel sensor noise, saved as a camera would (4:2:0 at quality 90).
make_photo() {
    local out=$1 seed=$2 tmp
    tmp=$(mktemp -d "$work/tmp.XXXXXX")
    (
        cd "$tmp"
        for c in 0 1 2; do
            vips perlin lo$c.v 4000 3000 --cell-size $((700 + 150 * c)) --seed $((seed * 10 + c))
            vips gaussnoise n$c.v 4000 3000 --sigma 5 --mean 0 --seed $((seed * 10 + c + 3))
        done
        vips perlin mid.v 4000 3000 --cell-size $((30 + seed % 5 * 6)) --seed $((seed * 10 + 7))
        vips perlin fine.v 4000 3000 --cell-size 4 --seed $((seed * 10 + 8))
        vips bandjoin "lo0.v lo1.v lo2.v" lo.v
        vips bandjoin "n0.v n1.v n2.v" noise.v
        vips linear lo.v fields.v "300 260 320" "$((110 + seed % 4 * 8)) 115 105"
        vips linear mid.v mid2.v 60 0
        vips linear fine.v fine2.v 30 0
        vips add mid2.v fine2.v texture.v
        vips add texture.v noise.v grain.v
        vips add fields.v grain.v sum.v
        vips cast sum.v sum8.v uchar
        vips copy sum8.v photo.jpg"[Q=90,subsample-mode=on]" --interpretation srgb
        vipsthumbnail photo.jpg -s 160x120 -o exif-thumb.jpg"[Q=75,strip]"
    )
    if command -v exiftool >/dev/null; then
        exiftool -q -overwrite_original -Make=Kestor -Model="Bench Camera 12" \
            -Orientation#=1 -XResolution=300 -YResolution=300 -ResolutionUnit=inches \
            -DateTimeOriginal="2026:06:21 09:30:$((seed % 60))" -CreateDate="2026:06:21 09:30:00" \
            -ExposureTime=0.004 -FNumber=5.6 -ISO=200 -FocalLength=35 -Flash#=16 \
            -ExifImageWidth=4000 -ExifImageHeight=3000 \
            "-ThumbnailImage<=$tmp/exif-thumb.jpg" "$tmp/photo.jpg"
    fi
    mv "$tmp/photo.jpg" "$out"
    rm -rf "$tmp"
}

# A folder of n photos, links to the distinct ones in turn.
make_folder() {
    local n=$1 dir="$work/photos-$1"
    [ -f "$dir/.complete" ] && return
    rm -rf "$dir"
    mkdir -p "$dir"
    for ((i = 0; i < n; ++i)); do
        ln "$work/base/photo$((i % distinct)).jpg" "$dir/$(printf 'IMG_%04d.JPG' "$i")" 2>/dev/null ||
            cp "$work/base/photo$((i % distinct)).jpg" "$dir/$(printf 'IMG_%04d.JPG' "$i")"
    done
    touch "$dir/.complete"
}

mkdir -p "$work/base"
made=0
for ((i = 0; i < distinct; ++i)); do
    if [ ! -f "$work/base/photo$i.jpg" ]; then
        [ $made -eq 0 ] && echo "making $distinct distinct 12 MP photos in $work/base ..."
        make_photo "$work/base/photo$i.jpg" "$((i + 1))"
        made=1
    fi
done
make_folder "$count"
make_folder "$memory_count"
echo "photo: $(vipsheader "$work/base/photo0.jpg"), $(($(stat -c %s "$work/base/photo0.jpg") / 1024)) KiB"
# Read once so every run starts from the page cache, as a folder the user has
# just looked at would; the first run would otherwise pay the disk alone.
cat "$work"/base/photo*.jpg >/dev/null

# A display for the window: a real X server (Xvfb) when there is one, else
# Qt's offscreen platform.
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work/config"; }
trap cleanup EXIT
trap "exit 130" INT TERM
if [ -z "${BENCH_OFFSCREEN:-}" ] && command -v Xvfb >/dev/null; then
    display_file=$(mktemp)
    Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp 9>"$display_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$display_file")"
    rm -f "$display_file"
    export QT_QPA_PLATFORM=xcb
    echo "display: Xvfb $DISPLAY, 1920 x 1080"
else
    export QT_QPA_PLATFORM=offscreen
    echo "display: Qt offscreen platform"
fi
# A fresh configuration folder, as on a first start.
export KESTOR_CONFIG_DIR="$work/config"
export VIPS_WARNING=0
results=$(mktemp)

run() {
    echo
    echo "== $*"
    rm -rf "$KESTOR_CONFIG_DIR"
    "$@" | tee -a "$results"
}

run "$loader_bench" "$work/photos-$count"
for i in 1 2 3; do
    run "$bench" --startup --run "$i"
done
run "$bench" --browse "$work/photos-$count"
run "$bench" --browse "$work/photos-$memory_count"

echo
echo "== summary ($(nproc) cores)"
grep -E '(PASS|MISS)$' "$results"
rm -f "$results"
