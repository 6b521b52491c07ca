#!/usr/bin/env bash
# Generates a sample album headlessly: makes a handful of photo-like pictures
# with EXIF data of their own, then runs kestor-cli generate with the modern
# template into ./demo-album/. Usage: scripts/demo.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli="$build/bin/kestor-cli"
work="$build/demo"
photos="$work/photos"

rm -rf "$work"
mkdir -p "$photos/Harbour walk" "$work/config"

# A photo-like picture: a smooth gradient, soft shapes and a little noise.
make_photo() {  # file width height hue
    local file=$1 w=$2 h=$3 hue=$4
    convert -size "${w}x${h}" "gradient:hsl($hue,60%,70%)-hsl($(((hue + 40) % 360)),50%,30%)" \
        -fill "hsla($(((hue + 180) % 360)),70%,60%,0.6)" -draw "circle $((w / 3)),$((h / 2)) $((w / 3 + h / 5)),$((h / 2))" \
        -fill "hsla($(((hue + 90) % 360)),60%,45%,0.5)" -draw "rectangle $((w / 2)),$((h / 3)) $((w * 4 / 5)),$((h * 4 / 5))" \
        -attenuate 0.3 +noise Gaussian -quality 90 "$file"
}

make_photo "$photos/Sunrise.jpg" 1600 1200 30
make_photo "$photos/Lighthouse.jpg" 1200 1600 200
make_photo "$photos/Market day.jpg" 1600 1066 90
make_photo "$photos/Harbour walk/Boats.jpg" 1600 1200 180
make_photo "$photos/Harbour walk/Gulls.jpg" 1600 1200 250
make_photo "$photos/Harbour walk/Nets & ropes.jpg" 1200 1200 320

exiftool -q -overwrite_original -Make=Kestor -Model="Demo Camera" \
    -DateTimeOriginal="2026:06:21 09:30:00" -FNumber=5.6 -ExposureTime=0.004 \
    -FocalLength=35 -ISO=100 -MeteringMode=5 -Flash=0 -XResolution=240 -YResolution=240 \
    -ResolutionUnit=inches -r "$photos"
exiftool -q -overwrite_original -Comment="First light over the bay" "$photos/Sunrise.jpg"

KESTOR_CONFIG_DIR="$work/config" "$cli" generate --source "$photos" --template modern \
    --title "Kestor demo album" --watermark "Kestor demo" --out "$PWD/demo-album" --clean \
    --no-history >/dev/null
echo "$PWD/demo-album/index.htm"
