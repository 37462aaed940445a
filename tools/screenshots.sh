#!/usr/bin/env bash
# Takes the pictures of the windows for the documentation: builds what is missing, starts a
# virtual X server at 96 dpi with the openbox window manager, opens a small object in the real
# program (and a small mod in the Objects window) and writes docs/screenshot-*.png. Installs the Debian packages it needs when they are
# missing. Nothing of the user's settings is read or changed.
#   tools/screenshots.sh
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${MESHWRIGHT_BUILD_DIR:-$here/build}
docs=$here/docs
fixture=$here/tools/screenshot/crate.slt
# shellcheck source=tools/packages.sh
. "$here/tools/packages.sh"
# shellcheck source=tests/gui/xvfb.sh
. "$here/tests/gui/xvfb.sh"

install_missing "${packages[@]}" xvfb openbox
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --parallel "$(nproc)" --target meshwright meshwright-screenshot
shot=$build/tools/meshwright-screenshot

# A fixed place when free, so the pictures show the same path from run to run.
work=/tmp/meshwright-screenshots
mkdir "$work" 2>/dev/null || work=$(mktemp -d)
xvfb_pid=
wm_pid=
trap 'stop_xvfb "$work" "$wm_pid"' EXIT

start_xvfb 1280x800 "$work"

# A home of its own: the window manager's default look, no settings of the user's.
export DISPLAY=":$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1 # the program waits for its frame as well

mkdir -p "$docs" "$build/screenshots" "$work/Objects"
cp "$fixture" "$work/Objects/crate.slt"
# The main window with the object loaded; the whole screen beside it in the build folder, to
# check that the window is centred with its frame.
"$shot" "$docs/screenshot-main.png" "$work/Objects/crate.slt" --desktop "$build/screenshots/desktop-main.png"

# The texture view over the same object, with its colour key on: key texels transparent over the
# checkerboard, the smoothed fringe highlighted.
"$shot" "$docs/screenshot-texture.png" "$work/Objects/crate.slt" --window texture \
  --write-texture "$work/Objects/crate.tga"

# In German: the main window and Advanced Settings.
"$shot" "$docs/screenshot-main-de.png" "$work/Objects/crate.slt" --language de
"$shot" "$docs/screenshot-advanced-de.png" "$work/Objects/crate.slt" --language de --window advanced
# The Objects window on a small mod written for it, every row built: LOD 1 files paired by their
# names, thumbnails keyed, findings in words, a row the checks refuse, and the summary.
"$shot" "$docs/screenshot-objects.png" "$work/Objects/crate.slt" --window objects --write-objects "$work/Mod" --build
# A message with the file and the reason below its text, in English and in German.
"$shot" "$docs/screenshot-message.png" "$work/Objects/crate.slt" --window message
"$shot" "$docs/screenshot-message-de.png" "$work/Objects/crate.slt" --language de --window message
