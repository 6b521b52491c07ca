#!/usr/bin/env bash
# The whole desktop program driven the way a user drives it, on a real X server:
# start Kestor with a fresh home and configuration, import the desktop folder
# (a sub-folder and an undecodable photo included), generate the album with the
# saved settings, close the box that names the photo left out and the "View
# Album" dialog, and quit. Then check what is left on disk: the album's pages
# and images, the history and the window state, a clean exit and a quiet
# stderr.
# With KESTOR_SCREENS_DIR set, a picture of the box is left there too.
#
# Usage: ImportGenerateQuitTest.sh <Kestor> <corpus photo folder> <scratch folder>
#
# The helpers (X server, keys, bounded waits, clean-up) are in
# ProgramRunSupport.sh.
set -uo pipefail

kestor=${1:?Kestor binary}
corpus=${2:?corpus photo folder}
scratch=${3:?scratch folder}
# shellcheck source-path=SCRIPTDIR source=ProgramRunSupport.sh
source "$(dirname "${BASH_SOURCE[0]}")/ProgramRunSupport.sh"

require_tools Xvfb xdotool import
shots=${KESTOR_SCREENS_DIR:-}
[ -x "$kestor" ] || fail "no program at $kestor"

rm -rf "$scratch"
mkdir -p "$scratch"
home="$scratch/home"
config="$scratch/config"
desktop="$home/Desktop"
mkdir -p "$desktop/Harbour walk" "$config"

# Photos the image library decodes, one in a sub-folder with a space in its
# name and one with a non-ASCII name, and one it cannot decode: the album must
# hold exactly the decodable ones.
decodable=(exif-org-canon-ixus.jpg exif-org-nikon-e950.jpg "Église.jpg" "Harbour walk/exif-org-sony-cybershot.jpg")
cp "$corpus/exif-org-canon-ixus.jpg" "$corpus/exif-org-nikon-e950.jpg" "$corpus/corrupted.jpg" "$desktop/" || fail "cannot copy the corpus photos from $corpus"
cp "$corpus/gps-DSCN0010.jpg" "$desktop/Église.jpg" || fail "cannot copy the corpus photos from $corpus"
cp "$corpus/exif-org-sony-cybershot.jpg" "$desktop/Harbour walk/" || fail "cannot copy the corpus photos from $corpus"
chmod -R u+w "$home"

start_xvfb 1600x1000
start_kestor "$kestor" "$home" "$config"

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
# is accepted as it stands. The run left the broken photo out, so a warning
# box with the main window's title names it before the "View Album" dialog
# comes. Escape closes both: the dialog's Return would open a browser.
key "$main" ctrl+g
album_page() { compgen -G "$home/My_Album/*/index.htm" >/dev/null; }
settings_accepted=""
skipped_box=""
generation_ended() {
    if [ -z "$settings_accepted" ] && has_window "Album Setting"; then
        key "$(titled_windows "Album Setting" | head -n1)" Return
        settings_accepted=yes
        return 1
    fi
    album_page || return 1
    has_window "View Album" && fail "the View Album dialog came without a word of the photo left out"
    skipped_box=$(titled_windows "$title" | grep -vx "$main" | head -n1)
    [ -n "$skipped_box" ]
}
wait_for "the album's index.htm under $home/My_Album and the box naming the photo left out" generation_ended
[ -n "$shots" ] && window_shot root "$shots/skipped-photos-window.png"
key "$skipped_box" Escape
wait_for "the box naming the photo left out to close after Escape" window_closed "$skipped_box"
view_album=""
view_album_shown() {
    view_album=$(titled_windows "View Album" | head -n1)
    [ -n "$view_album" ]
}
wait_for "the View Album dialog after the generation" view_album_shown
key "$view_album" Escape
wait_for "the View Album dialog to close after Escape" window_closed "$view_album"

quit_kestor "$main"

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

check_quiet_stderr

echo "PASS: imported, generated ${#decodable[@]} photos into $album, quit cleanly"
