#!/usr/bin/env bash
# Builds Meshwright and starts it, runs every test or makes the Debian package.
# Installs the Debian packages it needs when they are missing.
#   tools/dev.sh run           build and start the desktop program
#   tools/dev.sh test          build and run every test
#   tools/dev.sh sanitize      build without the desktop program under AddressSanitizer and
#                              UndefinedBehaviorSanitizer (in build-asan/) and run the core and
#                              command-line tests
#   tools/dev.sh package       build and make the Debian package in the build folder
#   tools/dev.sh fuzz [SECS]   build the fuzz targets with clang (in build-fuzz/) and run each
#                              for SECS seconds (default 15)
# Environment:
#   MESHWRIGHT_BUILD_DIR    the build folder of run and test (default build/)
#   MESHWRIGHT_WERROR=ON    a compiler warning stops the build (CI sets it)
#   MESHWRIGHT_CMAKE_ARGS   further arguments for cmake, split at blanks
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
    (cd "$build" && cpack -G DEB)
    ;;
  *)
    echo "usage: tools/dev.sh run|test|package|sanitize|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
