#!/usr/bin/env bash
# Runs a Windows GUI test under wine on a virtual X server, in a wine desktop of its own, where
# wine draws the windows' frames and title bars as Windows does (the tests' own prefix draws
# nothing: it has wine's null driver). The prefix is a copy, given wine's X11 driver.
#   on-wine-desktop.sh WIDTHxHEIGHT WINE_ENV PROGRAM.exe
# Exits 77 (skipped) where Xvfb is missing.
set -euo pipefail
# shellcheck source=tests/gui/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
size=$1 env=$2 program=$3
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
# shellcheck disable=SC1090
. "$env"

work=$(mktemp -d)
xvfb_pid=
trap 'stop_wine_xvfb "$work"' EXIT

start_xvfb "$size" "$work"

copy_wine_prefix "$work"
wine_on_xvfb "$work"
# The desktop ends when its program does; the program's results come through a file.
"$MW_WINE" explorer "/desktop=Tests,$size" "$(winpath "$program")" -o "$(winpath "$work/results.txt"),txt" \
  </dev/null >"$work/wine.log" 2>&1 || true
"$MW_WINESERVER" -w 2>/dev/null || true
if [ ! -s "$work/results.txt" ]; then
  cat "$work/wine.log" >&2
  echo "the test left no results" >&2
  exit 1
fi
cat "$work/results.txt"
grep -Eq '^Totals: [0-9]+ passed, 0 failed' "$work/results.txt"
