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

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- the program's output:" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

# Runs the command until it succeeds, every tenth of a second, for at most
# `limit` seconds (or the first argument, when it is a number).
await() {
    local seconds=$limit
    if [[ $1 =~ ^[0-9]+$ ]]; then
        seconds=$1
        shift
    fi
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# ---- the X server: a free display of its own choosing

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
await display_known || fail "Xvfb gave no display: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# ---- the user: a home, settings and a data folder of their own

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QUILLOMAT_DATA="$work/data" QT_QPA_PLATFORM=xcb
unset XDG_CONFIG_HOME XDG_DATA_HOME
# In the sanitizer build: the keyboard library of the X connection copies the
# keymap's names with strndup from replies that hold them without a closing
# zero, which strict string checks take for a read past the reply (it reads
# only the length it is given). The other checks stay as the suite sets them.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
mkdir -p "$QUILLOMAT_DATA"
cp -r "$fixtures/Projects" "$QUILLOMAT_DATA/"
rover="$QUILLOMAT_DATA/Projects/Rover.dir"
pilot="$QUILLOMAT_DATA/Projects/Pilot.dir"

# ---- the program's windows

# Gives a window the keyboard's focus (nothing once it is gone).
focus() { timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null; }

# The id of the first visible window whose title matches; nothing when there is none.
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window "$1")" ]; }

# The main window's toolbar: its buttons side by side, in the order
# EXIT HELP RCX DEFVAR TOOLBAR PROJEXP MAP WINLIST OPEN SAVE NEWSUB NEWTASK
# DOWNLOAD COMPILE PREVIEW JOY JOY_PLAY (the last two in a Joystick &
# Keyboard project only).
declare -A button=([EXIT]=0 [OPEN]=8 [SAVE]=9 [DOWNLOAD]=12 [JOY_PLAY]=16)
click() {
    local main X Y WIDTH HEIGHT SCREEN WINDOW
    main=$(window '^RCX programming - ') || true
    [ -n "$main" ] || fail "no main window to click $1 on"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + 23 + 41 * ${button[$1]})) $((Y + 22)) click 1
}

# Chooses a project in the open/new dialog: its "Existing project" page,
# the type's radio button, the first project listed, Ok.
choose_project() {
    local type=$1 name=$2 dialog X Y WIDTH HEIGHT SCREEN WINDOW
    await has_window '^Quillo Mat: Open$' || fail "the open/new dialog did not show"
    dialog=$(window '^Quillo Mat: Open$')
    focus "$dialog"
    xdotool key ctrl+Tab
    # The dialog keeps the type chosen last: it is chosen each time.
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    if [ "$type" = joystick ]; then
        xdotool mousemove $((X + 436)) $((Y + 46)) click 1
    else
        xdotool mousemove $((X + 436)) $((Y + 20)) click 1
    fi
    xdotool key Return
    await has_window "^RCX programming - $name\$" || fail "the project $name did not open"
    # The title changes part way through the opening, which lets the events
    # run as it shows its windows: the user's next click waits for its end.
    await settled || fail "the program did not settle after opening $name"
    focus "$(window "^RCX programming - $name\$")"
}

# Answers the next message box of the program (its title is the program's
# own, "Quillomat") as Return does, and waits for it to go.
answer_box() {
    local box
    await has_window '^Quillomat$' || fail "no message box came: $1"
    box=$(window '^Quillomat$')
    gone() { ! xdotool search --onlyvisible --name '^Quillomat$' 2>/dev/null | grep -qx "$box"; }
    # A key that reached the box before it had the focus is pressed again.
    answered() {
        if focus "$box"; then
            xdotool key Return
        fi
        await 5 gone
    }
    await answered || fail "the message box did not go: $1"
}

# True once the program's main thread has slept (waiting for events) through
# five looks in a row, a tenth of a second apart: it is done with what it was
# doing and waits for the user.
settled() {
    local calm=0 state
    while [ "$calm" -lt 5 ]; do
        state=$(awk '{ print $3 }' "/proc/$program_pid/task/$program_pid/stat" 2>/dev/null) || return 1
        [ "$state" = S ] || return 1
        calm=$((calm + 1))
        sleep 0.1
    done
}

lock_of() { echo "$1/.quillomat.lock"; }
sdl_loaded() { grep -q libSDL2 "/proc/$program_pid/maps" 2>/dev/null; }
changed() { ! cmp -s "$1" "$2"; }
ended() { ! kill -0 "$program_pid" 2>/dev/null; }

start_program() {
    : >"$work/program.log"
    "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
}

# Waits for the program's end and checks how it ended.
check_end() {
    local how=$1 status
    await ended || fail "$how: the program did not end"
    wait "$program_pid"
    status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "$how: the program ended with status $status"
    for folder in "$rover" "$pilot"; do
        [ -e "$(lock_of "$folder")" ] && fail "$how: the lock file $(lock_of "$folder") was left"
    done
    if grep -Eiq 'AddressSanitizer|LeakSanitizer|runtime error|double free|corrupted|malloc|free\(\)|Aborted' \
        "$work/program.log"; then
        fail "$how: a report at the end"
    fi
    echo "ok: $how"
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
answer_box "the port search's virtual brick"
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
answer_box "the download's question"
exit_taken() {
    ended && return 0
    [ -n "$(window '^RCX programming - ')" ] && click EXIT
    await 2 ended
}
await exit_taken || fail "Exit did not end the program after the download"
check_end "Exit after an edit, a save, a run and a download"

# ---- 2. SIGTERM during a Joystick & Keyboard run

start_program
choose_project joystick Pilot
click JOY_PLAY
answer_box "the port search's virtual brick"
await sdl_loaded || fail "the Joystick & Keyboard run did not start"
kill -TERM "$program_pid"
check_end "SIGTERM during a Joystick & Keyboard run"
