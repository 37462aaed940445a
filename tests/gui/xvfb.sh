# shellcheck shell=bash
# Sourced by the scripts that run a program on a virtual X server: the tests, and the pictures
# of the windows (tools/screenshots.sh, tools/windows/screenshots.sh).
# start_xvfb WIDTHxHEIGHT FOLDER: starts Xvfb at that size on a display number nobody uses, which
# the server picks itself and says (tests run side by side); sets xvfb_pid and display, its log
# in FOLDER. Ends the script when the server does not start.
start_xvfb() {
  : >"$2/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -dpi 96 -nolisten tcp 3>"$2/display" >"$2/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display=
  for _ in $(seq 200); do
    display=$(tr -dc '0-9' <"$2/display")
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$display" ] || { cat "$2/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
}

# stop_xvfb FOLDER [PID...]: for the trap on EXIT: ends the given processes (a window manager)
# and then the server start_xvfb started, waits for them and removes FOLDER.
stop_xvfb() {
  local folder=$1 pid
  shift
  for pid in "$@" "${xvfb_pid:-}"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  wait 2>/dev/null || true
  rm -rf "$folder"
}

# A wine desktop on the server, for the Windows programs, with a copy of the test prefix in
# FOLDER/prefix (the tests' own prefix draws nothing: it has wine's null driver).
# copy_wine_prefix FOLDER: makes the copy, without the temporary files of the tests that run
# meanwhile, which come and go. Ends the script when it cannot be made.
copy_wine_prefix() {
  mkdir "$1/prefix"
  tar -C "$WINEPREFIX" --exclude='./drive_c/users/*/Temp/*' --ignore-failed-read --warning=none -cf - . |
    tar -C "$1/prefix" -xf - || true
  [ -f "$1/prefix/system.reg" ] || { echo "the wine prefix could not be copied" >&2; exit 1; }
}
# wine_on_xvfb FOLDER: the copy is the prefix from now on, and draws on the server.
wine_on_xvfb() {
  export WINEPREFIX=$1/prefix DISPLAY=":$display" WINEQT_FORCE_STDERR_LOGGING=1
  "$MW_WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
}
# stop_wine_xvfb FOLDER: for the trap on EXIT: ends the wine server of the copy, then as stop_xvfb.
stop_wine_xvfb() {
  WINEPREFIX="$1/prefix" "$MW_WINESERVER" -k 2>/dev/null || true
  stop_xvfb "$1"
}
# winpath PATH: the path as a Windows program under wine names it.
winpath() { echo "Z:${1//\//\\}"; }
