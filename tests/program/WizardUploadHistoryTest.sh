#!/usr/bin/env bash
# The road of a first album, driven by the keyboard alone on a real X server:
# a fresh start opens the wizard; its welcome page, the folder chooser (a
# folder typed into its path edit), the import, the generate page, Album
# Setting with its defaults, the progress dialog and the finished album. From
# "View Album" the album goes to an FTP server on 127.0.0.1 that this script
# starts, through the Site Manager (a profile filled in, added and connected)
# and the transfer dialog. Then the history dialog: its row is proved by
# uploading the album again from there, to another remote folder. Checked at
# the end: every file of the album arrived on the server byte for byte, both
# times; the history file records the album; a clean exit; a quiet stderr.
#
# Usage: WizardUploadHistoryTest.sh <Kestor> <corpus photo folder> <scratch folder>
# With KESTOR_SCREENS_DIR set, pictures of the real windows are left there too.
#
# The helpers (X server, keys, bounded waits, clean-up) are in
# ProgramRunSupport.sh.
set -uo pipefail

kestor=${1:?Kestor binary}
corpus=${2:?corpus photo folder}
scratch=${3:?scratch folder}
# shellcheck source-path=SCRIPTDIR source=ProgramRunSupport.sh
source "$(dirname "${BASH_SOURCE[0]}")/ProgramRunSupport.sh"

require_tools Xvfb xdotool import diff
[ -x "$kestor" ] || fail "no program at $kestor"
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
    fail "python3-pyftpdlib is not installed (scripts/install-deps.sh brings it)"

rm -rf "$scratch"
mkdir -p "$scratch"
home="$scratch/home"
config="$scratch/config"
ftp_root="$scratch/ftp-root"
shots=${KESTOR_SCREENS_DIR:-}
mkdir -p "$config" "$ftp_root"

# The photos, in a folder the wizard does not offer by itself (it starts in
# Pictures), with a space in its name and a sub-folder: the path is typed, and
# "including sub-folder" stays as it comes, checked.
photos="$home/Photos/Summer trip"
mkdir -p "$photos/Harbour"
cp "$corpus/exif-org-canon-ixus.jpg" "$corpus/exif-org-nikon-e950.jpg" "$corpus/gps-DSCN0010.jpg" \
    "$photos/" || fail "cannot copy the corpus photos from $corpus"
cp "$corpus/exif-org-sony-cybershot.jpg" "$photos/Harbour/" || fail "cannot copy the corpus photos from $corpus"
chmod -R u+w "$home"
photo_count=4

# The FTP server: one account of its own with every right, rooted in a
# scratch folder; no anonymous login, so a good upload proves the login typed
# into the Site Manager was used. It prints the port it was given.
ftp_user=albumkeeper
ftp_password=Tide-7-pool
ftp_script='
import sys, logging, warnings
warnings.simplefilter("ignore")
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, log = sys.argv[1:5]
logging.basicConfig(filename=log, level=logging.INFO, format="%(message)s")
users = DummyAuthorizer()
users.add_user(user, password, root, perm="elradfmwMT")
FTPHandler.authorizer = users
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
'
env -u LSAN_OPTIONS /usr/bin/python3 -c "$ftp_script" "$ftp_root" "$ftp_user" "$ftp_password" \
    "$scratch/ftp.log" >"$scratch/ftp.port" 2>"$scratch/ftp.err" &
helper_pids+=($!)
ftp_pid=$!
ftp_port_written() {
    grep -q '^[0-9][0-9]*$' "$scratch/ftp.port" 2>/dev/null && return 0
    kill -0 "$ftp_pid" 2>/dev/null || fail "the FTP server ended: $(cat "$scratch/ftp.err")"
    return 1
}
wait_for "the FTP server to report its port" ftp_port_written
ftp_port=$(head -n1 "$scratch/ftp.port")

start_xvfb 1600x1000
start_kestor "$kestor" "$home" "$config"
wait_for "the main window \"$title\"" has_window "$title"
main=$(titled_windows "$title" | head -n1)

# The wizard's welcome page opens by itself on a fresh configuration; Enter
# is "Next >".
wait_for "the wizard's welcome page" has_window "Wizard"
welcome=$(newest_window "Wizard")
key "$welcome" Return

# The folder chooser opens with the focus in its path edit, its text
# selected; the typed path replaces it and Enter is "Select".
chooser_title="Click 'Select' button to import photos from this folder"
wait_for "the folder chooser \"$chooser_title\"" has_window "$chooser_title"
chooser=$(newest_window "$chooser_title")
key "$chooser" ctrl+a
type_text "$chooser" "$photos"
key "$chooser" Return
wait_for "the folder chooser to close after Enter" window_closed "$chooser"

# The photos are imported, then the generate page; Enter is "Next >".
wait_for "the wizard's generate page" has_window "Wizard"
generate_page=$(newest_window "Wizard")
key "$generate_page" Return

# Album Setting with its defaults: Enter is "Generate album".
wait_for "the \"Album Setting\" dialog" has_window "Album Setting"
key "$(newest_window "Album Setting")" Return

# The progress dialog, then "View Album". The progress dialog may be gone
# before a poll sees it, so it is only pictured when caught.
generation_ended() {
    if [ -n "$shots" ] && [ ! -e "$shots/generating-window.png" ] && has_window "Generating..."; then
        window_shot root "$shots/generating-window.png"
    fi
    has_window "View Album"
}
wait_for "the \"View Album\" dialog at the end of the generation" generation_ended
view=$(newest_window "View Album")
mapfile -t albums < <(compgen -G "$home/My_Album/*/index.htm")
[ "${#albums[@]}" -eq 1 ] || fail "expected one album under $home/My_Album, found ${#albums[@]}"
album=$(dirname "${albums[0]}")
mains=$(cd "$album" && find . -path '*/main/*.jpg' | wc -l)
[ "$mains" -eq "$photo_count" ] ||
    fail "expected $photo_count main images (the folder and its sub-folder), found $mains"
[ -n "$shots" ] && window_shot root "$shots/view-album-window.png"

# site_manager_shown: the Site Manager's id once it shows.
site_manager=""
site_manager_shown() {
    has_window "FTP - Site Manager" || return 1
    site_manager=$(newest_window "FTP - Site Manager")
}

# upload_ends <remote folder>: the transfer dialog shows its choices, Enter
# presses its default button, "Upload", and the message box that ends the
# upload (titled like the main window) comes over its owner; the album must
# then be on the server, identical, before Enter closes the box.
upload_ends() {
    local remote=$1 box transfer
    wait_for "the transfer dialog for $remote" has_window "uploading to 127.0.0.1"
    transfer=$(newest_window "uploading to 127.0.0.1")
    [ -n "$shots" ] && [ ! -e "$shots/transfer-choices.png" ] && { sleep 1; window_shot "$transfer" "$shots/transfer-choices.png"; }
    key "$transfer" Return
    wait_for "the message that ends the upload to $remote" has_window "$title" 2
    box=$(titled_windows "$title" | grep -vx "$main" | tail -n1)
    [ -d "$ftp_root/$remote" ] || fail "nothing arrived in $remote on the FTP server; its log: $(cat "$scratch/ftp.log")"
    diff -r "$album" "$ftp_root/$remote" >"$scratch/ftp.diff" 2>&1 ||
        fail "the album on the FTP server ($remote) differs from $album:
$(head -n 20 "$scratch/ftp.diff")"
    key "$box" Return
    wait_for "the upload's message to close after Enter" window_closed "$box"
}

# "Upload to Web" (Alt+U) opens the Site Manager with no profile yet and the
# focus in "Profile Name". The profile is typed field by field through the
# labels' mnemonics, added to the list (Alt+A), and Enter in a field presses
# the default button, "Connect".
key "$view" alt+u
wait_for "the \"FTP - Site Manager\" after Alt+U in View Album" site_manager_shown
type_text "$site_manager" "Loopback album"
key "$site_manager" alt+h
type_text "$site_manager" "127.0.0.1"
key "$site_manager" alt+o ctrl+a
type_text "$site_manager" "$ftp_port"
key "$site_manager" alt+m          # passive data connections
key "$site_manager" alt+l
type_text "$site_manager" "$ftp_user"
key "$site_manager" alt+p
type_text "$site_manager" "$ftp_password"
key "$site_manager" alt+r          # the Remove button is disabled: no profile is selected
type_text "$site_manager" "album/web"
key "$site_manager" alt+a
[ -s "$config/sites.dat" ] || wait_for "the added profile in $config/sites.dat" test -s "$config/sites.dat"
key "$site_manager" alt+h Return
wait_for "the Site Manager to close after Enter (Connect)" window_closed "$site_manager"
upload_ends album/web

# Back in View Album: Exit (Alt+X) records the album in the history.
wait_for "\"View Album\" after the upload" has_window "View Album"
key "$view" alt+x
wait_for "\"View Album\" to close after Alt+X" window_closed "$view"

# Ctrl+H opens the history; it is typed again until the dialog shows: while
# a modal window is up or the generation winds down, the main window ignores keys.
history_shown() {
    has_window "Album history" && return 0
    key "$main" ctrl+h
    sleep 1
    has_window "Album history"
}
wait_for "the \"Album history\" dialog after Ctrl+H" history_shown
history=$(newest_window "Album history")
window_shot "$history" "$scratch/history.png"

# The history's FTP command (Alt+F) uploads the selected row's album: the
# newest row is selected when the dialog opens, and the Site Manager shows the
# profile added above, selected again. Only the remote path changes (the
# password field, then Tab), so the server's copy proves which folder the row
# names.
key "$history" alt+f
wait_for "the \"FTP - Site Manager\" after Alt+F in the history (no row selected?)" site_manager_shown
key "$site_manager" alt+p Tab ctrl+a
type_text "$site_manager" "from-history"
key "$site_manager" Return
wait_for "the Site Manager to close after Enter (Connect)" window_closed "$site_manager"
upload_ends from-history

key "$history" Escape
wait_for "the history to close after Escape" window_closed "$history"
quit_kestor "$main"

[ -s "$config/whistory.dat" ] || fail "no album history $config/whistory.dat after exit"
grep -qaF "$album" "$config/whistory.dat" || fail "the history does not record $album"
check_quiet_stderr

files=$(cd "$album" && find . -type f | wc -l)
echo "PASS: wizard, $photo_count photos, $files album files uploaded twice to 127.0.0.1:$ftp_port byte-identical, history records $album"
