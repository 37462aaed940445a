#!/usr/bin/env bash
# Builds Meshwright and starts it, runs every test or makes the Debian package.
# Installs the Debian packages it needs when they are missing.
#   tools/dev.sh run           build and start the desktop program
#   tools/dev.sh test          build and run every test
#   tools/dev.sh sanitize      build without the desktop program under AddressSanitizer and
#                              UndefinedBehaviorSanitizer (in build-asan/) and run the core and
#                              command-line tests
#   tools/dev.sh package       build and make the Debian packages in the build folder and check
#                              them (packaging/check-debian-packages.sh)
#   tools/dev.sh fuzz [SECS]   build the fuzz targets with clang (in build-fuzz/) and run each
#                              for SECS seconds (default 15)
#   tools/dev.sh test-windows  cross-build the Windows programs and tests (in build-windows/) and
#                              run every test under wine; builds Qt for Windows first, once per
#                              machine (tools/windows/build-qt.sh)
#   tools/dev.sh package-windows
#                              cross-build and make the Windows zip and setup program
#                              (in build-windows/), then try the setup under wine
# Environment:
#   MESHWRIGHT_BUILD_DIR    the build folder of run and test (default build/)
#   MESHWRIGHT_WERROR=ON    a compiler warning stops the build (CI sets it)
#   MESHWRIGHT_CMAKE_ARGS   further arguments for cmake, split at blanks
#   MESHWRIGHT_WINDOWS_CACHE  where Qt and GoogleTest for Windows and the wine prefix are kept
#                           (default /var/cache/meshwright/windows)
#   MESHWRIGHT_LINUX_CLI    the Linux meshwright-cli whose output test-windows compares the Windows
#                           one's with (default: the one in the build folder of test, brought up
#                           to date first; none when that folder was never configured)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${MESHWRIGHT_BUILD_DIR:-$here/build}
# shellcheck source=tools/packages.sh
. "$here/tools/packages.sh"
# Only for fuzz: clang with libFuzzer and its sanitizer run-times.
fuzz_packages=(clang libclang-rt-14-dev)

read -r -a extra_args <<<"${MESHWRIGHT_CMAKE_ARGS:-}"

# configure_and_build DIR CMAKE_ARGS...
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" -G Ninja -DMESHWRIGHT_WERROR="${MESHWRIGHT_WERROR:-OFF}" "$@" "${extra_args[@]}"
  cmake --build "$dir" --parallel "$(nproc)"
}

# configure_windows: cross-builds Meshwright for Windows into build-windows/ with Qt, GoogleTest
# and the wine prefix from the cache (each made first if the cache lacks it).
windows_build=$here/build-windows
configure_windows() {
  local qt gtest wine_prefix deps
  qt=$("$here/tools/windows/build-qt.sh")
  gtest=$("$here/tools/windows/build-googletest.sh")
  wine_prefix=$("$here/tools/windows/setup-wine.sh")
  # A build folder configured against other cache entries starts afresh, or CMake would keep
  # finding the old ones.
  deps="$qt;$gtest;$wine_prefix"
  local fresh=()
  if [ -f "$windows_build/CMakeCache.txt" ] &&
    [ "$(cat "$windows_build/meshwright-windows-deps" 2>/dev/null)" != "$deps" ]; then
    fresh=(--fresh)
  fi
  # The Linux program the Windows one must match byte for byte, when there is a Linux build.
  local linux_cli=${MESHWRIGHT_LINUX_CLI:-}
  if [ -z "$linux_cli" ] && [ -f "$build/build.ninja" ]; then
    cmake --build "$build" --target meshwright-cli >/dev/null
    linux_cli=$build/cli/meshwright-cli
  fi
  # stb's folder is named: the toolchain's find-root rules hide the host's /usr/include.
  configure_and_build "$windows_build" "${fresh[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$qt;$gtest" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
    -DMW_STB_IMAGE_DIR=/usr/include/stb -DMESHWRIGHT_BUILD_BENCH=OFF \
    -DMESHWRIGHT_WINE_PREFIX="$wine_prefix" -DMESHWRIGHT_LINUX_CLI="$linux_cli"
  echo "$deps" >"$windows_build/meshwright-windows-deps"
}

case "${1:-}" in
  run)
    install_missing "${packages[@]}"
    configure_and_build "$build" -DCMAKE_BUILD_TYPE=Release
    exec "$build/app/meshwright"
    ;;
  test)
    install_missing "${packages[@]}"
    configure_and_build "$build" -DCMAKE_BUILD_TYPE=Release
    # The GUI tests need no display: they run on the offscreen platform.
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
    ;;
  sanitize)
    install_missing "${packages[@]}"
    configure_and_build "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMESHWRIGHT_BUILD_GUI=OFF \
      -DMESHWRIGHT_SANITIZE=ON
    # Any report ends the test with a failure; leaks count too.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
      ctest --test-dir "$here/build-asan" --output-on-failure --parallel "$(nproc)"
    ;;
  fuzz)
    install_missing "${packages[@]}" "${fuzz_packages[@]}"
    # Debug keeps Qt's own bounds checks (Q_ASSERT) in its inline code; -O1 keeps it quick.
    CC=clang CXX=clang++ configure_and_build "$here/build-fuzz" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DMESHWRIGHT_BUILD_GUI=OFF -DMESHWRIGHT_BUILD_TESTS=OFF \
      -DMESHWRIGHT_FUZZ=ON
    "$here/tests/fuzz/run_fuzzers.sh" "$here/build-fuzz" "${2:-15}"
    ;;
  package)
    install_missing "${packages[@]}"
    configure_and_build "$build" -DCMAKE_BUILD_TYPE=Release
    # meshwright-cli_VERSION_ARCH.deb and, with the desktop program, meshwright_VERSION_ARCH.deb;
    # then lintian and the packages' fields and files.
    (cd "$build" && cpack -G DEB)
    "$here/packaging/check-debian-packages.sh" "$build"
    ;;
  test-windows)
    configure_windows
    # One wine server for the whole run, with wine's helpers started before CTest: CTest waits
    # for every process that holds a test's output open, and the helpers would.
    # shellcheck disable=SC1091
    wine_env() { (. "$windows_build/wine-env.sh" && "$@"); }
    # shellcheck disable=SC2016
    stop_wine() { wine_env sh -c '"$MW_WINESERVER" -k' >/dev/null 2>&1 || true; }
    # shellcheck disable=SC2016
    wine_env sh -c '"$MW_WINESERVER" -p; "$MW_WINE" cmd /c exit' </dev/null >/dev/null 2>&1 || true
    trap stop_wine EXIT
    # The whole output of every test goes into the report, for the list of what was skipped.
    status=0
    ctest --test-dir "$windows_build" --output-on-failure --parallel "$(nproc)" \
      --output-junit "$windows_build/test-report.xml" --test-output-size-passed 100000000 || status=$?
    skipped=$("$here/tools/list-skipped-tests.sh" "$windows_build/test-report.xml")
    if [ -n "$skipped" ]; then
      echo "Skipped on Windows ($(wc -l <<<"$skipped") tests and cases), each with its reason:"
      while IFS= read -r line; do echo "  $line"; done <<<"$skipped"
    fi
    exit $status
    ;;
  package-windows)
    configure_windows
    "$here/packaging/windows/make-packages.sh" "$windows_build"
    "$here/packaging/windows/check-downloads.sh" "$windows_build"
    # Installs, uses and uninstalls the setup program under wine.
    "$here/packaging/windows/test-setup.sh" "$windows_build"
    ;;
  *)
    echo "usage: tools/dev.sh run|test|package|sanitize|fuzz [SECONDS]|test-windows|package-windows" >&2
    exit 2
    ;;
esac
