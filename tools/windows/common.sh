# shellcheck shell=bash disable=SC2034
# Sourced by the Windows scripts: the packages they need, where the cache lies, what its entries
# are called, and the environment that runs Windows programs under wine with no display.
#
# The cache (Qt and GoogleTest built for Windows, a wine prefix) lives outside the clone so that
# every clone on the machine shares it; each entry's name carries what it was built from.
#   MESHWRIGHT_WINDOWS_CACHE   the cache folder (default /var/cache/meshwright/windows)

win_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/packages.sh
. "$win_root/tools/packages.sh"

# dpkg-dev and xz-utils unpack and patch Debian's Qt source; zip and nsis make the downloads, unzip
# looks into them; the host's Linguist tools and python3 make the translations, whose package
# takes Qt's own catalogues from qt6-translations-l10n.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 nsis zip unzip dpkg-dev xz-utils
  googletest libstb-dev qt6-base-dev cmake ninja-build qt6-tools-dev qt6-l10n-tools qt6-translations-l10n python3)

win_triple=x86_64-w64-mingw32
win_toolchain=$win_root/cmake/mingw-w64-x86_64.cmake
win_cache=${MESHWRIGHT_WINDOWS_CACHE:-/var/cache/meshwright/windows}
# Debian's wine64 installs no /usr/bin/wine; its programs live here.
win_wine=/usr/lib/wine/wine64
win_wineserver=/usr/lib/wine/wineserver

# pkg_version PACKAGE: the installed version of a Debian package.
pkg_version() {
  dpkg-query -W -f='${Version}' "$1"
}

# short_hash: the first 12 hex digits of the SHA-256 of standard input.
short_hash() {
  sha256sum | cut -c1-12
}

# What every entry built with the cross compiler depends on: the compilers and the Windows
# headers and import libraries, and the toolchain file.
win_compiler_id() {
  "$win_triple-g++-posix" --version | sed -n 1p
  pkg_version g++-mingw-w64-x86-64-posix
  echo
  pkg_version mingw-w64-x86-64-dev
  echo
  cat "$win_toolchain"
}

# Qt's configuration. Only the modules Meshwright uses; the third-party libraries Qt bundles
# (the archive has no mingw builds of them). Debian's tarball lacks src/3rdparty/wintab, hence no
# tablet events; direct2d must stay on or the windows platform plugin fails to link. OpenGL goes
# as a whole (INPUT_opengl): FEATURE_opengl=OFF alone leaves dynamic GL on, and the windows
# plugin then fails to compile.
win_qt_config=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  # Debian keeps the host Qt's CMake files under lib/<multiarch>, where Qt does not look itself.
  "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(gcc -dumpmachine)/cmake"
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_pkg_config=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DINPUT_opengl=no
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_direct2d=ON
)

win_gtest_config=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_GMOCK=OFF
  -DINSTALL_GTEST=ON
)

# The cache entries' names: what they were built from, readable, and a hash of all of it.
win_qt_version=$(pkg_version qt6-base-dev 2>/dev/null || true)
win_qt_key() {
  local h
  h=$( { echo "$win_qt_version"; win_compiler_id; printf '%s\n' "${win_qt_config[@]}"; } | short_hash)
  echo "qt-${win_qt_version%%+*}-$(pkg_version g++-mingw-w64-x86-64-posix | cut -d- -f1)-$h"
}
win_gtest_key() {
  local h v
  v=$(pkg_version googletest)
  h=$( { echo "$v"; win_compiler_id; printf '%s\n' "${win_gtest_config[@]}"; } | short_hash)
  echo "googletest-${v%%-*}-$h"
}
win_wine_key() {
  echo "wine-prefix-$(pkg_version wine64 | cut -d'~' -f1)"
}

# with_cache_lock NAME COMMAND...: runs COMMAND holding the cache's lock NAME, so that two
# builds on the machine neither build the same entry twice nor see one half made.
with_cache_lock() {
  local name=$1
  shift
  mkdir -p "$win_cache"
  (
    flock 9
    "$@"
  ) 9>"$win_cache/.lock-$name"
}

# build_into_cache NAME WHAT PREFIX MARKER STEPS: makes the cache entry PREFIX unless MARKER, a file
# in it, shows it is there already. STEPS TMP builds into TMP/prefix; TMP is a new folder of the cache
# whose prefix is moved into place only when complete, so a build that was stopped is never taken
# for a finished one. STEPS may add to the closing line through built_note. Run holding the lock.
build_into_cache() {
  local name=$1 what=$2 prefix=$3 marker=$4 steps=$5
  if [ -f "$prefix/$marker" ]; then
    return 0
  fi
  local started=$SECONDS tmp
  # What an earlier, stopped build left behind (we hold the lock, so nobody is using it).
  rm -rf "$win_cache/tmp-$name-"*
  tmp=$(mktemp -d "$win_cache/tmp-$name-XXXXXX")
  echo "Building $what for Windows into $prefix (once per machine)" >&2
  built_note=
  "$steps" "$tmp"
  mv "$tmp/prefix" "$prefix"
  rm -rf "$tmp"
  echo "${what%% *} for Windows built in $((SECONDS - started)) s$built_note" >&2
}
