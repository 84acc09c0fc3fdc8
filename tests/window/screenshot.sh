#!/usr/bin/env bash
# Starts the window program under Xvfb, takes a PNG of the whole screen and stops it again.
#   tests/window/screenshot.sh [OUT.png] [PROGRAM] [ARGUMENTS...]
# OUT.png defaults to zembro-window.png, PROGRAM to build/zembro. The program's folder is a
# temporary one (ZEMBRO_HOME), so no settings file of the checkout is read or written.
# ZEMBRO_SCREENSHOT_SIZE sets the screen (800x600); ZEMBRO_SCREENSHOT_XDOTOOL holds xdotool
# commands separated by ";" that run one a second before the picture is taken, e.g.
#   "mousemove 296 298 click 1;key ctrl+l" (with no window manager the keys go to the window
#   under the pointer).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-zembro-window.png}"
program="${2:-$root/build/zembro}"
shift $(( $# > 2 ? 2 : $# ))
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 "${ZEMBRO_SCREENSHOT_SIZE:-800x600}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$home"' EXIT
sleep 1

DISPLAY="$display" QT_QPA_PLATFORM=xcb ZEMBRO_HOME="$home" "$program" "$@" &
program_pid=$!
sleep "${ZEMBRO_SCREENSHOT_DELAY:-3}"
IFS=';' read -r -a actions <<<"${ZEMBRO_SCREENSHOT_XDOTOOL:-}"
for action in "${actions[@]}"; do
    # shellcheck disable=SC2086 # each action is an xdotool command line
    DISPLAY="$display" xdotool $action
    sleep 1
done
DISPLAY="$display" import -window root "$out"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
echo "$out"
