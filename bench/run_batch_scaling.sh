#!/usr/bin/env bash
# How `meshwright-cli batch` scales with its jobs: many small objects built
# into new outputs and over existing ones, with 1, 2, 4, 8 and all processor
# threads, against `cp -r` of the same outputs followed by one `sync` (the
# floor for writing them durably), and `rm -rf` of that copy (what freeing as
# many files costs, which replacing them adds). Runs interleave, so that a slower stretch
# of the machine falls on every column alike; min, median and max of each.
#
# Usage: bench/run_batch_scaling.sh [BUILD_DIR]           (default ./build)
#   BUILD_DIR must already hold the targets mw-gen-slt and meshwright-cli.
# Environment:
#   ROWS=100000   objects (every second one with a LOD 1 source)
#   JOBS_LIST     the --jobs values (default "1 2 4 8 N", N the thread count)
#   RUNS=3        runs of each
#   MW_CLI=PATH   use this program instead of BUILD_DIR's meshwright-cli
#   TMPDIR        where the files go (the disk being measured)
#   CALLS_ROWS=2000  rows of a batch under `strace -c -f` (8 jobs, new and
#                 replacing outputs) whose system calls a row are listed
#                 first; 0 skips it, as does a machine without strace

set -euo pipefail
export LC_ALL=C

BUILD_DIR=${1:-./build}
ROWS=${ROWS:-100000}
RUNS=${RUNS:-3}
CALLS_ROWS=${CALLS_ROWS:-2000}
THREADS=$(nproc)
JOBS_LIST=${JOBS_LIST:-"1 2 4 8 $THREADS"}

die() { echo "run_batch_scaling: $*" >&2; exit 1; }

[[ -d $BUILD_DIR ]] || die "no build folder $BUILD_DIR (configure and build first, then pass it as argument)"
[[ $ROWS =~ ^[1-9][0-9]*$ ]] || die "ROWS must be a positive whole number"
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number"
[[ $CALLS_ROWS =~ ^[0-9]+$ ]] || die "CALLS_ROWS must be a whole number"

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
GEN=$(find_program mw-gen-slt)
CLI=${MW_CLI:-$(find_program meshwright-cli)}
GEN=$(absolute "$GEN")
CLI=$(absolute "$CLI")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/meshwright-batch-scaling.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

echo "Generating $ROWS small objects ..."
"$GEN" --objects "$ROWS" .
fs=$(df -T . | awk 'NR == 2 { print $2 }')
find src -type f -exec cat {} + > /dev/null
cat "$CLI" > /dev/null

batch() { # JOBS: prints the seconds the batch took
    local t0 t1
    sync
    t0=$(now)
    "$CLI" batch manifest.csv --jobs "$1" 2> batch.err || { cat batch.err >&2; die "batch --jobs $1 failed"; }
    t1=$(now)
    elapsed "$t0" "$t1"
}

# The system calls a row makes, by call: a batch of the first rows, traced, into new outputs and
# then over them. strace slows the batch down; only the counts are kept.
if ((CALLS_ROWS > 0)) && command -v strace > /dev/null; then
    head -n $((CALLS_ROWS + 1)) manifest.csv > calls.csv
    rows=$(($(wc -l < calls.csv) - 1))
    rm -rf out && mkdir out
    for kind in new replacing; do
        strace -c -f -o "calls.$kind" "$CLI" batch calls.csv --jobs 8 2> batch.err \
            || { cat batch.err >&2; die "traced batch failed"; }
    done
    echo
    echo "System calls a row ($rows rows, 8 jobs, under strace -c -f; at least 0.5 a row):"
    awk -v rows="$rows" '
        FNR == 1 { kind = (FILENAME ~ /new$/) ? "new" : "replacing" }
        $NF == "total" { total[kind] = $4; next }
        /^ *[0-9.]+ +[0-9.]+ +[0-9]+ +[0-9]+/ { n = $4; if (n / rows >= 0.5) { calls[$NF] = 1; c[kind, $NF] = n } }
        END {
            for (name in calls) printf "| %s | %.2f | %.2f |\n", name, c["new", name] / rows, c["replacing", name] / rows
            printf "| ~all calls | %.1f | %.1f |\n", total["new"] / rows, total["replacing"] / rows
        }' calls.new calls.replacing | sort | sed 's/^| ~/| /' > calls.table
    printf "| call | new outputs | replacing |\n|---|---|---|\n"
    cat calls.table
fi

: > times
for ((run = 1; run <= RUNS; run++)); do
    echo "Run $run of $RUNS ..."
    for jobs in $JOBS_LIST; do
        rm -rf out && mkdir out
        echo "new $jobs $(batch "$jobs")" >> times
        echo "replacing $jobs $(batch "$jobs")" >> times
        if [[ ! -d reference ]]; then
            cp -r out reference
        else
            diff -r reference out > /dev/null || die "batch --jobs $jobs wrote other bytes than the first run"
        fi
    done
    rm -rf copy
    sync
    t0=$(now)
    cp -r out copy
    sync
    t1=$(now)
    echo "floor 0 $(elapsed "$t0" "$t1")" >> times
    # Freeing as many files: what replacing them costs the file system and the disk at least.
    t0=$(now)
    rm -rf copy
    sync
    t1=$(now)
    echo "free 0 $(elapsed "$t0" "$t1")" >> times
done
outputs=$(find out -type f | wc -l)
[[ $outputs == "$ROWS" ]] || die "batch wrote $outputs files for $ROWS rows"

awk -v rows="$ROWS" -v fs="$fs" -v runs="$RUNS" -v threads="$THREADS" -v order="$JOBS_LIST" '
    { t[$1 " " $2] = t[$1 " " $2] " " $3 }
    function stats(key,   n, v, i, j, x) {
        n = split(substr(t[key], 2), v, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
        smin = v[1]; smax = v[n]; smed = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
        stats("floor 0"); floor = smed
        printf "\n%d rows, %s, %d runs each, %d processor threads\n", rows, fs, runs, threads
        printf "cp -r + sync (floor): %.2f s median (%.2f-%.2f)\n", smed, smin, smax
        stats("free 0")
        printf "rm -rf of those files + sync: %.2f s median (%.2f-%.2f)\n\n", smed, smin, smax
        printf "| jobs | new outputs, s (min/median/max) | new / floor | new: speed-up over 1 job | replacing, s (min/median/max) | replacing: speed-up over 1 job |\n"
        printf "|---|---|---|---|---|---|\n"
        n = split(order, jobs, " ")
        stats("new " jobs[1]); newOne = smed
        stats("replacing " jobs[1]); one = smed
        for (i = 1; i <= n; i++) {
            stats("new " jobs[i]); nmin = smin; nmed = smed; nmax = smax
            stats("replacing " jobs[i])
            printf "| %s | %.2f / %.2f / %.2f | %.2fx | %.2fx | %.2f / %.2f / %.2f | %.2fx |\n", jobs[i], nmin, nmed, nmax, nmed / floor, newOne / nmed, smin, smed, smax, one / smed
        }
    }' times
