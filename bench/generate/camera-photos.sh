# Sourced by the generation benchmarks: fills "$work/photos" with N photo-like
# 12-megapixel JPEGs with EXIF, named IMG_0000.jpg on. Eight distinct pictures
# are made once (kept in "$work/base" between runs) and copied to make N.
#
#   make_camera_photos WORK N BUILD
make_camera_photos() {
    local work=$1 count=$2 build=$3
    if [ ! -f "$work/base/photo7.jpg" ]; then
        mkdir -p "$work/base"
        "$build/bin/imaging_bench" --photos 8 --rounds 1 --work "$work/base" >/dev/null
        exiftool -q -overwrite_original -Make=Kestor -Model="Bench Camera" \
            -DateTimeOriginal="2026:06:21 09:30:00" -FNumber=5.6 -ExposureTime=0.004 \
            -FocalLength=35 -ISO=100 "$work"/base/photo?.jpg
    fi
    rm -rf "$work/photos"
    mkdir -p "$work/photos"
    local i
    for ((i = 0; i < count; ++i)); do
        cp "$work/base/photo$((i % 8)).jpg" "$work/photos/$(printf 'IMG_%04d.jpg' "$i")"
    done
}
