#!/usr/bin/env bash
# Takes the pictures of the Windows program for the documentation: the Windows build's
# meshwright-screenshot.exe runs under wine on a virtual X server, in a wine desktop of its own,
# so that wine draws the windows' frames as Windows does, and the Qt windows platform plugin
# draws the controls in its Windows style. Writes docs/screenshot-windows-main.png,
# docs/screenshot-windows-texture.png, docs/screenshot-windows-objects.png and the German ones.
# Needs the Windows build (tools/dev.sh test-windows);
# installs the Debian packages it needs when they are missing.
#   tools/windows/screenshots.sh
set -euo pipefail
# shellcheck source=tools/windows/common.sh
. "$(dirname "$0")/common.sh"

here=$win_root
build=$here/build-windows
docs=$here/docs
# fonts-wine: Tahoma and Marlett, the fonts of Windows' controls and title bars; Liberation Sans
# stands in for Arial, which some of the program's labels ask for.
install_missing xvfb fonts-wine fonts-liberation2
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "No Windows build in $build: run tools/dev.sh test-windows first" >&2
  exit 1
fi
cmake --build "$build" --parallel "$(nproc)" --target meshwright-screenshot
# shellcheck disable=SC1091
. "$build/wine-env.sh"

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  WINEPREFIX="$work/prefix" "$MW_WINESERVER" -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1280x800x24 -dpi 96 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }

# A copy of the test prefix that draws on the X server (the tests' own uses wine's null
# driver), with wine's fonts where Windows keeps its own.
# Without the temporary files of tests that run meanwhile, which come and go.
mkdir "$work/prefix"
tar -C "$WINEPREFIX" --exclude='./drive_c/users/*/Temp/*' --ignore-failed-read --warning=none -cf - . |
  tar -C "$work/prefix" -xf - || true
[ -f "$work/prefix/system.reg" ] || { echo "the wine prefix could not be copied" >&2; exit 1; }
export WINEPREFIX=$work/prefix DISPLAY=":$display" WINEQT_FORCE_STDERR_LOGGING=1
"$MW_WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
"$MW_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null 2>&1
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
"$MW_WINESERVER" -k 2>/dev/null || true

# The object where a Windows user would keep it.
mkdir -p "$WINEPREFIX/drive_c/Objects" "$docs"
cp "$here/tools/screenshot/crate.slt" "$WINEPREFIX/drive_c/Objects/crate.slt"
winpath() { echo "Z:${1//\//\\}"; }
shot() {
  "$MW_WINE" explorer /desktop=Meshwright,1280x800 "$(winpath "$build/tools/meshwright-screenshot.exe")" "$@" \
    </dev/null 2> >(grep -v -e DpiAwareness -e NonClientDpiScaling >&2)
}
shot "$(winpath "$docs/screenshot-windows-main.png")" 'C:\Objects\crate.slt'
shot "$(winpath "$docs/screenshot-windows-texture.png")" 'C:\Objects\crate.slt' --window texture \
  --write-texture 'C:\Objects\crate.tga'
# The Objects window on a small mod, every row built.
shot "$(winpath "$docs/screenshot-windows-objects.png")" 'C:\Objects\crate.slt' --window objects \
  --write-objects 'C:\Mod' --build
# In German: the main window, Advanced Settings, and a message with the file and the reason below its text.
shot "$(winpath "$docs/screenshot-windows-main-de.png")" 'C:\Objects\crate.slt' --language de
shot "$(winpath "$docs/screenshot-windows-advanced-de.png")" 'C:\Objects\crate.slt' --language de --window advanced
shot "$(winpath "$docs/screenshot-windows-message-de.png")" 'C:\Objects\crate.slt' --language de --window message
ls -l "$docs"/screenshot-windows-*.png
