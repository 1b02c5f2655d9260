#!/usr/bin/env bash
# The built program run as a user runs it, on an X server of its own, with
# real keys and clicks (xdotool), from its start to its end:
#
#   1. a Joystick & Keyboard project opened, a command pasted, saved, run on
#      the PC and stopped; then an RCX project opened, compiled and
#      downloaded to the virtual brick; Exit;
#   2. the Joystick & Keyboard project opened and run, the program ended by
#      SIGTERM during the run.
#
# Each run must end with status 0, leave no lock file, and print no report of
# the allocator or a sanitizer. Every wait polls for a window, a file or the
# process with a generous time-out: nothing depends on the machine's speed.
#
# Usage: start_to_exit.sh PROGRAM FIXTURES
#   PROGRAM   the built program
#   FIXTURES  a data folder to start from (its Projects are copied)
set -u

program=$1
fixtures=$2
# A loaded machine, or the sanitizer build, is slow: each wait allows this long.
limit=${QM_RUN_TIME_OUT:-90}

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "Skipped: $tool is not installed (scripts/install-deps.sh)"
        exit 0
    fi
done
if [ ! -x "$program" ]; then
    echo "Skipped: the program $program is not built"
    exit 0
fi

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillomat-start-to-exit.XXXXXX")
xvfb_pid=
program_pid=

cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# ---- the X server and the user

start_session
mkdir -p "$QUILLOMAT_DATA"
cp -r "$fixtures/Projects" "$QUILLOMAT_DATA/"
rover="$QUILLOMAT_DATA/Projects/Rover.dir"
pilot="$QUILLOMAT_DATA/Projects/Pilot.dir"
lock_folders=("$rover" "$pilot")

changed() { ! cmp -s "$1" "$2"; }

start_program() {
    : >"$work/program.log"
    "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
}

# ---- 1. edit, save, run, download, Exit

start_program
choose_project joystick Pilot
[ -e "$(lock_of "$pilot")" ] || fail "the open project holds no lock"
# The first task's window has the focus, its cursor on the first command:
# copied, pasted two rows down, saved. A key lost to a window still coming
# up is typed again.
cp "$pilot/Steer.tas" "$work/Steer.before"
saved() { changed "$pilot/Steer.tas" "$work/Steer.before"; }
for try in 1 2 3; do
    xdotool key ctrl+c Down Down ctrl+v
    click SAVE
    await 10 saved && break
done
saved || fail "the edit was not saved"
grep -c '"M_ON"' "$pilot/Steer.tas" | grep -qx '[2-9]' || fail "the saved task holds no pasted command"

# The run looks for the brick first: the port search ends on the virtual
# brick and says so. The run reads the joystick through SDL, loaded once the
# run's first pass asks.
click JOY_PLAY
answer_box Return "the port search's virtual brick"
await sdl_loaded || fail "the Joystick & Keyboard run did not start"
# Stopped by its key; OPEN works again once the run has ended.
click JOY_PLAY
open_dialog_shows() {
    click OPEN
    await 3 has_window '^Quillo Mat: Open$'
}
await open_dialog_shows || fail "the open/new dialog did not show after the run"
choose_project rcx Rover
[ -e "$(lock_of "$pilot")" ] && fail "the project before kept its lock"

click DOWNLOAD
# The download asks that the brick be on, then goes down to it. A click made
# while it goes on is dropped: Exit is clicked until the download has ended
# and the click ends the program.
answer_box Return "the download's question"
exit_taken() {
    ended && return 0
    [ -n "$(main_window)" ] && click EXIT
    await 2 ended
}
await exit_taken || fail "Exit did not end the program after the download"
check_end "Exit after an edit, a save, a run and a download"

# ---- 2. SIGTERM during a Joystick & Keyboard run

start_program
choose_project joystick Pilot
click JOY_PLAY
answer_box Return "the port search's virtual brick"
await sdl_loaded || fail "the Joystick & Keyboard run did not start"
kill -TERM "$program_pid"
check_end "SIGTERM during a Joystick & Keyboard run"
