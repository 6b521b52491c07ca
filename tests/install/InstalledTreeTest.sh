#!/usr/bin/env bash
# Kestor as a user installs it: `cmake --install` into a scratch prefix, then
# everything checked from there, not from the build tree:
#  - the files land in the usual places (programs, private libraries with their
#    run path, data, desktop entry, metainfo, icons, manual pages, completion,
#    copyright and changelog);
#  - the desktop entry and the metainfo pass desktop-file-validate and
#    appstreamcli, and the version they and the changelog and manual pages
#    carry is the program's;
#  - the manual page and the bash completion know every subcommand and option
#    the installed kestor-cli's own --help lists;
#  - the installed kestor-cli prints its version, lists the templates and
#    generates a small album;
#  - the whole tree moved to another prefix still works (the programs find
#    their data and libraries from their own location), and the installed
#    Kestor started from there shows its main window under Xvfb with its icon.
#
# usage: InstalledTreeTest.sh <build dir> <photo folder> <scratch dir> <version>
#                             <application id> <with desktop program: ON|OFF>
# (With pipefail, a producer piped into `grep -q` could fail on a broken pipe:
# such output is captured first and searched as a whole.)
set -uo pipefail

build=$1 photos=$2 scratch=$3 version=$4 app_id=$5 gui=$6

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
# The shared helpers for runs under Xvfb (start_xvfb, start_kestor, wait_for,
# fail, the cleanup on exit); they expect `scratch` to be set.
# shellcheck source=../program/ProgramRunSupport.sh
source "$(dirname "$0")/../program/ProgramRunSupport.sh"

require_tools cmake desktop-file-validate appstreamcli man ldd zcat identify convert

# Nothing from the build tree or the caller's settings may leak in.
unset KESTOR_HOME LD_LIBRARY_PATH
export HOME=$scratch/home KESTOR_CONFIG_DIR=$scratch/config
export XDG_CONFIG_HOME=$scratch/xdg-config XDG_CACHE_HOME=$scratch/xdg-cache LANG=C.UTF-8
mkdir -p "$HOME" "$KESTOR_CONFIG_DIR"

prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 20 "$scratch/install.log")"

# --- where everything goes -------------------------------------------------
expected=(
    bin/kestor-cli
    lib/kestor/libvellumix.so lib/kestor/libdatacask.so
    share/kestor/kescfg.dat share/kestor/icons/kestor.svg share/kestor/help/quickstart.htm
    share/man/man1/kestor-cli.1.gz
    share/bash-completion/completions/kestor-cli
    share/doc/kestor/copyright share/doc/kestor/changelog.gz
)
[ "$gui" = ON ] && expected+=(
    bin/Kestor share/man/man1/Kestor.1.gz
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
    share/icons/hicolor/scalable/apps/kestor.svg
)
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for template in "$(dirname "$0")"/../../data/template/*/; do
    name=$(basename "$template")
    [ -f "$prefix/share/kestor/template/$name/index.htt" ] || fail "template $name not installed"
done
# Desktop integration files live in their own folders, not in the program's.
for stray in share/kestor/applications share/kestor/metainfo share/kestor/CMakeLists.txt; do
    [ ! -e "$prefix/$stray" ] || fail "installed by mistake: $stray"
done
# PNG renderings of the icon, where the build made them, each of its folder's size.
for png in "$prefix"/share/icons/hicolor/*x*/apps/kestor.png; do
    [ -f "$png" ] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    actual=$(identify -format '%wx%h' "$png" 2>/dev/null) || fail "unreadable icon $png"
    [ "$actual" = "$size" ] || fail "icon $png is $actual, not $size"
done

# The private libraries are found through the programs' run path, in the
# prefix's own lib/kestor, and the engine finds the data library beside it.
finds_private() {  # <file> <library> <prefix>: ldd resolves it in <prefix>/lib/kestor
    local found
    found=$(ldd "$1" | awk -v lib="$2" '$1 == lib { print $3 }')
    [ -n "$found" ] && found=$(realpath -e "$found")
    [ "$found" = "$3/lib/kestor/$2" ] ||
        fail "$(basename "$1") finds $2 at '${found:-nowhere}', not in $3/lib/kestor"
}
finds_private "$prefix/bin/kestor-cli" libvellumix.so "$prefix"
finds_private "$prefix/bin/kestor-cli" libdatacask.so "$prefix"
finds_private "$prefix/lib/kestor/libvellumix.so" libdatacask.so "$prefix"
if [ "$gui" = ON ]; then
    finds_private "$prefix/bin/Kestor" libvellumix.so "$prefix"
    finds_private "$prefix/bin/Kestor" libdatacask.so "$prefix"
fi

# --- validators --------------------------------------------------------------
# The desktop entry, the metainfo and the icons come with the desktop program.
if [ "$gui" = ON ]; then
    desktop=$prefix/share/applications/$app_id.desktop
    desktop-file-validate "$desktop" >"$scratch/desktop-file-validate.log" 2>&1 ||
        fail "desktop-file-validate: $(cat "$scratch/desktop-file-validate.log")"
    [ -s "$scratch/desktop-file-validate.log" ] &&
        fail "desktop-file-validate complained: $(cat "$scratch/desktop-file-validate.log")"
    grep -qx 'Exec=Kestor' "$desktop" || fail "the desktop entry does not start Kestor"
    grep -qx 'Icon=kestor' "$desktop" || fail "the desktop entry's icon is not the installed one"
    appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" \
        >"$scratch/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
    # The tree as a whole: the metainfo's launchable names the installed desktop
    # entry, whose icon is installed. Its newest release is this version.
    appstreamcli validate-tree --no-net "$prefix" >"$scratch/appstream-tree.log" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$scratch/appstream-tree.log")"
    grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
        fail "the metainfo has no release $version"
fi

# One version everywhere: the program's, the newest changelog entry and the
# manual pages' header (and the metainfo's newest release, above).
cli=$prefix/bin/kestor-cli
[ "$("$cli" --version)" = "kestor-cli $version" ] ||
    fail "kestor-cli --version says '$("$cli" --version)', the project is $version"
[ "$("$cli" version)" = "kestor-cli $version" ] ||
    fail "kestor-cli version says '$("$cli" version)', the project is $version"
[[ $(zcat "$prefix/share/doc/kestor/changelog.gz") == "kestor ($version) "* ]] ||
    fail "the changelog's newest entry is not $version"
pages=(kestor-cli)
[ "$gui" = ON ] && pages+=(Kestor)
for page in "${pages[@]}"; do
    grep -q "^\.TH .*\"Kestor $version\"" <<<"$(zcat "$prefix/share/man/man1/$page.1.gz")" ||
        fail "the manual page $page(1) does not name version $version"
    # groff's warnings (bad requests, lines too long to set) fail the page.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
                   "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page:
$warnings"
done

# --- the manual page and the completion against kestor-cli's own --help -----
subcommands=$("$cli" --help | sed -n '/^Subcommands:/,$ s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$subcommands" ] || fail "kestor-cli --help lists no subcommands"
options_of() {  # subcommand: its options, one per line, from its --help
    "$cli" "$1" --help | sed -n 's/^  \(-[a-zA-Z],\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' | sort -u
}
manual=$(zcat "$prefix/share/man/man1/kestor-cli.1.gz")
completion_script=$prefix/share/bash-completion/completions/kestor-cli
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || fail "bash-completion is not installed (scripts/install-deps.sh brings it)"
# complete <words...>: what Tab offers after the words (the last may be
# partial), one per line, sorted; run as bash-completion runs the script.
complete_words() {
    PATH="$prefix/bin:$PATH" bash --norc --noprofile -c '
        source "$1"; source "$2"; shift 2
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _kestor_cli kestor-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' complete "$bash_completion" "$completion_script" "$@" |
        sed '/^$/d' | sort -u
}
[ "$(complete_words kestor-cli '')" = "$(sort <<<"$subcommands")" ] ||
    fail "completion offers '$(complete_words kestor-cli '' | tr '\n' ' ')' as subcommands, --help lists '$(tr '\n' ' ' <<<"$subcommands")'"
for sub in $subcommands; do
    grep -q "^\.SS \"\{0,1\}$sub\b" <<<"$manual" || fail "kestor-cli(1) has no section for $sub"
    options=$(options_of "$sub")
    for option in $options; do
        [ "$option" = --help ] && continue
        grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "kestor-cli(1) does not describe $sub $option"
    done
    offered=$(complete_words kestor-cli "$sub" --)
    [ "$offered" = "$options" ] ||
        fail "completion offers '$(tr '\n' ' ' <<<"$offered")' for $sub, --help lists '$(tr '\n' ' ' <<<"$options")'"
done
# Template names come from the installed program itself.
templates=$("$cli" templates --json | sed -n 's/.*"name":"\([^"]*\)".*/\1/p' | sort)
[ -n "$templates" ] || fail "kestor-cli templates --json lists no template"
[ "$(complete_words kestor-cli generate --template '')" = "$templates" ] ||
    fail "completion offers '$(complete_words kestor-cli generate --template '' | tr '\n' ' ')' as templates"

# --- the installed kestor-cli at work ----------------------------------------
"$cli" templates >"$scratch/templates.out" 2>"$scratch/templates.err" ||
    fail "kestor-cli templates failed: $(cat "$scratch/templates.err")"
for name in $templates; do
    grep -q "^$name\b" "$scratch/templates.out" || fail "kestor-cli templates does not list $name"
done

mkdir -p "$scratch/photos"
for photo in Canon_40D.jpg Nikon_D70.jpg Pentax_K10D.jpg; do
    [ -f "$photos/$photo" ] && cp "$photos/$photo" "$scratch/photos/"
done
if ! ls "$scratch"/photos/*.jpg >/dev/null 2>&1; then
    # Without the corpus, three photos of our own.
    for colour in red green blue; do
        convert -size 640x480 "xc:$colour" "$scratch/photos/$colour.jpg" ||
            fail "could not make a photo with ImageMagick"
    done
fi
"$cli" generate --source "$scratch/photos" --template modern --title "Installed" \
    --out "$scratch/album" --no-history >"$scratch/generate.out" 2>"$scratch/generate.err" ||
    fail "kestor-cli generate failed: $(cat "$scratch/generate.err")"
[ "$(cat "$scratch/generate.out")" = "$scratch/album/index.htm" ] ||
    fail "kestor-cli generate printed '$(cat "$scratch/generate.out")'"
[ -f "$scratch/album/index.htm" ] || fail "the album has no index.htm"
grep -q "Installed" "$scratch/album/index.htm" || fail "the album's index page lacks its title"
# The template's own resources came from the installed data.
cmp -s "$scratch/album/res/keys.js" "$prefix/share/kestor/template/modern/res/keys.js" ||
    fail "the album lacks the installed template's res/keys.js"
# Every photo got its page, main image and thumbnail.
for photo in "$scratch"/photos/*.jpg; do
    stem=$(basename "$photo" .jpg)
    for made in "main/$stem.htm" "main/$stem.jpg" "thumb/$stem.jpg"; do
        [ -s "$scratch/album/$made" ] || fail "the album lacks $made"
    done
done

# --- moved elsewhere, as /usr, /usr/local or /opt would hold it ---------------
moved=$scratch/opt/kestor
mkdir -p "$(dirname "$moved")"
mv "$prefix" "$moved"
[ "$("$moved/bin/kestor-cli" templates --json | sed -n 's/.*"name":"\([^"]*\)".*/\1/p' | sort)" = "$templates" ] ||
    fail "kestor-cli moved to $moved does not find its templates"
finds_private "$moved/bin/kestor-cli" libvellumix.so "$moved"

if [ "$gui" != ON ]; then
    rm -rf "$moved"  # a passed run leaves no second copy of the programs behind
    echo "PASS (desktop program not built)"
    exit 0
fi

# The installed Kestor: a fresh configuration opens the album wizard over the
# main window; the main window exists all the same. Its icon is read from
# the installed data folder, so an icon on the window means the data was found.
require_tools Xvfb xdotool xprop
start_xvfb 1024x768
start_kestor "$moved/bin/Kestor" "$HOME" "$scratch/kestor-config"
wait_for "the installed Kestor's main window" has_window "$title"
window=$(titled_windows "$title" | head -n1)
wm_class=$(timeout 20 xprop -id "$window" WM_CLASS)
grep -q '"Kestor"$' <<<"$wm_class" ||
    fail "the window's class is $wm_class; the desktop entry's StartupWMClass says Kestor"
grep -qx 'StartupWMClass=Kestor' "$moved/share/applications/$app_id.desktop" ||
    fail "the desktop entry's StartupWMClass is not Kestor"
# Qt may set the icon just after the window appears. (The whole of xprop's
# answer is read: a reader that stops early would make it fail on a broken pipe.)
has_icon() { grep -q 'Icon (' <<<"$(timeout 20 xprop -id "$window" -notype _NET_WM_ICON 2>/dev/null)"; }
wait_for "the main window's icon (read from the installed data folder)" has_icon
check_quiet_stderr
stop_pid "$kestor_pid"
kestor_pid=""
rm -rf "$moved"  # a passed run leaves no second copy of the programs behind
echo PASS
