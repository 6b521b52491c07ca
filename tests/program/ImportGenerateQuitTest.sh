#!/usr/bin/env bash
# The whole desktop program driven the way a user drives it, on a real X server:
# start Kestor with a fresh home and configuration, import the desktop folder
# (a sub-folder and an undecodable photo included), generate the album with the
# saved settings, close the box that ends the run and quit. Then check what is left on disk:
# the album's pages and images, the history and the window state, a clean exit
# and a quiet stderr.
#
# Usage: ImportGenerateQuitTest.sh <Kestor> <corpus photo folder> <scratch folder>
#
# There is no window manager, so every key goes to a window focused by hand
# first. Every wait polls for its condition with a generous bound; when one
# runs out, the test says what it waited for and leaves a screenshot of the
# screen in the scratch folder.
set -uo pipefail

kestor=${1:?Kestor binary}
corpus=${2:?corpus photo folder}
scratch=${3:?scratch folder}
# Generous, for the sanitizer build on a busy machine; a healthy run takes seconds.
bound=${KESTOR_TEST_WAIT:-90}
title="Brackenly Web Album"

xvfb_pid=""
kestor_pid=""
display=""

stop_pid() {  # pid: TERM, a short grace period, then KILL; only our own children
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

cleanup() {
    stop_pid "$kestor_pid"
    stop_pid "$xvfb_pid"
    wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$display" ]; then
        timeout 20 import -display "$display" -window root "$scratch/failure.png" 2>/dev/null &&
            echo "screenshot: $scratch/failure.png" >&2
    fi
    if [ -s "$scratch/kestor.err" ]; then
        echo "--- Kestor's stderr ---" >&2
        cat "$scratch/kestor.err" >&2
    fi
    exit 1
}

# wait_for <what> <command...>: polls the command until it succeeds, or fails
# the test naming what it waited for.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + bound))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "waited ${bound} s for $what"
        sleep 0.2
    done
}

kestor_running() {
    # A child that has exited but not been reaped is a zombie: gone for us.
    [ -r "/proc/$kestor_pid/stat" ] || return 1
    local state
    state=$(sed 's/^.*) //' "/proc/$kestor_pid/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# The visible windows with the program's title; the main window comes first.
titled_windows() { timeout 20 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
window_count() { titled_windows "$1" | wc -l; }
has_window() { kestor_running || fail "Kestor ended early"; [ "$(window_count "$1")" -ge "${2:-1}" ]; }
lacks_window() { [ "$(window_count "$1")" -lt "${2:-1}" ]; }

# key <window id> <keys...>: focuses the window, then types the keys.
key() {
    local window=$1
    shift
    timeout 20 xdotool windowfocus --sync "$window" || fail "could not focus window $window"
    timeout 20 xdotool key "$@" || fail "could not type $* into window $window"
}

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh brings it)"
done
[ -x "$kestor" ] || fail "no program at $kestor"

rm -rf "$scratch"
mkdir -p "$scratch"
home="$scratch/home"
config="$scratch/config"
desktop="$home/Desktop"
mkdir -p "$desktop/Harbour walk" "$config" "$scratch/xdg-config" "$scratch/xdg-cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"

# Photos the image library decodes, one in a sub-folder with a space in its
# name and one with a non-ASCII name, and one it cannot decode: the album must
# hold exactly the decodable ones.
decodable=(exif-org-canon-ixus.jpg exif-org-nikon-e950.jpg "Église.jpg" "Harbour walk/exif-org-sony-cybershot.jpg")
cp "$corpus/exif-org-canon-ixus.jpg" "$corpus/exif-org-nikon-e950.jpg" "$corpus/corrupted.jpg" "$desktop/" || fail "cannot copy the corpus photos from $corpus"
cp "$corpus/gps-DSCN0010.jpg" "$desktop/Église.jpg" || fail "cannot copy the corpus photos from $corpus"
cp "$corpus/exif-org-sony-cybershot.jpg" "$desktop/Harbour walk/" || fail "cannot copy the corpus photos from $corpus"
chmod -R u+w "$home"

# Xvfb picks a free display number itself and writes it to the descriptor
# once it accepts clients, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { grep -q '^[0-9][0-9]*$' "$scratch/display" 2>/dev/null || { kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$scratch/xvfb.log")"; false; }; }
wait_for "Xvfb to report its display number" display_written
display=":$(head -n1 "$scratch/display")"
export DISPLAY=$display

# In a sanitizer build, the leak checker lists the suppressions it used
# (tests/lsan.supp, library caches) on stderr; that list is no report, and
# stderr is checked below. Options given by the caller still win.
export LSAN_OPTIONS="print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The program finds its data beside its binary (../share/kestor), as installed.
env -u KESTOR_HOME -u QT_QPA_PLATFORM -u SESSION_MANAGER \
    HOME="$home" KESTOR_CONFIG_DIR="$config" XDG_CONFIG_HOME="$scratch/xdg-config" \
    XDG_CACHE_HOME="$scratch/xdg-cache" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    "$kestor" >"$scratch/kestor.out" 2>"$scratch/kestor.err" &
kestor_pid=$!

wait_for "the main window \"$title\"" has_window "$title"
main=$(titled_windows "$title" | head -n1)

# Import the folder selected at start (the desktop), sub-folders included. A
# fresh configuration may open the start-up wizard first; it is cancelled, as
# by a user who builds the album by hand. Ctrl+I is typed again until its
# dialog shows: while a modal window is up, the main window ignores keys.
import_dialog_shown() {
    if has_window "Wizard"; then
        key "$(titled_windows "Wizard" | head -n1)" Escape
        return 1
    fi
    has_window "Confirm import photo" && return 0
    key "$main" ctrl+i
    sleep 1
    has_window "Confirm import photo"
}
wait_for "the \"Confirm import photo\" dialog after Ctrl+I" import_dialog_shown
key "$(titled_windows "Confirm import photo" | head -n1)" Return
wait_for "the import dialog to close" lacks_window "Confirm import photo"

# Generate with the saved settings. The settings dialog, when it comes first,
# is accepted as it stands; the run ends in the "View Album" dialog (or a
# message box with the main window's title). Escape closes either: its Return
# would open a browser.
key "$main" ctrl+g
album_page() { compgen -G "$home/My_Album/*/index.htm" >/dev/null; }
settings_accepted=""
end_box=""
generation_ended() {
    if [ -z "$settings_accepted" ] && has_window "Album Setting"; then
        key "$(titled_windows "Album Setting" | head -n1)" Return
        settings_accepted=yes
        return 1
    fi
    album_page || return 1
    end_box=$(titled_windows "View Album" | head -n1)
    [ -n "$end_box" ] || end_box=$(titled_windows "$title" | grep -vx "$main" | head -n1)
    [ -n "$end_box" ]
}
wait_for "the album's index.htm under $home/My_Album and the box that ends the generation" generation_ended
key "$end_box" Escape
box_closed() { ! timeout 20 xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$end_box"; }
wait_for "the box that ends the generation to close after Escape" box_closed

key "$main" ctrl+q
kestor_gone() { ! kestor_running; }
wait_for "Kestor to exit after Ctrl+Q" kestor_gone
wait "$kestor_pid"
status=$?
kestor_pid=""
[ "$status" -eq 0 ] || fail "Kestor exited with status $status"

# The album: one dated folder of the default template, a page per folder and
# a main image and a thumbnail per decodable photo, none for the broken one.
mapfile -t albums < <(compgen -G "$home/My_Album/*/index.htm")
[ "${#albums[@]}" -eq 1 ] || fail "expected one album under $home/My_Album, found ${#albums[@]}"
album=$(dirname "${albums[0]}")
[ -s "$album/index.htm" ] || fail "$album/index.htm is empty"
[ -s "$album/Harbour walk/index.htm" ] || fail "the sub-folder has no page of its own in $album"

is_jpeg() { [ "$(od -An -tx1 -N3 "$1" | tr -d ' \n')" = ffd8ff ]; }
for photo in "${decodable[@]}"; do
    folder=$(dirname "$photo")
    name=$(basename "$photo")
    for kind in main thumb; do
        image="$album/$folder/$kind/$name"
        [ -s "$image" ] || fail "no $kind image $image for $photo; the album holds: $(cd "$album" && find . -name '*.jpg' | sort | tr '\n' ' ')"
        is_jpeg "$image" || fail "$image is not a JPEG"
    done
    grep -qF "$(basename "$name" .jpg)" "$album/$folder/index.htm" ||
        fail "$album/$folder/index.htm does not show $name"
done
# Relative paths: the scratch folder's own path may hold a "main" too.
mains=$(cd "$album" && find . -path '*/main/*.jpg' | wc -l)
[ "$mains" -eq "${#decodable[@]}" ] ||
    fail "expected ${#decodable[@]} main images (the decodable photos), found $mains: $(cd "$album" && find . -path '*/main/*.jpg' | sort | tr '\n' ' ')"
[ -z "$(cd "$album" && find . -name 'corrupted*')" ] || fail "the undecodable photo left files in the album"

# The configuration saved on exit: the window state, and a history that
# records the album just made.
[ -s "$config/wstate.dat" ] || fail "no window state $config/wstate.dat after exit"
[ -s "$config/whistory.dat" ] || fail "no album history $config/whistory.dat after exit"
grep -qaF "$album" "$config/whistory.dat" || fail "the history does not record $album"

# Nothing alarming on stderr: no Qt warning, no sanitizer report. The only
# line tolerated is Qt's note about the runtime folder's permissions, which
# depends on the machine, not on us.
alarming=$(grep -v -e '^QStandardPaths: .*XDG_RUNTIME_DIR' -e '^[[:space:]]*$' "$scratch/kestor.err")
[ -z "$alarming" ] || fail "Kestor wrote to stderr:
$alarming"

echo "PASS: imported, generated ${#decodable[@]} photos into $album, quit cleanly"
