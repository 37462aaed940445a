#!/usr/bin/env bash
# Builds Qt (qtbase: Core, Gui, Widgets, Concurrent, Test) for 64-bit Windows from Debian's own
# qt6-base source of the host's Qt version, with Debian's patches, into the cache; prints the
# installed prefix. When the cache holds it already this costs a second or two.
#
# The build happens in a temporary folder of the cache and is moved into place only when it is
# complete, so a build that was stopped is never taken for a finished one. The host's Qt
# (moc, rcc, uic) serves the build, so the two must be the same version.
set -euo pipefail
# shellcheck source=tools/windows/common.sh
. "$(dirname "$0")/common.sh"

install_missing "${windows_packages[@]}" >&2
win_qt_version=$(pkg_version qt6-base-dev)
key=$(win_qt_key)
prefix=$win_cache/$key

# fetch_source DIR: downloads the qt6-base source package into DIR with an apt state of its own
# (the machine's archives, as deb-src), leaving the machine's apt configuration and lists alone.
fetch_source() {
  local dir=$1 apt=$win_cache/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir"
  : >"$apt/sources.list.d/deb-src.sources"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >>"$apt/sources.list.d/deb-src.sources"
    echo >>"$apt/sources.list.d/deb-src.sources"
  done
  : >"$apt/sources.list.d/deb-src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list.d/deb-src.list"
  done
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" -qq update
  # The exact Debian version if the archive still has it; else the newest of the same Qt release
  # (moc's output depends on the Qt release, not on Debian's revision).
  local want=$win_qt_version
  if ! apt-cache "${opts[@]}" showsrc qt6-base 2>/dev/null | grep -qx "Version: $want"; then
    want=$(apt-cache "${opts[@]}" showsrc qt6-base | sed -n 's/^Version: //p' |
      grep -F "${win_qt_version%%+*}+" | sort -V | tail -n1 || true)
    [ -n "$want" ] || { echo "The archive has no qt6-base source for Qt ${win_qt_version%%+*}" >&2; exit 1; }
    echo "qt6-base $win_qt_version is no longer in the archive; building from $want" >&2
  fi
  (cd "$dir" && apt-get "${opts[@]}" -qq source --download-only "qt6-base=$want")
}

# build TMP: Qt fetched, unpacked, built and installed into TMP/prefix.
build() {
  local tmp=$1 started=$SECONDS
  local sources=$win_cache/sources/qt6-base-$win_qt_version
  if [ -z "$(find "$sources" -name 'qt6-base_*.dsc' 2>/dev/null)" ]; then
    fetch_source "$tmp/download"
    mkdir -p "$(dirname "$sources")"
    mv "$tmp/download" "$sources"
  fi
  # Unpacking applies Debian's patches (debian/patches, a "3.0 (quilt)" source).
  local dsc
  dsc=$(find "$sources" -name 'qt6-base_*.dsc' -print -quit)
  dpkg-source -x "$dsc" "$tmp/src" >"$tmp/unpack.log" 2>&1 ||
    { tail -n 30 "$tmp/unpack.log" >&2; exit 1; }
  local t0=$SECONDS
  cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
    -DCMAKE_INSTALL_PREFIX="$tmp/prefix" "${win_qt_config[@]}" >"$tmp/configure.log" 2>&1 ||
    { tail -n 50 "$tmp/configure.log" >&2; exit 1; }
  local t1=$SECONDS
  cmake --build "$tmp/build" --parallel "$(nproc)" >"$tmp/build.log" 2>&1 ||
    { grep -B5 -A20 -m3 'FAILED:' "$tmp/build.log" >&2 || tail -n 50 "$tmp/build.log" >&2; exit 1; }
  cmake --install "$tmp/build" --strip >"$tmp/install.log" 2>&1 ||
    { tail -n 50 "$tmp/install.log" >&2; exit 1; }
  local t2=$SECONDS
  {
    echo "qt6-base $win_qt_version, $(nproc) cores"
    echo "configure $((t1 - t0)) s, build and install $((t2 - t1)) s, all $((t2 - started)) s"
    win_compiler_id | sed -n 1p
    printf '%s\n' "${win_qt_config[@]}"
  } >"$tmp/prefix/meshwright-build.txt"
  built_note=" (configure $((t1 - t0)) s)"
}

# Only the prefix goes to standard output: the caller takes it as the path.
with_cache_lock qt build_into_cache qt "Qt $win_qt_version" "$prefix" lib/cmake/Qt6/Qt6Config.cmake build >&2
echo "$prefix"
