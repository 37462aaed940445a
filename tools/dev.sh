#!/usr/bin/env bash
# Builds Meshwright and starts it, runs every test or makes the Debian package.
# Installs the Debian packages it needs when they are missing.
#   tools/dev.sh run      build and start the desktop program
#   tools/dev.sh test     build and run every test
#   tools/dev.sh package  build and make the Debian package in the build folder
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${MESHWRIGHT_BUILD_DIR:-$here/build}
# dpkg-dev and file: the Debian package's library dependencies and stripping; strace: the
# tests that inject write and sync failures.
packages=(g++ cmake ninja-build qt6-base-dev libgtest-dev libstb-dev time dpkg-dev file strace)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$build" --parallel "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    configure_and_build
    exec "$build/app/meshwright"
    ;;
  test)
    install_missing
    configure_and_build
    # The GUI tests need no display: they run on the offscreen platform.
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
    ;;
  package)
    install_missing
    configure_and_build
    (cd "$build" && cpack -G DEB)
    ;;
  *)
    echo "usage: tools/dev.sh run|test|package" >&2
    exit 2
    ;;
esac
