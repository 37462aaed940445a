#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine: CTest's emulator for that build.
#   tools/windows/wine-run.sh ENV_FILE PROGRAM [ARG...]
# ENV_FILE (written by the build's configure) names the wine prefix and the folders of the DLLs.
set -euo pipefail
# shellcheck disable=SC1090
. "$1"
shift
# Wine hands the program no variable named QT_*, but WINEQT_X arrives as QT_X: so what a test
# sets (QT_QPA_PLATFORM=offscreen) reaches it.
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
# Without a console Qt writes its messages (and Qt Test its results) to the debugger only.
export WINEQT_FORCE_STDERR_LOGGING=1
# One wine server for all the tests; started here if whoever runs ctest has not started one.
# Its helpers must not hold this program's output open, or CTest waits for them.
if "$MW_WINESERVER" -p </dev/null >/dev/null 2>&1; then
  "$MW_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
exec "$MW_WINE" "$@"
