#!/usr/bin/env bash
# Cross-builds GoogleTest from Debian's source (/usr/src/googletest) for 64-bit Windows into the
# cache and prints the installed prefix; seconds when the cache holds it already.
set -euo pipefail
# shellcheck source=tools/windows/common.sh
. "$(dirname "$0")/common.sh"

install_missing "${windows_packages[@]}" >&2
prefix=$win_cache/$(win_gtest_key)

build() {
  if [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    return 0
  fi
  local started=$SECONDS tmp
  rm -rf "$win_cache"/tmp-googletest-*
  tmp=$(mktemp -d "$win_cache/tmp-googletest-XXXXXX")
  echo "Building GoogleTest for Windows into $prefix (once per machine)" >&2
  {
    cmake -S /usr/src/googletest -B "$tmp/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
      -DCMAKE_INSTALL_PREFIX="$tmp/prefix" "${win_gtest_config[@]}" &&
      cmake --build "$tmp/build" --parallel "$(nproc)" &&
      cmake --install "$tmp/build" --strip
  } >"$tmp/build.log" 2>&1 || { tail -n 50 "$tmp/build.log" >&2; exit 1; }
  mv "$tmp/prefix" "$prefix"
  rm -rf "$tmp"
  echo "GoogleTest for Windows built in $((SECONDS - started)) s" >&2
}

# Only the prefix goes to standard output: the caller takes it as the path.
with_cache_lock googletest build >&2
echo "$prefix"
