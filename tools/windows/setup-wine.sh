#!/usr/bin/env bash
# Makes the wine prefix in the cache that the Windows tests run in (once per machine) and prints
# its path. No display is needed: the prefix's graphics driver is wine's null driver, and the
# GUI tests draw on Qt's offscreen platform.
set -euo pipefail
# shellcheck source=tools/windows/common.sh
. "$(dirname "$0")/common.sh"

install_missing "${windows_packages[@]}" >&2
prefix=$win_cache/$(win_wine_key)

setup() {
  # wine writes into the prefix from its first start on, so a stamp marks it complete.
  [ -f "$prefix/.meshwright-ready" ] && return 0
  local started=$SECONDS
  echo "Making the wine prefix $prefix (once per machine)" >&2
  rm -rf "$prefix"
  mkdir -p "$prefix"
  (
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    "$win_wine" wineboot -i
    "$win_wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    "$win_wineserver" -w
  ) </dev/null >"$win_cache/wine-prefix.log" 2>&1 || { tail -n 30 "$win_cache/wine-prefix.log" >&2; exit 1; }
  touch "$prefix/.meshwright-ready"
  echo "Wine prefix made in $((SECONDS - started)) s" >&2
}

# Only the prefix goes to standard output: the caller takes it as the path.
with_cache_lock wine setup >&2
echo "$prefix"
