#!/usr/bin/env bash
# Installs the setup program silently under wine, runs the installed command-line program
# (--version and one build); then, with the installed desktop program running and again with a
# command-line one running, checks that the setup and the uninstaller, run silently, exit with
# status 2 and change nothing; stops the program, uninstalls, and checks that nothing the setup
# added is left: no file under the user's folders, no registry key under HKEY_CURRENT_USER\Software.
# Runs in a copy of the build's wine prefix, so the test prefix stays clean; "wineserver -w"
# waits for the uninstaller, which runs on from a copy of itself.
#   packaging/windows/test-setup.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: test-setup.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck disable=SC1091
. "$build/wine-env.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
setup=$build/meshwright-$version-setup.exe

work=$(mktemp -d)
running_pid=
stop_running() {
  if [ -n "$running_pid" ]; then
    kill "$running_pid" 2>/dev/null || true
    wait "$running_pid" 2>/dev/null || true
    running_pid=
  fi
}
trap 'stop_running; WINEPREFIX="$work/prefix" "$MW_WINESERVER" -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix
# Wine's own desktop integration would copy the Start menu entry into the home folder's menus
# and note that in HKEY_CURRENT_USER\Software\Wine, depending on which of wine's helpers run.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

wine() { "$MW_WINE" "$@"; }
# The path as Windows spells it: wine maps / to drive Z:.
winpath() { echo "Z:${1//\//\\}"; }
# A path inside the prefix's drive C: as Windows spells it.
winpath_c() {
  local inside=${1#"$WINEPREFIX/drive_c"}
  echo "C:${inside//\//\\}"
}
# What the setup could touch: the user's files and the user's part of the registry.
snapshot() {
  # The uninstaller runs from a copy in the temporary folder, which Windows removes later.
  (cd "$WINEPREFIX/drive_c/users" && find . \( -path './*/Temp' -o -path '*/AppData/Local/Temp' \) -prune -o -print | LC_ALL=C sort)
  wine reg export 'HKCU\Software' "$work/reg.txt" /y >/dev/null 2>&1
  # The export is UTF-16; wine itself keeps some volatile values there.
  iconv -f UTF-16 -t UTF-8 "$work/reg.txt" | tr -d '\r' | grep -v '^$'
}
failed=0
check() {
  if "$@"; then echo "ok: $*"; else echo "FAILED: $*" >&2; failed=1; fi
}

snapshot >"$work/before.txt"
wine "$setup" /S
"$MW_WINESERVER" -w
inst="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Meshwright"
check test -f "$inst/meshwright.exe"
check test -f "$inst/meshwright-cli.exe"
check test -f "$inst/uninstall.exe"
# The help page lies beside the program, where the program looks for it.
check test -f "$inst/Meshwright_Help.html"
check test -f "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Meshwright.lnk"
check [ "$(wine "$inst/meshwright-cli.exe" --version | tr -d '\r')" = "meshwright-cli $version" ]
# A build with paths as Windows spells them (drive Z:, backslashes) writes what the tests expect.
cp "$root/tests/data/crate_lod0.slt" "$work/crate.slt"
if wine "$inst/meshwright-cli.exe" build "$(winpath "$work/crate.slt")" --texture crate.tga \
  -o "$(winpath "$work/crate_final.slt")" &&
  cmp -s "$work/crate_final.slt" "$root/tests/cli/data/expected_single.slt"; then
  echo "ok: meshwright-cli build"
else
  echo "FAILED: meshwright-cli build" >&2
  failed=1
fi
check [ "$(wine reg query 'HKCU\Software\Classes\.slt' /ve | tr -d '\r' | awk '/REG_SZ/ { print $NF }')" = Meshwright.slt ]
# .slt files open in the installed program, shown with its icon.
regvalue() { wine reg query "$1" /ve | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'; }
check [ "$(regvalue 'HKCU\Software\Classes\Meshwright.slt\shell\open\command')" = \
  "\"$(winpath_c "$inst")\\meshwright.exe\" \"%1\"" ]
check [ "$(regvalue 'HKCU\Software\Classes\Meshwright.slt\DefaultIcon')" = "$(winpath_c "$inst")\\meshwright.ico,0" ]

# --- With Meshwright running ---------------------------------------------------------------
# The probe asks as the setup does (running.nsh): status 0 while a Meshwright program runs.
makensis -V2 -DOUTFILE="$work/probe.exe" "$here/running-probe.nsi" >/dev/null
probe() { wine "$work/probe.exe"; }
# shellcheck disable=SC2317  # called through check
nothing_running() {
  local status=0
  probe || status=$?
  [ "$status" = 1 ]
}
# start_running PROGRAM [ARG...]: starts it in the background and waits until it holds its mark.
start_running() {
  # Not through the function wine: $! must be the program's own process, which stop_running ends.
  "$MW_WINE" "$@" >"$work/running.log" 2>&1 &
  running_pid=$!
  wait_until_running "$1"
}
wait_until_running() {
  local deadline=$((SECONDS + 60))
  until probe; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$running_pid" 2>/dev/null; then
      echo "FAILED: $1 never showed as running:" >&2
      cat "$work/running.log" >&2
      exit 1
    fi
    sleep 0.2
  done
}
# What the setup and the uninstaller could change: a file they replace gets a new change time even
# when its bytes and its dates are the same. The program's own key is left out: the running
# program makes it at a moment of its own.
installed_state() {
  snapshot | awk '/^\[/ { own = index($0, "[HKEY_CURRENT_USER\\Software\\Meshwright]") == 1 ||
                                 index($0, "[HKEY_CURRENT_USER\\Software\\Meshwright\\") == 1 }
                  !own'
  (cd "$inst" && find . -printf '%p %s %C@\n' | LC_ALL=C sort)
}
# refused WHAT COMMAND...: run while a program runs, COMMAND exits with status 2, changing nothing.
refused() {
  local what=$1 status=0
  shift
  installed_state >"$work/state-before.txt"
  "$@" || status=$?
  installed_state >"$work/state-after.txt"
  if [ "$status" = 2 ] && diff -u "$work/state-before.txt" "$work/state-after.txt"; then
    echo "ok: $what: status 2, nothing changed"
  else
    echo "FAILED: $what: status $status (2 expected), changes above" >&2
    failed=1
  fi
}
# The uninstaller returns at once: it starts a copy of itself from the temporary folder, which
# does the work and whose status nobody sees (as NSIS documents; "_?=FOLDER" runs it in place and
# gives its status). "wineserver -w" would wait for the running program too, so the prefix's
# processes are watched for the copy (Au_.exe) instead.
wait_for_uninstaller_copy() {
  local deadline=$((SECONDS + 60)) pid busy
  while :; do
    busy=
    for pid in $(pgrep -u "$(id -u)" -f 'Au_\.exe' || true); do
      if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
        busy=1
      fi
    done
    [ -z "$busy" ] && return 0
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
inst_w=$(winpath_c "$inst")

# The setup writes no setting of the program's; the program's own key, which the uninstaller keeps
# for the user, is made by the program and removed before the last comparison.
settings_key='HKCU\Software\Meshwright'
# shellcheck disable=SC2317  # called through check
no_settings_key() { ! wine reg query "$settings_key" >/dev/null 2>&1; }
check no_settings_key
check nothing_running
# On the windows platform, as a user starts it; wine's null display driver shows nothing.
start_running "$inst/meshwright.exe"
refused "setup /S with meshwright.exe running" wine "$setup" /S
refused "uninstaller /S in place with meshwright.exe running" wine "$inst/uninstall.exe" /S "_?=$inst_w"
installed_state >"$work/state-before.txt"
wine "$inst/uninstall.exe" /S
if wait_for_uninstaller_copy && installed_state >"$work/state-after.txt" &&
  diff -u "$work/state-before.txt" "$work/state-after.txt"; then
  echo "ok: uninstaller /S with meshwright.exe running: nothing changed"
else
  echo "FAILED: uninstaller /S with meshwright.exe running: changes above" >&2
  failed=1
fi
stop_running

# A command-line program holds the same files; this one reads its standard input, a pipe that
# stays open until the setup has run.
exec 3> >(exec "$MW_WINE" "$inst/meshwright-cli.exe" check - >"$work/running.log" 2>&1)
running_pid=$!
wait_until_running "$inst/meshwright-cli.exe"
refused "setup /S with meshwright-cli.exe running" wine "$setup" /S 3>&-
exec 3>&-
wait "$running_pid" || true
running_pid=
check nothing_running
# Reading its setting at start, through Qt, makes the program's (empty) key.
wine reg delete "$settings_key" /f >/dev/null 2>&1 || true

wine "$inst/uninstall.exe" /S
"$MW_WINESERVER" -w
snapshot >"$work/after.txt"
if diff -u "$work/before.txt" "$work/after.txt"; then
  echo "ok: the uninstaller left nothing of what the setup added"
else
  echo "FAILED: the uninstaller left the above behind" >&2
  failed=1
fi
exit $failed
