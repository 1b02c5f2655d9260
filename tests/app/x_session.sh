# What the tests of the built program share: the X server of their own, the
# user's home and data folder, the program's windows found by their titles
# and driven with xdotool, and waits that poll with a time-out. Sourced by
# the test scripts, which set `work` (their temporary folder, where the
# program's output goes to program.log), `limit` (the seconds each wait
# allows) and `program_pid` (the program running).

# Ends the test with the reason and the program's output.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- the program's output:" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

# Runs the command until it succeeds, every twentieth of a second, for at
# most `limit` seconds (or the first argument, when it is a number).
await() {
    local seconds=$limit
    if [[ $1 =~ ^[0-9]+$ ]]; then
        seconds=$1
        shift
    fi
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.05
    done
}

# An X server on a free display of its own choosing (its process in
# xvfb_pid), and a user with a home, settings and a data folder in `work`.
start_session() {
    # -noreset: the server does not reset as its last client goes (the
    # program's end, between runs), during which a program starting next
    # could not connect to it.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display_known() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
    await display_known || fail "Xvfb gave no display: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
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
}

# Gives a window the keyboard's focus (nothing once it is gone).
focus() { timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null; }

# The id of the first visible window whose title matches; nothing when there is none.
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window "$1")" ]; }
main_window() { window '^RCX programming - '; }

# The main window's toolbar: its buttons side by side, in the order
# EXIT HELP RCX DEFVAR TOOLBAR PROJEXP MAP WINLIST OPEN SAVE NEWSUB NEWTASK
# DOWNLOAD COMPILE PREVIEW JOY JOY_PLAY (the last two in a Joystick &
# Keyboard project only).
declare -A button=([EXIT]=0 [HELP]=1 [OPEN]=8 [SAVE]=9 [DOWNLOAD]=12 [JOY_PLAY]=16)
# Puts the pointer on a point of the main window (x y from its top left).
point() {
    local main X Y WIDTH HEIGHT SCREEN WINDOW
    main=$(main_window) || true
    [ -n "$main" ] || fail "no main window to point at"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + $1)) $((Y + $2))
}
click() {
    point $((23 + 41 * ${button[$1]})) 22
    xdotool click 1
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
    # run as it shows its windows and drops what the user does meanwhile:
    # the next click waits for its end.
    await settled || fail "the program did not settle after opening $name"
    focus "$(window "^RCX programming - $name\$")"
}

# Answers the next message box of the program (its title is the program's
# own, "Quillomat") with the key (Return, Escape ...), and waits for it to go.
answer_box() {
    local key=$1 what=$2 box
    await has_window '^Quillomat$' || fail "no message box came: $what"
    box=$(window '^Quillomat$')
    gone() { ! xdotool search --onlyvisible --name '^Quillomat$' 2>/dev/null | grep -qx "$box"; }
    # A key that reached the box before it had the focus is pressed again.
    answered() {
        if focus "$box"; then
            xdotool key "$key"
        fi
        await 5 gone
    }
    await answered || fail "the message box did not go: $what"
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
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
sdl_loaded() { grep -q libSDL2 "/proc/$program_pid/maps" 2>/dev/null; }

# Waits for the program's end and checks how it ended: status 0, no lock left
# in the folders named in `lock_folders`, and nothing of a sanitizer or the
# allocator in what it printed.
check_end() {
    local how=$1 status folder
    await ended || fail "$how: the program did not end"
    wait "$program_pid"
    status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "$how: the program ended with status $status"
    for folder in "${lock_folders[@]}"; do
        [ -e "$(lock_of "$folder")" ] && fail "$how: the lock file $(lock_of "$folder") was left"
    done
    if grep -Eiq 'AddressSanitizer|LeakSanitizer|runtime error|double free|corrupted|malloc|free\(\)|Aborted' \
        "$work/program.log"; then
        fail "$how: a report at the end"
    fi
    echo "ok: $how"
}
