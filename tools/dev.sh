#!/usr/bin/env bash
# Builds Meshwright and starts it, runs every test or makes the Debian package.
# Installs the Debian packages it needs when they are missing.
#   tools/dev.sh run           build and start the desktop program
#   tools/dev.sh test          build and run every test
#   tools/dev.sh documents     write the README's and the help page's lists of the program's
#                              tables anew (the keywords' fields and columns, the check codes,
#                              the exit statuses), in the source tree
#   tools/dev.sh sanitize      build without the desktop program under AddressSanitizer and
#                              UndefinedBehaviorSanitizer (in build-asan/) and run the core and
#                              command-line tests
#   tools/dev.sh package       build with Debian's hardening flags (in build-package/), make the
#                              Debian packages there and check them (packaging/check-debian-packages.sh),
#                              then make them again from rebuilt programs and compare the bytes
#   tools/dev.sh fuzz [SECS]   build the fuzz targets with clang (in build-fuzz/) and run each
#                              for SECS seconds (default 15)
#   tools/dev.sh test-windows  cross-build the Windows programs and tests (in build-windows/) and
#                              run every test under wine; builds Qt for Windows first, once per
#                              machine (tools/windows/build-qt.sh)
#   tools/dev.sh package-windows
#                              cross-build and make the Windows zip and setup program
#                              (in build-windows/), make them again from relinked programs and
#                              compare the bytes, then try the setup under wine
#   tools/dev.sh reproduce     build and make every package twice, each time in a fresh clone of
#                              the last commit at a path of its own, and compare the bytes
# Environment:
#   MESHWRIGHT_BUILD_DIR    the build folder of run and test (default build/)
#   MESHWRIGHT_WERROR=ON    a compiler warning stops the build (CI sets it)
#   MESHWRIGHT_CMAKE_ARGS   further arguments for cmake, split at blanks
#   MESHWRIGHT_WINDOWS_CACHE  where Qt and GoogleTest for Windows and the wine prefix are kept
#                           (default /var/cache/meshwright/windows)
#   SOURCE_DATE_EPOCH       the time every time stamp in the packages gets (default: the last
#                           commit's, in a git checkout)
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

# Two builds of one commit make the same bytes: every time stamp is the commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] &&
  [ "$(git -C "$here" rev-parse --show-toplevel 2>/dev/null)" = "$here" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

read -r -a extra_args <<<"${MESHWRIGHT_CMAKE_ARGS:-}"

# configure_and_build DIR CMAKE_ARGS...
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" -G Ninja -DMESHWRIGHT_WERROR="${MESHWRIGHT_WERROR:-OFF}" "$@" "${extra_args[@]}"
  # rcc writes SOURCE_DATE_EPOCH into what it makes, and the build cannot see that change: once
  # it does, rcc runs again.
  local stamp=$dir/meshwright-source-date
  if [ "$(cat "$stamp" 2>/dev/null)" != "${SOURCE_DATE_EPOCH:-}" ]; then
    find "$dir" -path '*/.rcc/qrc_*.cpp' -delete
  fi
  cmake --build "$dir" --parallel "$(nproc)"
  echo "${SOURCE_DATE_EPOCH:-}" >"$stamp"
}

# configure_windows: cross-builds Meshwright for Windows into build-windows/ with Qt, GoogleTest
# and the wine prefix from the cache (each made first if the cache lacks it).
windows_build=$here/build-windows
package_build=$here/build-package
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
  documents)
    install_missing "${packages[@]}"
    if [ ! -f "$build/CMakeCache.txt" ]; then
      cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMESHWRIGHT_WERROR="${MESHWRIGHT_WERROR:-OFF}" "${extra_args[@]}"
    fi
    cmake --build "$build" --target mw_update_documents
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
    # As Debian builds its packages: with its hardening flags (dpkg-buildflags; run from the
    # source folder, whose path its -ffile-prefix-map takes out of the programs), in a folder of
    # their own so that the test build keeps its flags.
    export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
    deb_flags() { (cd "$here" && dpkg-buildflags --get "$1"); }
    configure_and_build "$package_build" -DCMAKE_BUILD_TYPE=Release \
      -DMESHWRIGHT_BUILD_TESTS=OFF -DMESHWRIGHT_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="$(deb_flags CPPFLAGS) $(deb_flags CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(deb_flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(deb_flags LDFLAGS)"
    # meshwright-cli_VERSION_ARCH.deb and, with the desktop program, meshwright_VERSION_ARCH.deb;
    # then lintian and the packages' fields and files, and the same bytes once more.
    (cd "$package_build" && cpack -G DEB)
    "$here/packaging/check-debian-packages.sh" "$package_build"
    "$here/packaging/check-reproducible.sh" debian "$package_build"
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
    "$here/packaging/check-reproducible.sh" windows "$windows_build"
    # Installs, uses and uninstalls the setup program under wine.
    "$here/packaging/windows/test-setup.sh" "$windows_build"
    ;;
  reproduce)
    # Two whole builds of the last commit, each in a fresh clone at a path of its own (of another
    # length, too), and every package of the one compared with the other's. Qt for Windows comes
    # from the cache in both: it is not built from this source.
    commit=$(git -C "$here" rev-parse HEAD)
    work=$(mktemp -d)
    clones=("$work/first" "$work/second-clone")
    for clone in "${clones[@]}"; do
      echo "== building $commit in $clone"
      git clone -q --no-hardlinks "$here" "$clone"
      git -C "$clone" checkout -q --detach "$commit"
      # Each clone's own build folders, not the caller's.
      env -u MESHWRIGHT_BUILD_DIR -u MESHWRIGHT_LINUX_CLI "$clone/tools/dev.sh" package
      env -u MESHWRIGHT_BUILD_DIR -u MESHWRIGHT_LINUX_CLI "$clone/tools/dev.sh" package-windows
    done
    status=0
    for package in "${clones[0]}"/build-package/*.deb "${clones[0]}"/build-windows/meshwright-*.{zip,exe}; do
      other=${clones[1]}${package#"${clones[0]}"}
      if cmp -s "$package" "$other"; then
        echo "the same bytes from both builds: $(basename "$package")"
      else
        echo "FAILED: $(basename "$package") differs between the builds (diffoscope $package $other)" >&2
        status=1
      fi
    done
    if [ $status -eq 0 ]; then
      rm -rf "$work"
    else
      echo "Both builds are kept in $work" >&2
    fi
    exit $status
    ;;
  *)
    echo "usage: tools/dev.sh run|test|documents|package|sanitize|fuzz [SECONDS]|test-windows|package-windows|reproduce" >&2
    exit 2
    ;;
esac
