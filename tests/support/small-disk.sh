#!/bin/sh
# Mounts, and unmounts again, the small file system that the Windows tests fill to see a full
# disk (CTest runs it around them; a Windows program cannot mount one itself). Without the
# right to mount it says why and succeeds all the same: the tests that need the disk then skip.
#   small-disk.sh mount|unmount FOLDER
set -eu
folder=$2
case $1 in
  mount)
    if mountpoint -q "$folder" 2>/dev/null; then
      umount "$folder"
    fi
    mkdir -p "$folder"
    if ! mount -t tmpfs -o size=256k,mode=0777 tmpfs "$folder"; then
      echo "no small disk at $folder: mounting a tmpfs needs root and the right to mount" >&2
      rmdir "$folder" 2>/dev/null || true
    fi
    ;;
  unmount)
    if mountpoint -q "$folder" 2>/dev/null; then
      umount "$folder"
    fi
    rmdir "$folder" 2>/dev/null || true
    ;;
  *)
    echo "usage: small-disk.sh mount|unmount FOLDER" >&2
    exit 2
    ;;
esac
