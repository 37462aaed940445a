#!/usr/bin/env bash
# Times `meshwright-cli build` with a LOD 1 source against a plain
# `cat LOD0 LOD1 > OUT` on the same generated pair, in the same run, and
# measures the peak resident memory of meshwright-cli.
#
# Usage: bench/run_benchmark.sh [BUILD_DIR]        (default ./build)
#   BUILD_DIR must already hold the targets mw-gen-slt and meshwright-cli.
# Environment:
#   RUNS=5        timed runs of each command
#   MB=50         size of the LOD 0 source in MiB (the LOD 1 source is half)
#   MW_CLI=PATH   use this program instead of BUILD_DIR's meshwright-cli
#
# Builds nothing, needs no display; everything it writes goes to a temporary
# folder that is removed at the end.

set -euo pipefail
export LC_ALL=C # decimal points in EPOCHREALTIME and printf

BUILD_DIR=${1:-./build}
RUNS=${RUNS:-5}
MB=${MB:-50}
TIME_GOAL=2
MEMORY_GOAL=3

die() { echo "run_benchmark: $*" >&2; exit 1; }

[[ -d $BUILD_DIR ]] || die "no build folder $BUILD_DIR (configure and build first, then pass it as argument)"
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number"

find_program() {
    local name=$1 hit
    hit=$(find "$BUILD_DIR" -maxdepth 3 -type f -name "$name" -perm -u+x -print -quit 2>/dev/null)
    [[ -n $hit ]] || die "$name not found in $BUILD_DIR (build it: ninja -C $BUILD_DIR $name)"
    echo "$hit"
}
GEN=$(find_program mw-gen-slt)
CLI=${MW_CLI:-$(find_program meshwright-cli)}

# --- clock -------------------------------------------------------------------
if [[ -n ${EPOCHREALTIME:-} ]]; then
    now() { printf '%s\n' "$EPOCHREALTIME"; }
else
    now() { date +%s.%N; }
fi
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.4f", v[(NR + 1) / 2];
              else printf "%.4f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# --- peak memory ---------------------------------------------------------------
# Prints the peak resident set of the command in KiB.
if [[ ! -x /usr/bin/time && $(id -u) == 0 ]] && command -v apt-get >/dev/null; then
    echo "Installing the Debian package 'time' for /usr/bin/time ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null 2>&1 || true
fi
if [[ -x /usr/bin/time ]]; then
    MEMORY_METHOD="/usr/bin/time -f %M"
    peak_kib() {
        local report=$WORK/time.out
        /usr/bin/time -f %M -o "$report" "$@" || return $?
        tail -n 1 "$report"
    }
else
    # Samples VmHWM (the kernel's own high-water mark) while the command runs;
    # the last sample can miss growth in the final few milliseconds.
    MEMORY_METHOD="VmHWM sampled from /proc (lower bound)"
    peak_kib() {
        local pid peak=0 key value rest status=0
        "$@" &
        pid=$!
        while kill -0 "$pid" 2>/dev/null; do
            while read -r key value rest; do
                [[ $key == VmHWM: ]] && (( value > peak )) && peak=$value
            done < "/proc/$pid/status" 2>/dev/null || true
            sleep 0.002
        done
        wait "$pid" || status=$?
        (( status == 0 )) || return "$status"
        echo "$peak"
    }
fi

# --- files -----------------------------------------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/meshwright-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
LOD0=$WORK/LOD0.slt
LOD1=$WORK/LOD1.slt
OUT=$WORK/OUT.slt
OUT2=$WORK/OUT2.slt
EXPECTED=$WORK/expected.slt
ERRORS=$WORK/cli.err

echo "Generating a pair of ${MB} MiB and $(awk -v m="$MB" 'BEGIN { print m / 2 }') MiB ..."
"$GEN" --mb "$MB" "$LOD0" "$LOD1"
size0=$(stat -c %s "$LOD0")
size1=$(stat -c %s "$LOD1")
lines0=$(wc -l < "$LOD0")
lines1=$(wc -l < "$LOD1")
total=$(( size0 + size1 ))

run_cli() {
    "$CLI" build "$LOD0" --lod1 "$LOD1" -o "$OUT" 2>"$ERRORS" || {
        cat "$ERRORS" >&2
        die "meshwright-cli build failed"
    }
}
run_cat() { cat "$LOD0" "$LOD1" > "$OUT2"; }
# For reference only: build makes its file durable before it replaces the
# target, which plain cat does not.
if sync -d "$LOD0" 2>/dev/null; then
    run_cat_sync() { cat "$LOD0" "$LOD1" > "$OUT2" && sync -d "$OUT2"; }
else
    run_cat_sync() { :; }
fi

# What build must write for a generated pair: the LOD 0 lines with the LOD
# information rewritten, then the LOD 1 block with every "LOD 0" renamed.
awk '!done && index(toupper($0), "NUMBEROFLOD=") {
         print "NumberOfLOD=2\r"; print "UseAutoLOD=T\r"
         print "AutoLOD#0=0.250\r"; print "AutoLOD#1=0.000\r"; done = 1; next }
     { print }' "$LOD0" > "$EXPECTED"
awk 'started || $0 == "[LOD 0]\r" { started = 1; gsub(/LOD 0/, "LOD 1"); print }' "$LOD1" >> "$EXPECTED"

echo "meshwright-cli info on the LOD 0 source:"
"$CLI" info "$LOD0" | sed 's/^/    /' || die "meshwright-cli info refused the generated LOD 0 source"

# Warm the page cache and the programs, and check the output once.
cat "$LOD0" "$LOD1" "$CLI" > /dev/null
run_cat
run_cli
if cmp -s "$OUT" "$EXPECTED"; then
    check="byte for byte as expected"
else
    cmp "$OUT" "$EXPECTED" >&2 || true
    die "the output of build differs from the expected combined file"
fi

# --- timed runs, interleaved so that drift hits both alike --------------------
cli_times=()
cat_times=()
sync_times=()
for (( i = 0; i < RUNS; i++ )); do
    rm -f "$OUT" "$OUT2"
    t0=$(now); run_cli; t1=$(now)
    cli_times+=("$(elapsed "$t0" "$t1")")
    rm -f "$OUT" "$OUT2"
    t0=$(now); run_cat; t1=$(now)
    cat_times+=("$(elapsed "$t0" "$t1")")
    rm -f "$OUT" "$OUT2"
    t0=$(now); run_cat_sync; t1=$(now)
    sync_times+=("$(elapsed "$t0" "$t1")")
done

rm -f "$OUT"
peak=$(peak_kib "$CLI" build "$LOD0" --lod1 "$LOD1" -o "$OUT") || die "meshwright-cli build failed"

cli_median=$(median "${cli_times[@]}")
cat_median=$(median "${cat_times[@]}")
sync_median=$(median "${sync_times[@]}")

awk -v cli="$cli_median" -v cat="$cat_median" -v peak="$peak" -v total="$total" \
    -v s0="$size0" -v s1="$size1" -v l0="$lines0" -v l1="$lines1" -v runs="$RUNS" \
    -v tgoal="$TIME_GOAL" -v mgoal="$MEMORY_GOAL" -v method="$MEMORY_METHOD" \
    -v clis="${cli_times[*]}" -v cats="${cat_times[*]}" -v sync="$sync_median" -v check="$check" 'BEGIN {
    mib = 1048576
    tratio = (cat > 0) ? cli / cat : 0
    mratio = peak * 1024 / total
    printf "\n"
    printf "LOD 0 source           %10d bytes  %8d lines\n", s0, l0
    printf "LOD 1 source           %10d bytes  %8d lines\n", s1, l1
    printf "output check           %s\n", check
    printf "runs                   %d of each, interleaved, page cache warm\n\n", runs
    printf "meshwright-cli build   median %7.3f s   (%s)\n", cli, clis
    printf "cat LOD0 LOD1 > OUT    median %7.3f s   (%s)\n", cat, cats
    if (sync > 0.001)
        printf "cat, then sync -d OUT  median %7.3f s   (reference: build makes its file durable)\n", sync
    printf "\n"
    printf "time ratio             %6.2f x cat              goal: at most %d x   %s\n",
           tratio, tgoal, (tratio <= tgoal) ? "met" : "NOT met"
    if (sync > 0.001)
        printf "                       %6.2f x cat, then sync   (reference)\n", cli / sync
    printf "peak resident memory   %6.2f x size of the pair goal: at most %d x   %s\n",
           mratio, mgoal, (mratio <= mgoal) ? "met" : "NOT met"
    printf "                       %.1f MiB for %.1f MiB of sources, measured with %s\n",
           peak / 1024, total / mib, method
}'
