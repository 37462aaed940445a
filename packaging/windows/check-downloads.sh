#!/usr/bin/env bash
# Checks what the Windows downloads carry besides the programs' own work: each program's manifest
# (its own rights, Windows 10 and 11, sharp at every monitor's scale, long paths) and icon (16, 24,
# 32, 48 and 256 pixels), and the readme and licence of the zip with Windows line ends.
#   packaging/windows/check-downloads.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-downloads.sh BUILD_DIR}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
zip=$build/meshwright-$version-windows-x64.zip
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

for exe in "$build/app/meshwright.exe" "$build/cli/meshwright-cli.exe"; do
  for marker in 'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2, PerMonitor<' \
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<'; do
    grep -qaF -- "$marker" "$exe" || fail "$(basename "$exe") has no manifest with $marker"
  done
done

# The icon's directory: the number of images, then 16 bytes each, width and height first (0 is 256).
sizes=$(od -An -tu1 -v "$build/app/meshwright.ico" | tr -s ' \n' ' ' |
  awk '{ n = $5 + 256 * $6; s = ""; for (i = 0; i < n; i++) { w = $(7 + 16 * i); s = s (w ? w : 256) " " } print s }')
[ "$sizes" = "16 24 32 48 256 " ] || fail "the icon holds the sizes $sizes instead of 16 24 32 48 256"

listing=$(unzip -Z1 "$zip")
for file in README.txt LICENSE.txt; do
  grep -qx "meshwright-$version-windows-x64/$file" <<<"$listing" || fail "the zip has no $file"
  text=$(unzip -p "$zip" "meshwright-$version-windows-x64/$file")
  [ -n "$text" ] || fail "$file is empty"
  if grep -qv $'\r$' <<<"$text"; then fail "$file has lines without a Windows line end"; fi
done
grep -q "Meshwright $version" < <(unzip -p "$zip" "meshwright-$version-windows-x64/README.txt") ||
  fail "README.txt does not name the version $version"

[ $failed -eq 0 ] && echo "ok: the manifests, the icon and the zip's readme and licence"
exit $failed
