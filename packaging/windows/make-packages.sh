#!/usr/bin/env bash
# $INSTDIR in the lists below is NSIS's, not the shell's.
# shellcheck disable=SC2016
# Makes the Windows downloads from a cross build (tools/dev.sh package-windows):
#   meshwright-VERSION-windows-x64.zip   portable: the two programs, the DLLs and Qt plugins they
#                                        load, the translations, the help page, a readme and the
#                                        licence
#   meshwright-VERSION-setup.exe         the same installed for one user, without administrator
#                                        rights (NSIS, meshwright.nsi)
# Both land in the build folder. With SOURCE_DATE_EPOCH set (tools/dev.sh sets the last commit's),
# every time in them is that one, so that two builds of one commit make the same bytes.
#   packaging/windows/make-packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: make-packages.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
triple=x86_64-w64-mingw32

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version=$(cache_value CMAKE_PROJECT_VERSION)
qt=$(cd "$(cache_value Qt6_DIR)/../../.." && pwd)
name=meshwright-$version-windows-x64
out=$build/windows-package
stage=$out/$name
rm -rf "$out"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"

cp "$build/app/meshwright.exe" "$build/cli/meshwright-cli.exe" "$build/app/Meshwright_Help.html" "$stage/"
# A readme and the licence, with Windows line ends, for the folder a user unpacks.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/README.txt.in" >"$stage/README.txt"
sed -e 's/$/\r/' "$here/../copyright" >"$stage/LICENSE.txt"
# The window's translations, and Qt's own for its buttons and dialogs: the Windows Qt is built
# without them, the host's of the same Qt release serve (qt6-translations-l10n).
cp "$build"/translations/meshwright_*.qm "$stage/translations/"
rm -f "$stage/translations/meshwright_pseudo.qm"
for qm in "$stage"/translations/meshwright_*.qm; do
  lang=$(basename "$qm" .qm)
  lang=${lang#meshwright_}
  # English holds only the plural forms of the window's counted texts; Qt's own are English.
  [ "$lang" = en ] && continue
  qtbase=/usr/share/qt6/translations/qtbase_$lang.qm
  if [ -f "$qtbase" ]; then
    cp "$qtbase" "$stage/translations/"
  else
    echo "make-packages.sh: no $qtbase (qt6-translations-l10n): Qt's own texts stay English in $lang" >&2
  fi
done
# Qt looks for its plugins in folders beside the program, as here.
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# The DLLs the programs and plugins import, and theirs in turn, from Qt and the compiler's
# run-time; what is found in neither (KERNEL32.dll and the like) is Windows' own.
dll_dirs=("$qt/bin")
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  dll_dirs+=("$(dirname "$("$triple-g++-posix" -print-file-name=$dll)")")
done
queue=("$stage"/*.exe "$stage"/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r dll; do
    [ -e "$stage/$dll" ] && continue
    for dir in "${dll_dirs[@]}"; do
      found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)
      if [ -n "$found" ]; then
        cp "$found" "$stage/$dll"
        queue+=("$stage/$dll")
        break
      fi
    done
  done < <("$triple-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
find "$stage" \( -iname '*.exe' -o -iname '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +

# The setup program gets the file type's icon too (the one the build gave the programs).
cp "$build/app/meshwright.ico" "$out/meshwright.ico"

# The same bytes from every build of one commit: the modes and times that the zip and the setup
# keep are the commit's, not those of the machine's umask and clock, and every list is in one order.
# strip writes SOURCE_DATE_EPOCH into the programs' and DLLs' headers; Qt's DLLs also keep the
# time of their build in their export tables.
chmod -R u=rwX,go=rX "$out"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  find "$stage" \( -iname '*.exe' -o -iname '*.dll' \) -exec "$here/pe-set-time.sh" "$SOURCE_DATE_EPOCH" {} +
  find "$out" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
export LC_ALL=C TZ=UTC

# The portable zip: one folder, unpacked anywhere and started from there. -X leaves out the
# owners and the times beside the DOS one, which TZ=UTC keeps from the machine's time zone.
(cd "$out" && rm -f "$build/$name.zip" && find "$name" | sort | zip -qX9 "$build/$name.zip" -@)

# The lists of what the setup installs and removes are made from the folder, so that the
# uninstaller removes exactly that.
(
  cd "$stage"
  find . -type d ! -name . | sed 's|^\./||' | sort | while IFS= read -r d; do
    printf 'CreateDirectory "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
  find . -type f | sed 's|^\./||' | sort | while IFS= read -r f; do
    printf 'File "/oname=%s" "%s"\n' "${f//\//\\}" "$stage/$f"
  done
) >"$out/install-files.nsh"
(
  cd "$stage"
  find . -type f | sed 's|^\./||' | sort | while IFS= read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  find . -type d ! -name . | sed 's|^\./||' | sort -r | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
) >"$out/uninstall-files.nsh"
# The files' own sizes: du's blocks would differ from one file system to the next.
size_kb=$(find "$stage" -type f -printf '%s\n' | awk '{ s += $1 } END { print int((s + 1023) / 1024) }')
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPACKAGE_DIR="$out" -DSIZE_KB="$size_kb" \
  -DOUTFILE="$build/meshwright-$version-setup.exe" "$here/meshwright.nsi"

# makensis writes no time of its own, but leaves the one of NSIS's stub in the setup's header:
# it gets the commit's too. NSIS's own check of the setup (its CRC) leaves out the first 512
# bytes, where the header is, and the setup has no PE checksum.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  "$here/pe-set-time.sh" "$SOURCE_DATE_EPOCH" "$build/meshwright-$version-setup.exe"
fi

ls -l "$build/$name.zip" "$build/meshwright-$version-setup.exe"
