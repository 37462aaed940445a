#!/usr/bin/env bash
# Runs atspi_names.py against the real program: on an X server with a window manager
# (with-window-manager.sh), in a session bus of its own with the accessibility bus, with Qt's
# accessibility bridge switched on as a screen reader would. Exits 77 (skipped) where the
# accessibility packages are missing. CHECK is atspi_names.py unless given (atspi_objects.py).
#   atspi-names.sh PROGRAM FIXTURE.slt [CHECK]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1 fixture=$2 check=${3:-atspi_names.py}
python=/usr/bin/python3 # Debian's, which python3-pyatspi serves
if ! command -v dbus-run-session >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ] ||
  ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: needs dbus, at-spi2-core and python3-pyatspi"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixture" "$work/object.slt"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
exec "$here/with-window-manager.sh" 1280x1024 1 dbus-run-session -- "$python" "$here/$check" "$program" \
  "$work/object.slt"
