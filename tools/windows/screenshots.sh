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
# shellcheck source=tests/gui/xvfb.sh
. "$win_root/tests/gui/xvfb.sh"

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

work=$(mktemp -d)
xvfb_pid=
trap 'stop_wine_xvfb "$work"' EXIT

start_xvfb 1280x800 "$work"

# A copy of the test prefix that draws on the X server (the tests' own uses wine's null
# driver), with wine's fonts where Windows keeps its own.
copy_wine_prefix "$work"
wine_on_xvfb "$work"
"$MW_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null 2>&1
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
"$MW_WINESERVER" -k 2>/dev/null || true

# The object where a Windows user would keep it.
mkdir -p "$WINEPREFIX/drive_c/Objects" "$docs"
cp "$here/tools/screenshot/crate.slt" "$WINEPREFIX/drive_c/Objects/crate.slt"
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
