#!/usr/bin/env bash
# The Windows meshwright-cli.exe, run under wine, writes byte for byte what the Linux
# meshwright-cli writes for the same inputs: every build of the command-line fixtures, into a
# file and to standard output, with and without options. Both run in one folder on copies of the
# fixtures with relative paths, so nothing but the programs differs; a batch of builds too. CTest runs it in the
# Windows build (tests/cli/CMakeLists.txt); without a Linux program it skips (status 77).
#   same-output.sh LINUX_CLI WINDOWS_CLI DATA_DIR SHARED_DATA_DIR WINE_RUN ENV_FILE
set -euo pipefail
linux=$1 windows=$2 data=$3 shared_data=$4 wine_run=$5 env_file=$6

if [ -z "$linux" ] || [ ! -x "$linux" ]; then
  echo "[ SKIPPED CASE ] same_output_as_linux: no Linux meshwright-cli to compare with" \
    "(tools/dev.sh test-windows takes the one in build/, or set MESHWRIGHT_LINUX_CLI)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/*.slt "$shared_data"/*.slt "$shared_data"/*.tga "$work/"
mkdir "$work/linux" "$work/windows"
cd "$work"

# One build a line: its arguments after "build", the output left out.
cases=(
  "crate_lod0.slt"
  "crate_lod0.slt --texture crate.tga"
  "crate_lod0.slt --texture crate.tga --lod1 crate_lod1.slt"
  "crate_lod0.slt --lod1 crate_lod1.slt --autolod 0.3,0.0004 --colorkey 300,07,1"
  "crate_lod0.slt --no-colorkey"
  "crate_lod1.slt --colorkey 1,2,3"
  "barrel_two_lod.slt"
  "barrel_two_lod.slt --texture textures\\barrel.tga --colorkey 0,0,0"
  "expected_combined.slt --autolod 0.5,0.25"
)

failed=0
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  read -r -a args <<<"$c"
  linux_status=0 windows_status=0
  "$linux" build "${args[@]}" -o "linux/$n.slt" >"linux/$n.out" 2>"linux/$n.err" || linux_status=$?
  "$wine_run" "$env_file" "$windows" build "${args[@]}" -o "windows\\$n.slt" >"windows/$n.out" \
    2>"windows/$n.err" </dev/null || windows_status=$?
  # The same build again, to standard output.
  "$linux" build "${args[@]}" -o - >"linux/$n.stdout" 2>/dev/null || true
  "$wine_run" "$env_file" "$windows" build "${args[@]}" -o - >"windows/$n.stdout" 2>/dev/null </dev/null || true
  problems=()
  [ "$linux_status" = "$windows_status" ] || problems+=("status $linux_status on Linux, $windows_status on Windows")
  [ -s "linux/$n.slt" ] || problems+=("no output on Linux: $(cat "linux/$n.err")")
  cmp -s "linux/$n.slt" "windows/$n.slt" || problems+=("the files differ: $(cmp "linux/$n.slt" "windows/$n.slt" 2>&1 || true)")
  cmp -s "linux/$n.slt" "linux/$n.stdout" || problems+=("standard output on Linux is not the file")
  cmp -s "linux/$n.stdout" "windows/$n.stdout" || problems+=("standard output differs: $(cmp "linux/$n.stdout" "windows/$n.stdout" 2>&1 || true)")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "same: build $c ($(stat -c %s "linux/$n.slt") bytes)"
  else
    failed=1
    for p in "${problems[@]}"; do
      echo "DIFFERENT: build $c: $p"
    done
    sed 's/^/  windows: /' "windows/$n.err"
  fi
done
# A batch, which stages its rows and publishes them together.
manifest="lod0,lod1,texture,output
crate_lod0.slt,crate_lod1.slt,crate.tga,out/a.slt
barrel_two_lod.slt,,,out/b.slt
crate_lod1.slt,,low.tga,out/c.slt"
for side in linux windows; do
  mkdir -p "$side/batch/out"
  cp ./*.slt "$side/batch/"
  printf '%s\n' "$manifest" >"$side/batch/m.csv"
done
(cd linux/batch && "$linux" batch m.csv --jobs 2 2>/dev/null) || { echo "DIFFERENT: the batch failed on Linux"; failed=1; }
(cd windows/batch && "$wine_run" "$env_file" "$windows" batch m.csv --jobs 2 </dev/null 2>/dev/null) ||
  { echo "DIFFERENT: the batch failed on Windows"; failed=1; }
for f in a b c; do
  if cmp -s "linux/batch/out/$f.slt" "windows/batch/out/$f.slt"; then
    echo "same: batch row out/$f.slt"
  else
    echo "DIFFERENT: batch row out/$f.slt: $(cmp "linux/batch/out/$f.slt" "windows/batch/out/$f.slt" 2>&1 || true)"
    failed=1
  fi
done
exit $failed
