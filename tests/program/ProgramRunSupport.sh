# shellcheck shell=bash disable=SC2034,SC2154
# (Variables go both ways: set here for the scripts that source this, and
# `scratch` set by them for these helpers.)
# Shared by the scripted runs in this folder: the desktop program driven from
# outside on a real X server (Xvfb), with keys typed by xdotool. Sourced, not
# run; the caller sets `scratch` (its own scratch folder) before calling
# anything here.
#
# There is no window manager, so every key goes to a window focused by hand
# first. Every wait polls for its condition with a bound; when one runs out,
# the run says what it waited for and leaves a screenshot of the screen in the
# scratch folder.

# Generous, for the sanitizer build on a busy machine; a healthy run takes seconds.
bound=${KESTOR_TEST_WAIT:-90}
title="Brackenly Web Album"

xvfb_pid=""
kestor_pid=""
display=""
# Other servers the run started (an FTP server...), stopped before the X server.
helper_pids=()

stop_pid() {  # pid: TERM, a short grace period, then KILL; only our own children
    local pid=$1 _
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

cleanup() {
    local pid
    stop_pid "$kestor_pid"
    for pid in "${helper_pids[@]}"; do
        stop_pid "$pid"
    done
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
# the run naming what it waited for.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + bound))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "waited ${bound} s for $what"
        sleep 0.2
    done
}

require_tools() {  # tool...
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh brings it)"
    done
}

kestor_running() {
    # A child that has exited but not been reaped is a zombie: gone for us.
    [ -n "$kestor_pid" ] && [ -r "/proc/$kestor_pid/stat" ] || return 1
    local state
    state=$(sed 's/^.*) //' "/proc/$kestor_pid/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}
kestor_gone() { ! kestor_running; }

# The visible windows with this exact title, oldest first: for the program's
# own title, the main window comes first.
titled_windows() { timeout 20 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
window_count() { titled_windows "$1" | wc -l; }
has_window() { kestor_running || fail "Kestor ended early"; [ "$(window_count "$1")" -ge "${2:-1}" ]; }
lacks_window() { [ "$(window_count "$1")" -lt "${2:-1}" ]; }
# The newest visible window with this title.
newest_window() { titled_windows "$1" | tail -n1; }
# Gone: no visible window with this id any more.
window_closed() { ! timeout 20 xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$1"; }

# key <window id> <keys...>: focuses the window, then types the keys.
key() {
    local window=$1
    shift
    timeout 20 xdotool windowfocus --sync "$window" || fail "could not focus window $window"
    timeout 20 xdotool key "$@" || fail "could not type $* into window $window"
}

# type_text <window id> <text>: focuses the window, then types the text into
# whatever control holds the focus there.
type_text() {
    local window=$1 text=$2
    timeout 20 xdotool windowfocus --sync "$window" || fail "could not focus window $window"
    timeout 60 xdotool type --delay 15 -- "$text" || fail "could not type \"$text\" into window $window"
}

# window_shot <window id or root> <file>: a picture of one window, or of the screen.
window_shot() {
    timeout 20 import -display "$display" -window "$1" "$2" 2>/dev/null ||
        fail "could not take a screenshot of window $1"
}

# Xvfb picks a free display number itself and writes it to the descriptor
# once it accepts clients, so parallel runs never collide.
start_xvfb() {  # <width>x<height>
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for "Xvfb to report its display number" display_written
    display=":$(head -n1 "$scratch/display")"
    export DISPLAY=$display
}
display_written() {
    grep -q '^[0-9][0-9]*$' "$scratch/display" 2>/dev/null && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$scratch/xvfb.log")"
    return 1
}

# start_kestor <program> <home> <config folder>: the program with a fresh
# home and configuration; its output goes to kestor.out and kestor.err in the
# scratch folder. It finds its data beside its binary (../share/kestor), as
# installed.
start_kestor() {
    local program=$1 home=$2 config=$3
    mkdir -p "$scratch/xdg-config" "$scratch/xdg-cache" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    # In a sanitizer build, the leak checker lists the suppressions it used
    # (tests/lsan.supp, library caches) on stderr; that list is no report, and
    # stderr is checked at the end. Options given by the caller still win.
    env -u KESTOR_HOME -u QT_QPA_PLATFORM -u SESSION_MANAGER \
        LSAN_OPTIONS="print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        HOME="$home" KESTOR_CONFIG_DIR="$config" XDG_CONFIG_HOME="$scratch/xdg-config" \
        XDG_CACHE_HOME="$scratch/xdg-cache" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
        "$program" >"$scratch/kestor.out" 2>"$scratch/kestor.err" &
    kestor_pid=$!
}

# quit_kestor <main window id>: Ctrl+Q, then the exit status must be 0.
quit_kestor() {
    key "$1" ctrl+q
    wait_for "Kestor to exit after Ctrl+Q" kestor_gone
    local status
    wait "$kestor_pid"
    status=$?
    kestor_pid=""
    [ "$status" -eq 0 ] || fail "Kestor exited with status $status"
}

# Nothing alarming on stderr: no Qt warning, no sanitizer report. The only
# line tolerated is Qt's note about the runtime folder's permissions, which
# depends on the machine, not on us.
check_quiet_stderr() {
    local alarming
    alarming=$(grep -v -e '^QStandardPaths: .*XDG_RUNTIME_DIR' -e '^[[:space:]]*$' "$scratch/kestor.err")
    [ -z "$alarming" ] || fail "Kestor wrote to stderr:
$alarming"
}
