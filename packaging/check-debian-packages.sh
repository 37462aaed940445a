#!/usr/bin/env bash
# Checks the Debian packages that cpack made in a build folder (tools/dev.sh package runs it):
#   meshwright-cli_VERSION_ARCH.deb   always
#   meshwright_VERSION_ARCH.deb       when the build has the desktop program
# lintian must report no error and no warning, and no hardening tag (the programs built with
# Debian's hardening flags, from dpkg-buildflags, as tools/dev.sh package builds them); meshwright-cli must depend on no library of the
# window system (of Qt only Core); meshwright must depend on meshwright-cli at the same version
# and on Qt's platform plugins and recommend xdg-utils, and hold no cache of the desktop's and no
# maintainer script; the two must share no file. Shows each package's fields and files.
#   packaging/check-debian-packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-debian-packages.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/packages.sh
. "$root/tools/packages.sh"
install_missing lintian

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version=$(cache_value CMAKE_PROJECT_VERSION)
arch=$(dpkg --print-architecture)
cli_deb=$build/meshwright-cli_${version}_${arch}.deb
gui_deb=$build/meshwright_${version}_${arch}.deb
debs=("$cli_deb")
case "$(cache_value MESHWRIGHT_BUILD_GUI)" in
  ON | on | TRUE | true | 1 | YES | yes) debs+=("$gui_deb") ;;
esac

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# The package's files (not its folders), one a line, from /.
files() {
  dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sed 's|^\.||' | sort
}
# The names in a relation field, one a line, without versions.
names() {
  dpkg-deb -f "$1" "$2" | tr ',|' '\n' | sed -E 's/^ *//; s/[ (].*//' | sed '/^$/d'
}
# has_file DEB PATH...
has_file() {
  local deb=$1 list path
  shift
  list=$(files "$deb")
  for path in "$@"; do
    grep -qxF "$path" <<<"$list" || fail "$(basename "$deb") lacks $path"
  done
}

for deb in "${debs[@]}"; do
  if [ ! -f "$deb" ]; then
    fail "$deb not found: run cpack -G DEB in $build first"
    continue
  fi
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Depends Recommends
  files "$deb" | sed 's/^/   /'
done
[ "$failures" -eq 0 ] || exit 1

has_file "$cli_deb" /usr/bin/meshwright-cli /usr/share/man/man1/meshwright-cli.1.gz \
  /usr/share/bash-completion/completions/meshwright-cli /usr/share/zsh/vendor-completions/_meshwright-cli \
  /usr/share/doc/meshwright-cli/copyright /usr/share/doc/meshwright-cli/changelog.gz
while IFS= read -r dep; do
  case "$dep" in
    libqt6core6) ;;
    libqt6* | qt6-* | libx11-* | libxcb* | libgl1* | libegl* | libopengl* | libwayland*)
      fail "meshwright-cli depends on $dep" ;;
  esac
done < <(names "$cli_deb" Depends)

if [ ${#debs[@]} -gt 1 ]; then
  has_file "$gui_deb" /usr/bin/meshwright /usr/share/man/man1/meshwright.1.gz \
    /usr/share/doc/meshwright/copyright /usr/share/doc/meshwright/changelog.gz \
    /usr/share/doc/meshwright/Meshwright_Help.html /usr/share/applications/meshwright.desktop \
    /usr/share/mime/packages/meshwright.xml
  depends=$(dpkg-deb -f "$gui_deb" Depends | tr ',' '\n' | sed 's/^ *//')
  grep -qxF "meshwright-cli (= $version)" <<<"$depends" ||
    fail "meshwright does not depend on meshwright-cli (= $version)"
  grep -qx qt6-qpa-plugins <<<"$(names "$gui_deb" Depends)" || fail "meshwright does not depend on qt6-qpa-plugins"
  grep -qx xdg-utils <<<"$(names "$gui_deb" Recommends)" || fail "meshwright does not recommend xdg-utils"
  shared=$(comm -12 <(files "$cli_deb") <(files "$gui_deb"))
  [ -z "$shared" ] || fail "both packages hold $shared"
  # The desktop's caches are the system's: the triggers of shared-mime-info, desktop-file-utils
  # and hicolor-icon-theme update them when dpkg installs the files, so the package carries no
  # cache and no maintainer script for them.
  files "$gui_deb" | grep -E '/mime\.cache$|/mimeinfo\.cache$|/icon-theme\.cache$|^/usr/share/mime/[^p]' &&
    fail "meshwright holds a cache of the desktop's"
  dpkg-deb --ctrl-tarfile "$gui_deb" | tar -t | grep -E 'postinst|postrm|preinst|prerm' &&
    fail "meshwright has maintainer scripts"
fi

echo "== lintian"
lint=$(mktemp)
trap 'rm -f "$lint"' EXIT
lintian --fail-on error,warning --display-info "${debs[@]}" | tee "$lint" || fail "lintian reports the above"
# Reported as information only, but a distribution's package has them all.
grep -q ': hardening-' "$lint" && fail "built without Debian's hardening flags (dpkg-buildflags)"

if [ "$failures" -ne 0 ]; then
  echo "$failures faults in the Debian packages" >&2
  exit 1
fi
echo "Debian packages as expected: ${debs[*]}"
