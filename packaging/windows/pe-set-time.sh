#!/usr/bin/env bash
# Sets the time stamps a Windows program or DLL carries to one time (make-packages.sh gives
# SOURCE_DATE_EPOCH): the one in its header and, if it exports anything, the export table's.
# Linkers write the time of the link there; nothing checks either, so the file works as before.
#   packaging/windows/pe-set-time.sh SECONDS FILE...
set -euo pipefail
time=${1:?usage: pe-set-time.sh SECONDS FILE...}
shift

u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
# The time as four bytes, least first, written over the ones at OFFSET.
set_time() {
  local t=$time
  # shellcheck disable=SC2059
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((t & 255)) $((t >> 8 & 255)) $((t >> 16 & 255)) $((t >> 24 & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

for file in "$@"; do
  pe=$(u32 "$file" 60)
  if [ "$(od -An -tx1 -j"$pe" -N4 "$file" | tr -d ' ')" != 50450000 ]; then
    echo "$file: not a Windows program" >&2
    exit 1
  fi
  coff=$((pe + 4))
  set_time "$file" $((coff + 4))

  optional=$((coff + 20))
  case "$(u16 "$file" "$optional")" in
    523) directories=$((optional + 112)) ;; # PE32+
    267) directories=$((optional + 96)) ;;  # PE32
    *) echo "$file: unknown optional header" >&2; exit 1 ;;
  esac
  export_rva=$(u32 "$file" "$directories")
  [ "$export_rva" -ne 0 ] || continue
  # The section that holds the export table, for where the table lies in the file.
  sections=$((optional + $(u16 "$file" $((coff + 16)))))
  found=
  for ((i = 0; i < $(u16 "$file" $((coff + 2))); i++)); do
    s=$((sections + 40 * i))
    va=$(u32 "$file" $((s + 12)))
    size=$(u32 "$file" $((s + 8)))
    raw_size=$(u32 "$file" $((s + 16)))
    [ "$raw_size" -gt "$size" ] && size=$raw_size
    if [ "$export_rva" -ge "$va" ] && [ "$export_rva" -lt $((va + size)) ]; then
      found=$((export_rva - va + $(u32 "$file" $((s + 20)))))
      break
    fi
  done
  if [ -z "$found" ]; then
    echo "$file: the export table lies in no section" >&2
    exit 1
  fi
  set_time "$file" $((found + 4))
done
