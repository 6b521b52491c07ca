#!/usr/bin/env bash
# Draws every picture that Kestor ships in data/: the border image sets, the folder
# backgrounds, and per template its icons, preview and style pictures. Everything is
# drawn here from scratch with ImageMagick (convert); the results are committed, so
# this only needs to run again after a change to a drawing.
#
#   scripts/make-resources.sh [DATA_DIR]      (default: data/ next to this script)
set -euo pipefail

DATA=${1:-"$(cd "$(dirname "$0")/.." && pwd)/data"}
command -v convert >/dev/null || { echo "make-resources: ImageMagick 'convert' is needed" >&2; exit 1; }

# No time stamps or tool comments in the files, so a re-run changes nothing.
PNG=(-strip -define png:exclude-chunks=date,time)
JPG=(-strip -interlace none -sampling-factor 2x2 -quality 82)

# --- border image sets ---------------------------------------------------------
# A set is eight pieces around the photo: corners tl tr bl br (S x S) and edges
# t b l r (S x S, uniform along their length so a page may stretch them).
# They are cut from one square drawing of the whole frame, 2S + 40 pixels wide.
cut_border() {  # cut_border NAME SIZE DRAWING
  local name=$1 s=$2 src=$3 dir="$DATA/res/Borders/$1"
  local w; w=$(identify -format %w "$src")
  local mid=$(( (w - s) / 2 )) far=$(( w - s ))
  mkdir -p "$dir"
  convert "$src" -crop "${s}x${s}+0+0"          +repage "${PNG[@]}" "PNG32:$dir/tl.png"
  convert "$src" -crop "${s}x${s}+${mid}+0"     +repage "${PNG[@]}" "PNG32:$dir/t.png"
  convert "$src" -crop "${s}x${s}+${far}+0"     +repage "${PNG[@]}" "PNG32:$dir/tr.png"
  convert "$src" -crop "${s}x${s}+0+${mid}"     +repage "${PNG[@]}" "PNG32:$dir/l.png"
  convert "$src" -crop "${s}x${s}+${far}+${mid}" +repage "${PNG[@]}" "PNG32:$dir/r.png"
  convert "$src" -crop "${s}x${s}+0+${far}"     +repage "${PNG[@]}" "PNG32:$dir/bl.png"
  convert "$src" -crop "${s}x${s}+${mid}+${far}" +repage "${PNG[@]}" "PNG32:$dir/b.png"
  convert "$src" -crop "${s}x${s}+${far}+${far}" +repage "${PNG[@]}" "PNG32:$dir/br.png"
}

# nested_frame SIZE COLOR... : one 1-pixel ring per colour, outermost first.
nested_frame() {
  local s=$1; shift
  local w=$(( 2 * s + 40 )) i=0 draw=()
  for c in "$@"; do
    draw+=(-fill none -stroke "$c" -strokewidth 1 -draw "rectangle $i,$i $((w - 1 - i)),$((w - 1 - i))")
    i=$((i + 1))
  done
  convert -size "${w}x${w}" xc:none "${draw[@]}" "$TMP/frame.png"
  echo "$TMP/frame.png"
}

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# "line": a thin dark line with a white mat inside it, 4 pixels.
cut_border line 4 "$(nested_frame 4 '#3a3a3a' '#ffffff' '#ffffff' '#c8c8c8')"

# "gilt": a gilded picture frame, 10 pixels, dark rim, bright ridge, dark inner lip.
cut_border gilt 10 "$(nested_frame 10 '#5a4310' '#8a6d1f' '#b48f34' '#e8c766' '#f6e3a1' \
                                      '#d9b24e' '#c9a23a' '#a8842a' '#7d611b' '#4d3a0e')"

# "shadow": a soft drop shadow falling to the lower right, 10 pixels.
w=60
convert -size "${w}x${w}" xc:none \
  -fill 'rgba(0,0,0,0.55)' -draw "rectangle 13,13 $((w - 5)),$((w - 5))" -blur 0x3 \
  -fill '#ffffff' -stroke '#d0d0d0' -draw "rectangle 9,9 $((w - 11)),$((w - 11))" \
  "$TMP/shadow.png"
cut_border shadow 10 "$TMP/shadow.png"

# "border_none": no pictures; the page draws a CSS border from the style's Color and
# Style. The folder must exist all the same, since the engine copies it.
mkdir -p "$DATA/res/Borders/border_none"
convert -size 1x1 xc:none "$DATA/res/Borders/border_none/blank.gif"

# --- folder backgrounds (res/folders) --------------------------------------------
# Generation fits one of these into the thumbnail box and insets the folder's first
# photo 20 pixels inside it, so only a 20-pixel margin of the drawing shows.
mkdir -p "$DATA/res/folders"
convert -size 200x200 xc:white \
  -fill '#e9c46a' -stroke '#b8912f' -strokewidth 2 \
  -draw "roundrectangle 2,14 197,197 10,10" \
  -draw "roundrectangle 2,2 80,30 8,8" \
  -stroke none -fill '#e9c46a' -draw "rectangle 4,16 78,30" \
  -fill '#f4d98c' -draw "rectangle 4,18 195,22" \
  "${JPG[@]}" "$DATA/res/folders/folder.jpg"
convert -size 200x200 xc:white \
  -stroke '#9a9a9a' -strokewidth 1 \
  -fill '#ece7dc' -draw "polygon 24,2 197,14 184,197 4,184" \
  -fill '#f6f3ec' -draw "polygon 3,20 178,3 197,178 20,197" \
  -fill '#ffffff' -draw "rectangle 12,12 187,187" \
  "${JPG[@]}" "$DATA/res/folders/stack.jpg"

# --- per template ----------------------------------------------------------------
# template_icons DIR FOLDER_FILL FOLDER_EDGE UP_FILL
template_icons() {
  local res="$1/res"
  mkdir -p "$res"
  convert -size 48x40 xc:none -fill "$2" -stroke "$3" -strokewidth 1 \
    -draw "roundrectangle 1,4 19,12 2,2" -draw "roundrectangle 1,8 46,38 3,3" \
    -stroke none -fill 'rgba(255,255,255,0.35)' -draw "rectangle 3,11 44,13" \
    "$res/folder.gif"
  convert -size 24x24 xc:none -fill "$4" -stroke none \
    -draw "polygon 12,3 22,13 16,13 16,21 8,21 8,13 2,13" \
    "$res/up.gif"
}

# preview DIR then ImageMagick drawing arguments on a 200x150 canvas.
preview() {
  local dir=$1; shift
  convert -size 200x150 xc:white "$@" "${JPG[@]}" "$dir/preview.jpg"
}

# texture STYLEDIR NAME COLOR1 COLOR2 : a small seamless texture for a style sheet.
texture() {
  # Fine noise over a flat colour: random grain has no edges, so it tiles without seams.
  convert -seed 7 -size 64x64 xc:"$3" -attenuate 0.35 +noise Gaussian \
    \( -size 64x64 xc:"$4" \) -compose blend -define compose:args=70 -composite \
    "${PNG[@]}" "PNG24:$1/$2"
}

T="$DATA/template"

# classic: tables of thumbnails
template_icons "$T/classic" '#f0d27a' '#9c7a1e' '#5b6e8c'
args=(-fill '#f6f1e3' -draw "rectangle 0,0 199,149" -fill '#7a5c2e' -draw "rectangle 10,8 120,16")
for r in 0 1 2; do for c in 0 1 2 3; do
  x=$((14 + c * 46)); y=$((28 + r * 38))
  args+=(-fill '#fffdf6' -stroke '#b8912f' -draw "rectangle $x,$y $((x + 36)),$((y + 26))"
         -stroke none -fill '#8da3b8' -draw "rectangle $((x + 4)),$((y + 4)) $((x + 32)),$((y + 22))"
         -fill '#7a5c2e' -draw "rectangle $((x + 6)),$((y + 29)) $((x + 30)),$((y + 31))")
done; done
args+=(-fill '#9c7a1e' -draw "rectangle 76,141 124,144")
preview "$T/classic" "${args[@]}"
mkdir -p "$T/classic/styles/ivory" "$T/classic/styles/slate"
texture "$T/classic/styles/ivory" paper.png '#fbf6e6' '#efe6cc'
texture "$T/classic/styles/slate" slate.png '#3b4250' '#2c323d'
convert -size 1x32 gradient:'#8b6b2f'-'#5e4619' "${PNG[@]}" "PNG24:$T/classic/styles/ivory/bar.png"
convert -size 1x32 gradient:'#56657d'-'#323b4a' "${PNG[@]}" "PNG24:$T/classic/styles/slate/bar.png"

# frames: a folder page with two frames, thumbnails left, photo right
template_icons "$T/frames" '#a9c6e8' '#4f6f96' '#4f6f96'
args=(-fill '#eef1f5' -draw "rectangle 0,0 199,149" -fill '#34495e' -draw "rectangle 0,0 199,14"
      -fill '#dde3ea' -draw "rectangle 0,15 56,149")
for r in 0 1 2 3; do for c in 0 1; do
  x=$((5 + c * 25)); y=$((21 + r * 31))
  args+=(-fill '#8da3b8' -stroke '#ffffff' -draw "rectangle $x,$y $((x + 20)),$((y + 24))" -stroke none)
done; done
args+=(-fill '#ffffff' -stroke '#9aa7b4' -draw "rectangle 72,26 186,122"
       -stroke none -fill '#6f8aa5' -draw "rectangle 78,32 180,116"
       -fill '#34495e' -draw "rectangle 100,132 158,136")
preview "$T/frames" "${args[@]}"
mkdir -p "$T/frames/styles/paper" "$T/frames/styles/night"
texture "$T/frames/styles/paper" grain.png '#f7f5f0' '#ebe7dd'
texture "$T/frames/styles/night" dusk.png '#1d2430' '#141922'
convert -size 1x40 gradient:'#4b6584'-'#34495e' "${PNG[@]}" "PNG24:$T/frames/styles/paper/head.png"
convert -size 1x40 gradient:'#2a3446'-'#10141b' "${PNG[@]}" "PNG24:$T/frames/styles/night/head.png"

# modern: responsive grid of square thumbnails
template_icons "$T/modern" '#9ccfd8' '#3d7d89' '#3d7d89'
args=(-fill '#fafafa' -draw "rectangle 0,0 199,149" -fill '#222222' -draw "rectangle 12,10 90,18")
for r in 0 1 2; do for c in 0 1 2 3 4; do
  x=$((12 + c * 36)); y=$((30 + r * 36))
  shade=$(( (r * 5 + c) % 3 ))
  col=('#7fa7b6' '#b6917f' '#8fb67f')
  args+=(-fill "${col[$shade]}" -draw "roundrectangle $x,$y $((x + 31)),$((y + 31)) 3,3")
done; done
preview "$T/modern" "${args[@]}"
mkdir -p "$T/modern/styles/light" "$T/modern/styles/dark"
convert -size 8x8 xc:none -fill 'rgba(0,0,0,0.06)' -draw "point 0,0" -draw "point 4,4" \
  "${PNG[@]}" "PNG32:$T/modern/styles/light/dots.png"
convert -size 8x8 xc:none -fill 'rgba(255,255,255,0.05)' -draw "point 0,0" -draw "point 4,4" \
  "${PNG[@]}" "PNG32:$T/modern/styles/dark/dots.png"

echo "make-resources: pictures written under $DATA"
