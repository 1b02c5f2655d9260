#!/usr/bin/env bash
# The built program started where it has no graphical display to show its
# windows on: it says so in words and ends with status 1 (not an abort), both
# where the environment names no display at all and where the display it
# names does not answer.
#
# Usage: without_display.sh PROGRAM
set -u

program=$1
if [ ! -x "$program" ]; then
    echo "Skipped: the program $program is not built"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quillomat-without-display.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data"

# A display number that no X server serves here.
unserved=
for n in $(seq 4711 4799); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        unserved=":$n"
        break
    fi
done

failures=0
# check NAME [VAR=VALUE...]: runs the program with the display variables unset
# and the given ones set; it must end with status 1 and say why.
check() {
    local name=$1
    shift
    local out status
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
              HOME="$work" XDG_CONFIG_HOME="$work/config" QUILLOMAT_DATA="$work/data" "$@" \
              timeout 120 "$program" 2>&1 </dev/null)
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "FAIL ($name): status $status, expected 1"
        failures=$((failures + 1))
    fi
    if ! grep -q "needs a graphical display" <<<"$out"; then
        echo "FAIL ($name): no word of the display missing in:"
        echo "$out"
        failures=$((failures + 1))
    fi
    echo "--- $name: status $status"
    echo "$out"
}

check "no display named"
if [ -n "$unserved" ]; then
    check "a display nobody serves ($unserved)" DISPLAY="$unserved"
fi

[ "$failures" -eq 0 ]
