#!/usr/bin/env bash
# The built program while it is busy, run as a user runs it on an X server of
# its own (xdotool), with a slow brick behind a pseudo-terminal tower (each
# module's begin and each block answered late):
#
#   1. clicks and keys during a download (a grid's cell and Delete, a
#      double-click on a command, SAVE, OPEN, EXIT) are dropped: no project
#      file changes, no frame or box opens, and Exit afterwards asks nothing;
#   2. the window manager's close of the main window (its close box, Alt+F4)
#      during a download ends the program within a second, no lock left;
#   3. SIGTERM during a download: the same;
#   4. SIGTERM while the brick has stopped answering in the middle of a
#      download: the same;
#   5. with the brick switched off, Cancel at "No response from the RCX!"
#      stops the download: no block goes, and the program goes on;
#   6. during a Joystick & Keyboard run a menu opens and the run key stops it.
#
# Each run must end with status 0 and leave no lock file. Every wait polls
# with a generous time-out; only the end after a close or a signal is timed.
#
# Usage: busy_program.sh PROGRAM SLOW_BRICK CLOSE_WINDOW FIXTURES...
#   PROGRAM       the built program
#   SLOW_BRICK    the slow brick (tests/driver/SlowBrick.cpp)
#   CLOSE_WINDOW  the window manager's close (tests/driver/CloseWindow.cpp)
#   FIXTURES      folders whose Projects are copied for each run
set -u

program=$1
slow_brick=$2
close_window=$3
shift 3
fixtures=("$@")
limit=${QM_RUN_TIME_OUT:-90}
# How long an end asked for during a download may take, in milliseconds.
end_limit_ms=${QM_END_TIME_LIMIT_MS:-1000}

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "Skipped: $tool is not installed (scripts/install-deps.sh)"
        exit 0
    fi
done
for built in "$program" "$slow_brick" "$close_window"; do
    if [ ! -x "$built" ]; then
        echo "Skipped: $built is not built"
        exit 0
    fi
done

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillomat-busy.XXXXXX")
xvfb_pid=
program_pid=
brick_pid=

stop_brick() {
    if [ -n "$brick_pid" ]; then
        exec 7>&-
        kill "$brick_pid" 2>/dev/null
        wait "$brick_pid" 2>/dev/null
        brick_pid=
    fi
}

cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid" 2>/dev/null
    fi
    stop_brick
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

start_session

# ---- the brick: the tower on port 1 is the slow brick's pseudo-terminal

# Starts the slow brick (its arguments are the brick's) and points port 1 at it.
start_brick() {
    : >"$work/brick.out"
    mkfifo "$work/brick.in" 2>/dev/null
    "$slow_brick" "$@" <"$work/brick.in" >"$work/brick.out" 2>&1 &
    brick_pid=$!
    exec 7>"$work/brick.in"
    device_known() { [ -s "$work/brick.out" ]; }
    await device_known || fail "the slow brick gave no device"
    mkdir -p "$HOME/.config/Quillomat"
    printf '[com]\ncomport=1\ndevice1=%s\n' "$(head -n1 "$work/brick.out")" >"$HOME/.config/Quillomat/Quillomat.conf"
}
# The blocks the brick has been sent so far, and the sounds it played (none
# before the brick's first count).
count() { tail -n1 "$work/brick.out" | awk -v n="$1" '$1 ~ /^[0-9]+$/ { print $n; next } { print 0 }'; }
blocks() { count 1; }
sounds() { count 2; }
downloading() { [ "$(blocks)" -gt 0 ] 2>/dev/null; }
# A download that went through ends with the closing sound.
downloaded() { [ "$(sounds)" -gt 0 ] 2>/dev/null; }

# ---- the program's windows

# Every visible window of the program, by id and name, in order.
windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$program_pid" '' 2>/dev/null | sort); do
        echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

fleet="$QUILLOMAT_DATA/Projects/Fleet.dir"
pilot="$QUILLOMAT_DATA/Projects/Pilot.dir"
lock_folders=("$fleet" "$pilot")

start_program() {
    rm -rf "$QUILLOMAT_DATA"
    mkdir -p "$QUILLOMAT_DATA/Projects"
    local folder
    for folder in "${fixtures[@]}"; do
        cp -r "$folder/Projects/." "$QUILLOMAT_DATA/Projects/"
    done
    : >"$work/program.log"
    "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
}

# Asks for the end (the command), then times the end of the process.
timed_end() {
    local how=$1 start elapsed
    shift
    start=$(date +%s%N)
    "$@"
    await ended || fail "$how: the program did not end"
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [ "$elapsed" -le "$end_limit_ms" ] || fail "$how: the program took ${elapsed} ms to end"
    check_end "$how (${elapsed} ms)"
}

# Opens Fleet (9 tasks) and starts its download; returns once the blocks go
# at the brick's pace (the brick counts the blocks of every download it had).
# The tower's first tries of a block wait less than the brick takes to
# answer and are sent again (each counts) until the tower has learnt its
# pace; an end asked in the middle of one of these exchanges waits for it.
# The first exchange the brick answers late follows quick ones: the tower's
# four tries of it may all time out before it has learnt the brick's pace (on
# a loaded machine more so), and the download then fails at once with no
# block sent; the download is started again, at the pace learnt by then.
start_download() {
    start_program
    choose_project rcx Fleet
    local before try
    before=$(blocks)
    under_way() { [ "$(blocks)" -ge $((before + 6)) ] 2>/dev/null; }
    failed_at_once() { has_window '^Quillomat$' && [ "$(blocks)" -eq "$before" ] 2>/dev/null; }
    under_way_or_failed() { under_way || failed_at_once; }
    for try in 1 2 3; do
        click DOWNLOAD
        answer_box Return "the download's question"
        await under_way_or_failed || fail "the download did not get under way"
        under_way && return
        answer_box Return "the download's failure at its first exchange"
        await settled || fail "the program did not settle after the failed download"
    done
    fail "the download did not get under way in three tries"
}

# ---- 1. input during a download is dropped

start_brick 300
start_download
cp -r "$fleet" "$work/fleet.before"
before=$(windows)
# The first command's cell of the open task, Delete twice; a double-click on
# the second command (its frame); SAVE; OPEN; EXIT.
point 260 150
xdotool click 1 key Delete key Delete
point 260 210
xdotool click --repeat 2 1
click SAVE
click OPEN
click EXIT
downloaded && fail "the download had ended before the input was made"
[ "$(windows)" = "$before" ] || fail "a window came or went during the download: $(windows)"
# The download goes on to its end.
await downloaded || fail "the download did not end"
await settled || fail "the program did not settle after the download"
[ "$(windows)" = "$before" ] || fail "a window came or went after the download: $(windows)"
diff -r "$work/fleet.before" "$fleet" --exclude=.quillomat.lock >/dev/null || fail "a project file changed"
rm -rf "$work/fleet.before"
# Nothing changed: Exit asks nothing.
click EXIT
check_end "input during a download is dropped"

# ---- 2. the window manager's close during a download

start_download
timed_end "the window manager's close during a download" "$close_window" "$(main_window)"

# ---- 3. SIGTERM during a download

start_download
timed_end "SIGTERM during a download" kill -TERM "$program_pid"
stop_brick
start_brick 300

# ---- 4. SIGTERM while the brick has stopped answering in the middle of a
# download: the tower's wait for its answer gives up for the signal

start_download
kill -USR1 "$brick_pid"
timed_end "SIGTERM while the brick does not answer" kill -TERM "$program_pid"
stop_brick

# ---- 5. Cancel at "No response from the RCX!"

start_brick 300 silent
start_program
choose_project rcx Fleet
click DOWNLOAD
answer_box Return "the download's question"
answer_box Escape "No response from the RCX!"
await settled || fail "the program did not settle after the Cancel"
[ "$(blocks)" = 0 ] || fail "blocks went to the brick after the Cancel"
[ "$(sounds)" = 0 ] || fail "the closing sound was asked after the Cancel"
click EXIT
check_end "Cancel at the download's Retry question"
stop_brick

# ---- 6. a Joystick & Keyboard run stays live

start_brick 0
start_program
choose_project joystick Pilot
click JOY_PLAY
await sdl_loaded || fail "the Joystick & Keyboard run did not start"
menus=$(windows | wc -l)
menu_up() { [ "$(windows | wc -l)" -gt "$menus" ]; }
click HELP
await 10 menu_up || fail "the Help menu did not open during the run"
xdotool key Escape
menu_gone() { [ "$(windows | wc -l)" -le "$menus" ]; }
await 10 menu_gone || fail "the Help menu did not close"
# The run key stops the run: OPEN works again once it has ended.
click JOY_PLAY
open_dialog_shows() {
    click OPEN
    await 3 has_window '^Quillo Mat: Open$'
}
await open_dialog_shows || fail "the open/new dialog did not show after the run"
xdotool key Escape
await settled
click EXIT
check_end "a Joystick & Keyboard run keeps its key and the menus live"
stop_brick
