#!/usr/bin/env bash
# Makes the packages of a build folder a second time and fails unless they are the same bytes as
# the first ones (tools/dev.sh package and package-windows run it after making them):
# BUILD_DIR is one that tools/dev.sh configured (with Ninja).
#   packaging/check-reproducible.sh debian BUILD_DIR    the .deb files (cpack -G DEB)
#   packaging/check-reproducible.sh windows BUILD_DIR   the zip and the setup program
#                                                       (packaging/windows/make-packages.sh)
# In between, at least two seconds later, the programs are linked again, with the resources,
# manual pages and change logs they hold made afresh, and every file is staged anew: a time of
# the build or of the packaging, or an order taken from the file system, shows as a difference.
# With SOURCE_DATE_EPOCH set, every time in the .deb files and the zip must be that one, and so must
# the one in the header of the setup and of every program and DLL in the zip.
# The compilers' own output is the same for the same input; tools/dev.sh reproduce compares two
# whole builds of one commit, each in a clone of its own.
set -euo pipefail
kind=${1:-}
build=$(cd "${2:?usage: check-reproducible.sh debian|windows BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version=$(cache_value CMAKE_PROJECT_VERSION)
case "$kind" in
  debian)
    arch=$(dpkg --print-architecture)
    packages=("meshwright-cli_${version}_${arch}.deb")
    programs=(cli/meshwright-cli)
    case "$(cache_value MESHWRIGHT_BUILD_GUI)" in
      ON | on | TRUE | true | 1 | YES | yes)
        packages+=("meshwright_${version}_${arch}.deb")
        programs+=(app/meshwright)
        ;;
    esac
    make_packages() { (cd "$build" && cpack -G DEB); }
    ;;
  windows)
    packages=("meshwright-$version-windows-x64.zip" "meshwright-$version-setup.exe")
    programs=(cli/meshwright-cli.exe app/meshwright.exe)
    make_packages() { "$here/windows/make-packages.sh" "$build"; }
    ;;
  *)
    echo "usage: check-reproducible.sh debian|windows BUILD_DIR" >&2
    exit 2
    ;;
esac

first=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$first" "$log"' EXIT
for p in "${packages[@]}"; do
  cp "$build/$p" "$first/"
done

echo "== the packages again, from programs linked again"
sleep 2
# What the build made from the sources for the packages, besides the compilers' objects: what
# rcc embeds, the Windows resources, the compressed manual pages and change logs (as the build
# folder's Ninja files name them).
for p in "${programs[@]}"; do
  rm -f "${build:?}/$p"
done
(cd "$build" && ninja -t targets all) | sed -n -E 's#^([^/][^:]*(\.gz|/\.rcc/qrc_[^:/]*\.cpp|\.rc\.res)): .*#\1#p' |
  while IFS= read -r made; do rm -f "${build:?}/$made"; done
if ! { cmake --build "$build" && make_packages; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# The members whose time is not SOURCE_DATE_EPOCH, from a list of "DATE TIME NAME" lines.
not_at() {
  awk -v t="$1" '$1 " " $2 != t { print "   " $0 }'
}
for p in "${packages[@]}"; do
  if cmp -s "$first/$p" "$build/$p"; then
    echo "the same bytes: $p"
    continue
  fi
  fail "$p differs from the one made before"
  case "$p" in
    *.deb)
      diff <(dpkg-deb -I "$first/$p"; dpkg-deb -c "$first/$p") \
        <(dpkg-deb -I "$build/$p"; dpkg-deb -c "$build/$p") >&2 || true ;;
    *.zip) diff <(zipinfo -l "$first/$p") <(zipinfo -l "$build/$p") >&2 || true ;;
    *) cmp -l "$first/$p" "$build/$p" | head -20 >&2 || true ;;
  esac
done

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  for p in "${packages[@]}"; do
    case "$p" in
      *.deb)
        # The files of the control and the data parts (the archive's own members are made as
        # the package is, so a time of their own shows above).
        at=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T')
        stray=$(
          {
            dpkg-deb --ctrl-tarfile "$build/$p" | tar -tv --full-time --utc
            dpkg-deb --fsys-tarfile "$build/$p" | tar -tv --full-time --utc
          } | awk '{ print $4, $5, $6 }' | not_at "$at"
        ) ;;
      *.zip)
        # DOS times count two seconds at a time; zip rounds up.
        at=$(date -u -d "@$(((SOURCE_DATE_EPOCH + 1) / 2 * 2))" '+%Y%m%d.%H%M%S')
        stray=$(TZ=UTC zipinfo -T "$build/$p" |
          awk -v t="$at" '$7 ~ /^[0-9]+\.[0-9]+$/ && $7 != t { print "   " $7, $NF }') ;;
      *) stray= ;;
    esac
    case "$p" in
      *.zip | *.exe)
        at=$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %T %Y')
        at_hex=$(printf %08x "$SOURCE_DATE_EPOCH")
        unpacked=$first/unpacked
        rm -rf "$unpacked"
        mkdir "$unpacked"
        case "$p" in
          *.zip) unzip -q "$build/$p" -d "$unpacked" ;;
          *) cp "$build/$p" "$unpacked/" ;;
        esac
        while IFS= read -r -d '' program; do
          headers=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$program")
          t=$(sed -n 's/^Time\/Date\t[[:space:]]*//p' <<<"$headers")
          [ "$t" = "$at" ] || stray+="
   $t ${program#"$unpacked"/} (header)"
          t=$(sed -n 's/^Time\/Date stamp[[:space:]]*//p' <<<"$headers")
          [ -z "$t" ] || [ "$t" = "$at_hex" ] || stray+="
   0x$t ${program#"$unpacked"/} (export table)"
        done < <(find "$unpacked" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)
        ;;
    esac
    [ -z "$stray" ] || fail "$p holds times other than SOURCE_DATE_EPOCH ($SOURCE_DATE_EPOCH):
$stray"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures packages not reproducible; diffoscope shows every difference" >&2
  exit 1
fi
echo "Packages reproducible: ${packages[*]}"
