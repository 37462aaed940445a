#!/usr/bin/env bash
# Installs the setup program silently under wine, runs the installed command-line program
# (--version and one build), uninstalls, and checks that nothing the setup added is left:
# no file under the user's folders, no registry key under HKEY_CURRENT_USER\Software.
# Runs in a copy of the build's wine prefix, so the test prefix stays clean; "wineserver -w"
# waits for the uninstaller, which runs on from a copy of itself.
#   packaging/windows/test-setup.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: test-setup.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck disable=SC1091
. "$build/wine-env.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
setup=$build/meshwright-$version-setup.exe

work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" "$MW_WINESERVER" -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix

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
cp "$root/tests/cli/data/crate_lod0.slt" "$work/crate.slt"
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
