#!/usr/bin/env bash
# The printf formats are \x escapes made for single bytes.
# shellcheck disable=SC2059
# Wraps PNG images of at most 256 x 256 pixels into one Windows icon file (.ico) that holds each
# as it is, in the order given; Windows picks the size it draws (16 in lists, 24 and 32 on the
# task bar and the desktop, 48 and 256 in Explorer's larger views).
#   packaging/windows/png-to-ico.sh OUT.ico IN.png...
set -euo pipefail
ico=$1
shift
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
{
  le16 0; le16 1; le16 $#                             # reserved, type icon, the number of images
  offset=$((6 + 16 * $#))                             # the images follow the directory
  for png in "$@"; do
    # Width and height: big-endian at bytes 16 and 20 of the PNG's IHDR; 256 is written as 0.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
    if [ "$width" -gt 256 ] || [ "$height" -gt 256 ]; then
      echo "$png: $width x $height is larger than an icon can be" >&2
      exit 1
    fi
    size=$(stat -c %s "$png")
    printf "\\x$(printf %02x $((width & 255)))\\x$(printf %02x $((height & 255)))"
    printf '\x00\x00'                                 # no palette, reserved
    le16 1; le16 32                                   # planes, bits per pixel
    le32 "$size"; le32 "$offset"                      # the PNG's size and where it starts
    offset=$((offset + size))
  done
  cat "$@"
} >"$ico.part"
mv "$ico.part" "$ico"
