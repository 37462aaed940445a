#!/usr/bin/env bash
# Cross-builds GoogleTest from Debian's source (/usr/src/googletest) for 64-bit Windows into the
# cache and prints the installed prefix; seconds when the cache holds it already.
set -euo pipefail
# shellcheck source=tools/windows/common.sh
. "$(dirname "$0")/common.sh"

install_missing "${windows_packages[@]}" >&2
prefix=$win_cache/$(win_gtest_key)

# build TMP: GoogleTest built and installed into TMP/prefix.
build() {
  local tmp=$1
  {
    cmake -S /usr/src/googletest -B "$tmp/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
      -DCMAKE_INSTALL_PREFIX="$tmp/prefix" "${win_gtest_config[@]}" &&
      cmake --build "$tmp/build" --parallel "$(nproc)" &&
      cmake --install "$tmp/build" --strip
  } >"$tmp/build.log" 2>&1 || { tail -n 50 "$tmp/build.log" >&2; exit 1; }
}

# Only the prefix goes to standard output: the caller takes it as the path.
with_cache_lock googletest build_into_cache googletest GoogleTest "$prefix" lib/cmake/GTest/GTestConfig.cmake build >&2
echo "$prefix"
