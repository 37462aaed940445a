#!/usr/bin/env bash
# Runs a GUI test on a virtual X server of the given size with the openbox window manager, the
# way a user's desktop frames the program's windows, at the given scale (QT_SCALE_FACTOR).
#   with-window-manager.sh WIDTHxHEIGHT SCALE PROGRAM [ARGUMENTS...]
# Exits 77 (skipped) where Xvfb or openbox is missing.
set -euo pipefail
# shellcheck source=tests/gui/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
size=$1 scale=$2
shift 2
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid= wm_pid=
trap 'stop_xvfb "$work" "$wm_pid"' EXIT

start_xvfb "$size" "$work"

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_SCREEN_SCALE_FACTORS WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The server takes connections once it answers; then the window manager is up once it has said so
# on the root window. On a busy machine either may take a while, and openbox is started again if it
# gave up on the display.
for _ in $(seq 200); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in 1 2 3; do
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do
    wm_up && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  wm_up && break
done
wm_up || { cat "$work/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }

if [ "$scale" != 1 ]; then export QT_SCALE_FACTOR=$scale; else unset QT_SCALE_FACTOR; fi
"$@"
