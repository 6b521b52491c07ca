#!/usr/bin/env bash
# Screenshots of the desktop program for docs/screens/, made under an X server
# of their own (Xvfb), with a fresh home and configuration, so that they come
# out the same on every machine and every run:
#   main-window-folder.png  a folder of photos browsed, thumbnails shown
#   main-window-album.png   after an import: the album tree and the list rows
#   preview.png             a thumbnail selected: the Image page and its info bar
#   slideshow.png           the slide show of the browsed folder
#   main-window-hidpi.png   the top left quarter of the window at scale 2
# then every dialog and wizard page, drawn offscreen by the Qt tests that save
# their pictures when KESTOR_SCREENS_DIR names a folder (found by that name in
# tests/), and real windows from the keyboard-driven run of the first album
# (tests/program/WizardUploadHistoryTest.sh):
#   view-album-window.png   "View Album" over the main window
#   skipped-photos-window.png  the box naming a photo a run left out
#                           (tests/program/ImportGenerateQuitTest.sh)
#   transfer-choices.png    the transfer dialog's choices before "Upload"
#   generating-window.png   "Generating..." over the main window, when the run
#                           was slow enough for a poll to catch it
# Usage: scripts/screenshots.sh [build-dir]
# The tests are not built here: build them first (make build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kestor="$PWD/$build/bin/Kestor"
corpus="$PWD/tests/data/camera/photos"
out="$PWD/docs/screens"
work="$PWD/$build/screenshots"

for tool in Xvfb xdotool import convert diff; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$kestor" ] || { echo "no program at $kestor: build it first (make build)" >&2; exit 1; }

xvfb_pid=""
kestor_pid=""
stop() {  # only the processes this script started, by their id
    local pid
    for pid in $kestor_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    kestor_pid=""
    xvfb_pid=""
}
trap stop EXIT

# wait_until <what> <command...>: polls, up to a minute.
wait_until() {
    local what=$1 deadline=$((SECONDS + 60))
    shift
    until "$@"; do
        if [ $SECONDS -ge $deadline ]; then
            echo "screenshots: gave up waiting for $what" >&2
            exit 1
        fi
        sleep 0.2
    done
}
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window "$1")" ]; }
lacks_window() { [ -z "$(window "$1")" ]; }
key() {  # window title, keys: there is no window manager to give focus
    xdotool windowfocus --sync "$(window "$1")"
    shift
    xdotool key "$@"
}
# A pause for pictures to be drawn: thumbnails and previews load on threads
# that say nothing to the outside.
settle() { sleep "${1:-2}"; }
shot() { import -window root "$work/$1.png"; }

# The photos: pleasant camera photos of the tests under names a user would give them.
photos="$work/home/Desktop"
rm -rf "$work"
mkdir -p "$photos/Harbour walk" "$out"
copy() { cp "$corpus/$1" "$photos/$2"; }
copy exif-org-olympus-c960.jpg "Autumn hills.jpg"
copy gps-DSCN0012.jpg "Autumn path.jpg"
copy hdr-canon_hdr_NO.jpg "Chandelier.jpg"
copy exif-org-fujifilm-dx10.jpg "Griddle cakes.jpg"
copy gps-DSCN0010.jpg "Hillside village.jpg"
copy exif-org-nikon-e950.jpg "Old cannon.jpg"
copy exif-org-kodak-dc240.jpg "Sleeping dog.jpg"
copy exif-org-canon-ixus.jpg "Wedding.jpg"
copy exif-org-sony-cybershot.jpg "Harbour walk/By the sea.jpg"
copy mobile-HMD_Nokia_8.3_5G.jpg "Harbour walk/Harbour panorama.jpg"
chmod -R u+w "$photos"

# start <scale> <width>x<height>: a fresh X server, home and configuration,
# then the program with the desktop folder selected.
start() {
    local scale=$1 size=$2 run="$work/run-$1"
    rm -rf "$run" "$work/home/My_Album"
    mkdir -p "$run/config" "$run/xdg" "$run/cache" "$run/runtime"
    chmod 700 "$run/runtime"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until "Xvfb" grep -q '^[0-9]' "$run/display"
    export DISPLAY=":$(head -n1 "$run/display")"
    env -u KESTOR_HOME -u QT_QPA_PLATFORM HOME="$work/home" KESTOR_CONFIG_DIR="$run/config" \
        XDG_CONFIG_HOME="$run/xdg" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
        QT_SCALE_FACTOR="$scale" LANG=C.UTF-8 "$kestor" >"$run/kestor.log" 2>&1 &
    kestor_pid=$!
    wait_until "the main window" has_window "Brackenly Web Album"
    settle 3
    # A fresh configuration opens the start-up wizard: these pictures show
    # the window behind it.
    if has_window "Wizard"; then
        key "Wizard" Escape
        wait_until "the wizard to close" lacks_window "Wizard"
        settle 1
    fi
}

import_desktop() {
    key "Brackenly Web Album" ctrl+i
    wait_until "the import dialog" has_window "Confirm import photo"
    key "Confirm import photo" Return
    wait_until "the import dialog to close" lacks_window "Confirm import photo"
    settle 3
}

# A thumbnail's centre in the thumbnail pane, in the screen's logical pixels
# (the window fills the screen: there is no window manager to place it).
click_thumbnail() {  # scale, column (0 = first), button
    local scale=$1 column=$2 button=${3:-1}
    xdotool mousemove $(((475 + column * 136) * scale)) $((96 * scale)) click "$button"
}

# Pass 1: an ordinary screen.
start 1 1600x1000
shot main-window-folder
import_desktop
shot main-window-album
click_thumbnail 1 2          # Chandelier
settle 3
shot preview
click_thumbnail 1 2 3        # its context menu; the first entry is Slide Show
settle 1
xdotool key Down Return
settle 1                     # the first picture, before the timer moves on
shot slideshow
xdotool key Escape
stop

# Pass 2: a HiDPI screen; the top left quarter shows icons and thumbnails at
# their real size without making a huge picture.
start 2 3200x2000
shot hidpi-full
convert "$work/hidpi-full.png" -crop 1600x1000+0+0 +repage "$work/main-window-hidpi.png"
stop

# The dialogs and wizard pages, offscreen: each test that knows
# KESTOR_SCREENS_DIR, run as ctest names it (its path under tests/, "_" for
# "/"); a test with a `screenshot` slot runs that slot alone.
dialogs="$work/dialogs"
mkdir -p "$dialogs"
mapfile -t sources < <(cd tests && grep -rl --include='*.cpp' KESTOR_SCREENS_DIR . | sort)
for source in "${sources[@]}"; do
    name=${source#./}
    name=${name%.cpp}
    name=${name//\//_}
    binary="$PWD/$build/tests/$name"
    [ -x "$binary" ] || { echo "no test at $binary: build the tests first (make build)" >&2; exit 1; }
    slot=()
    grep -q 'void screenshot()' "tests/${source#./}" && slot=(screenshot)
    echo "screenshots: $name ${slot[*]}"
    (cd "$build" && env KESTOR_SCREENS_DIR="$dialogs" KESTOR_HOME="$PWD/share/kestor" \
        QT_QPA_PLATFORM=offscreen "$binary" "${slot[@]}" >"$work/$name.log" 2>&1) ||
        { echo "$name failed; see $work/$name.log" >&2; exit 1; }
done

# Real windows from the keyboard-driven run; it brings its own X and FTP servers.
program="$work/program"
mkdir -p "$program"
KESTOR_SCREENS_DIR="$program" tests/program/WizardUploadHistoryTest.sh "$kestor" "$corpus" \
    "$work/program-run" >"$work/program.log" 2>&1 ||
    { echo "the scripted run failed; see $work/program.log" >&2; exit 1; }
KESTOR_SCREENS_DIR="$program" tests/program/ImportGenerateQuitTest.sh "$kestor" "$corpus" \
    "$work/import-run" >"$work/import.log" 2>&1 ||
    { echo "the import run failed; see $work/import.log" >&2; exit 1; }

for name in main-window-folder main-window-album preview main-window-hidpi; do
    convert "$work/$name.png" -strip -define png:compression-level=9 "PNG24:$out/$name.png"
done
for picture in "$dialogs"/*.png "$program"/*.png; do
    [ -e "$picture" ] || continue
    convert "$picture" -strip -define png:compression-level=9 "PNG24:$out/$(basename "$picture")"
done
# A screen filled by a photo makes a large lossless file; 256 dithered colours
# look the same at a glance and take half the room.
convert "$work/slideshow.png" -strip -dither FloydSteinberg -colors 256 "PNG8:$out/slideshow.png"
ls -l "$out"
