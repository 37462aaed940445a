#!/usr/bin/env bash
# The Objects window on a mod's folder of many small objects, each with its LOD 1 file beside it,
# against the command line on the same files, in the same run:
#
#   listing   the window opened on the folder (offscreen) until every row shows its checks,
#             against `meshwright-cli batch --check --dry-run -j JOBS` of the manifest the window
#             exports: the same LOD 0 files, the same LOD 1 pairing, the same checks and jobs in
#             one process. `check` itself takes one --lod1 for all its files, so a folder with
#             its pairing checks as one `check LOD0 --lod1 LOD1` process an object, JOBS of them
#             at a time (xargs -P): timed beside it and judged too.
#   first     the time from opening until the first rows are painted.
#   build     the window's Build of every row until its summary, against `meshwright-cli batch
#             --check -j JOBS` of the exported manifest (the window's build checks too),
#             and the peak memory of each whole process (the window's listing included).
#
# It also scrolls the listed view page by page and counts the model's data() calls by row (the
# view must ask only for the rows it shows), and counts under strace how often each texture file
# is opened while the folder is listed (at most once each). Every build's outputs are compared
# with the batch's byte for byte.
#
# Usage: bench/run_objects_benchmark.sh [BUILD_DIR]        (default ./build)
#   BUILD_DIR must hold mw-gen-slt, mw-bench-objects (built with the desktop program) and
#   meshwright-cli.
# Environment:
#   OBJECTS=10000  objects in the folder (each with NAME_low.slt)
# The command line runs with as many jobs as processor threads, as the window checks and builds.
#   RUNS=3         interleaved runs of each
#   MW_CLI=PATH    use this program instead of BUILD_DIR's meshwright-cli
#   TMPDIR         where the files go (the disk being measured)
#
# Exits non-zero when a command fails or the outputs differ; a missed goal says "NOT met" and is
# no failure. Builds nothing; everything it writes goes to a temporary folder removed at the end.

set -euo pipefail
export LC_ALL=C

BUILD_DIR=${1:-./build}
OBJECTS=${OBJECTS:-10000}
RUNS=${RUNS:-3}
JOBS=$(nproc)
LIST_GOAL=1.5   # x check
FIRST_GOAL=0.2  # s
BUILD_GOAL=1.1  # x batch
MEMORY_GOAL=1.5 # x batch

die() { echo "run_objects_benchmark: $*" >&2; exit 1; }

[[ -d $BUILD_DIR ]] || die "no build folder $BUILD_DIR (configure and build first, then pass it as argument)"
[[ $OBJECTS =~ ^[1-9][0-9]*$ ]] || die "OBJECTS must be a positive whole number"
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number"

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
GEN=$(absolute "$(find_program mw-gen-slt)")
WINDOW=$(absolute "$(find_program mw-bench-objects)")
CLI=$(absolute "${MW_CLI:-$(find_program meshwright-cli)}")
export QT_QPA_PLATFORM=offscreen

WORK=$(mktemp -d "${TMPDIR:-/tmp}/meshwright-objects-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
MOD=$WORK/mod
MANIFEST=$MOD/objects.csv

# min, median and max of the numbers given, as "min median max".
spread() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.4f %.4f %.4f", v[1], m, v[NR] }'
}
median() { spread "$@" | cut -d' ' -f2; }
# The value of KEY in a file of "KEY VALUE..." lines the window's benchmark printed.
figure() { awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; found = 1; exit } END { exit !found }' "$2" \
               || die "the window's benchmark printed no $1 (see $2)"; }
window() { # what, output file, arguments...
    local what=$1 out=$2
    shift 2
    "$WINDOW" "$what" "$@" "$MOD" > "$out" 2> "$WORK/window.err" \
        || { cat "$WORK/window.err" >&2; die "mw-bench-objects $what failed"; }
}
clear_outputs() { find "$MOD" -maxdepth 1 -name '*_final.slt' -delete; sync -f "$MOD" 2>/dev/null || sync; }

echo "Generating a folder of $OBJECTS objects, each with its LOD 1 file and texture beside it ..."
"$GEN" --mod "$OBJECTS" "$MOD"
textures=$(find "$MOD" -maxdepth 1 -name '*.tga' | wc -l)
source_bytes=$(du -sb "$MOD" | cut -f1)
find "$MOD" -type f -exec cat {} + > /dev/null
cat "$CLI" "$WINDOW" > /dev/null

# The first listing scrolls and exports the manifest that the command line runs.
echo "Listing once, scrolling page by page and exporting the manifest ..."
window list "$WORK/scroll.out" --scroll --export "$MANIFEST"
[[ -s $MANIFEST ]] || die "the window exported no manifest"
rows=$(figure rows "$WORK/scroll.out")
[[ $rows == "$OBJECTS" ]] || die "the window listed $rows rows for $OBJECTS objects"
# The window builds with the checks on.
BATCH_ARGS=(--check -j "$JOBS")

# The LOD 0 and LOD 1 files of every row of the manifest, for check: the columns lod0 and lod1.
awk -F, 'NR > 1 { gsub(/"/, ""); print $1; print $2 }' "$MANIFEST" > "$WORK/pairs"
check_each() {
    # shellcheck disable=SC2016 # the inner shell expands them
    (cd "$MOD" && xargs -a "$WORK/pairs" -d '\n' -n 2 -P "$JOBS" \
        sh -c '"$0" check "$1" --lod1 "$2" > /dev/null 2>&1 || [ $? -eq 3 ]' "$CLI") \
        || die "check failed on a row (a status other than 0 or 3, warnings)"
}
dry_run() {
    (cd "$MOD" && "$CLI" batch objects.csv --check --dry-run -j "$JOBS" > /dev/null 2> "$WORK/dry.err") \
        || { cat "$WORK/dry.err" >&2; die "batch --check --dry-run failed"; }
}

declare -a first_t=() list_t=() dry_t=() each_t=()
for ((run = 1; run <= RUNS; run++)); do
    echo "Listing, run $run of $RUNS ..."
    window list "$WORK/list.out"
    first_t+=("$(figure first_rows "$WORK/list.out")")
    list_t+=("$(figure all_checked "$WORK/list.out")")
    t0=$(now); dry_run; t1=$(now)
    dry_t+=("$(elapsed "$t0" "$t1")")
    t0=$(now); check_each; t1=$(now)
    each_t+=("$(elapsed "$t0" "$t1")")
done

# How often each texture file is opened while the folder is listed.
opens="not counted (no strace)"
if command -v strace > /dev/null; then
    echo "Listing under strace, counting the opens of every texture ..."
    strace -f -qq -e trace=open,openat -o "$WORK/opens" "$WINDOW" list "$MOD" > /dev/null 2>&1 \
        || die "mw-bench-objects list failed under strace"
    opens=$(grep -v ENOENT "$WORK/opens" | grep -o '"[^"]*\.tga"' | sort | uniq -c \
        | awk -v all="$textures" '{ n++; if ($1 > max) max = $1; total += $1 }
            END { printf "%d of %d texture files opened, %d opens, at most %d of one file", n, all, total, max }')
fi

declare -a build_t=() window_peak=() batch_t=() batch_peak=() build_cpu=() batch_cpu=()
for ((run = 1; run <= RUNS; run++)); do
    echo "Building, run $run of $RUNS ..."
    clear_outputs
    peak=$(peak_kib_into "$WORK/build.out" "$WINDOW" build "$MOD" 2> "$WORK/window.err") \
        || { cat "$WORK/window.err" >&2; die "mw-bench-objects build failed"; }
    window_peak+=("$peak")
    build_t+=("$(figure build "$WORK/build.out")")
    build_cpu+=("$(figure build_cpu "$WORK/build.out")")
    window_summary=$(figure summary "$WORK/build.out")
    rm -rf "$WORK/window-out" && mkdir "$WORK/window-out"
    find "$MOD" -maxdepth 1 -name '*_final.slt' -exec mv -t "$WORK/window-out" {} +
    sync -f "$MOD" 2>/dev/null || sync
    t0=$(now)
    peak=$(cd "$MOD" && peak_kib_into /dev/null "$CLI" batch objects.csv "${BATCH_ARGS[@]}" 2> "$WORK/batch.err") \
        || { cat "$WORK/batch.err" >&2; die "batch failed"; }
    t1=$(now)
    batch_peak+=("$peak")
    batch_cpu+=("$(last_cpu)")
    batch_t+=("$(elapsed "$t0" "$t1")")
    rm -rf "$WORK/batch-out" && mkdir "$WORK/batch-out"
    find "$MOD" -maxdepth 1 -name '*_final.slt' -exec mv -t "$WORK/batch-out" {} +
    diff -r "$WORK/window-out" "$WORK/batch-out" > /dev/null || die "the window's build wrote other bytes than batch"
done
written=$(find "$WORK/batch-out" -type f | wc -l)
batch_summary=$(tail -n 1 "$WORK/batch.err")

awk -v objects="$OBJECTS" -v textures="$textures" -v sb="$source_bytes" -v jobs="$JOBS" -v runs="$RUNS" \
    -v threads="$(nproc)" -v first="$(spread "${first_t[@]}")" -v list="$(spread "${list_t[@]}")" \
    -v dry="$(spread "${dry_t[@]}")" -v each="$(spread "${each_t[@]}")" -v build="$(spread "${build_t[@]}")" \
    -v batch="$(spread "${batch_t[@]}")" -v wpeak="$(median "${window_peak[@]}")" -v bpeak="$(median "${batch_peak[@]}")" \
    -v lgoal="$LIST_GOAL" -v fgoal="$FIRST_GOAL" -v bgoal="$BUILD_GOAL" -v mgoal="$MEMORY_GOAL" \
    -v wcpu="$(median "${build_cpu[@]}")" -v bcpu="$(median "${batch_cpu[@]}")" \
    -v listruns="${list_t[*]}" -v dryruns="${dry_t[*]}" -v eachruns="${each_t[*]}" \
    -v buildruns="${build_t[*]}" -v batchruns="${batch_t[*]}" \
    -v batchargs="${BATCH_ARGS[*]}" -v written="$written" -v method="$MEMORY_METHOD" -v opens="$opens" \
    -v scroll="$(figure scroll "$WORK/scroll.out")" -v wsum="$window_summary" -v bsum="$batch_summary" '
    function mark(ok) { return ok ? "met" : "NOT met" }
    function row(name, v,   x) { split(v, x, " "); printf "%-48s %7.3f %7.3f %7.3f\n", name, x[1], x[2], x[3]; return x[2] }
    # The median of the ratios of run i of a to run i of b: runs that were taken side by side.
    function paired(a, b,   x, y, n, i, j, t, r) {
        n = split(a, x, " "); split(b, y, " ")
        for (i = 1; i <= n; i++) r[i] = x[i] / y[i]
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
        return (n % 2) ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
    }
    BEGIN {
        printf "\n%d objects, each with its LOD 1 file, %d textures, %.1f MiB; %d jobs, %d processor threads; %d runs, interleaved\n\n",
               objects, textures, sb / 1048576, jobs, threads, runs
        printf "%-48s %7s %7s %7s\n", "s", "min", "median", "max"
        f = row("window: first rows painted", first)
        l = row("window: every row with its checks", list)
        d = row("batch --check --dry-run -j " jobs " (one process)", dry)
        e = row("check LOD0 --lod1 LOD1, " jobs " processes at a time", each)
        b = row("window: Build until its summary", build)
        c = row("batch " batchargs, batch)
        printf "\npeak memory (median, %s): window (listing and build) %.1f MiB, batch %.1f MiB\n",
               method, wpeak / 1024, bpeak / 1024
        printf "processor seconds (median, user and system): the window'\''s Build %.2f, batch %.2f (the whole process)\n",
               wcpu, bcpu
        printf "window said: %s\nbatch said:  %s\n", wsum, bsum
        printf "outputs: %d files, the window'\''s the same bytes as the batch'\''s in every run\n", written
        printf "scrolling: %s\n", scroll
        printf "textures while listing: %s\n\n", opens
        ld = paired(listruns, dryruns); le = paired(listruns, eachruns); bc = paired(buildruns, batchruns)
        printf "(x: the median of the ratios of runs taken side by side)\n"
        printf "listing / batch --check --dry-run  %6.2f x   goal: under %.1f x   %s\n", ld, lgoal, mark(ld < lgoal)
        printf "listing / check processes          %6.2f x   goal: under %.1f x   %s\n", le, lgoal, mark(le < lgoal)
        printf "first rows                         %6.3f s   goal: under %.1f s   %s\n", f, fgoal, mark(f < fgoal)
        printf "build / batch                      %6.2f x   goal: under %.1f x   %s\n", bc, bgoal, mark(bc < bgoal)
        printf "memory / batch                     %6.2f x   goal: under %.1f x   %s\n", wpeak / bpeak, mgoal, mark(wpeak / bpeak < mgoal)
    }'
