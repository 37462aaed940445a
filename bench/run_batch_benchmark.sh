#!/usr/bin/env bash
# Times `meshwright-cli batch` on many small objects against a shell loop of
# single `meshwright-cli build` calls on the same rows, and against `cp -r` of
# the same output files followed by one `sync` (the floor for writing them
# durably), all in the same run. Checks that every way writes the same bytes.
#
# Usage: bench/run_batch_benchmark.sh [BUILD_DIR]        (default ./build)
#   BUILD_DIR must already hold the targets mw-gen-slt and meshwright-cli.
# Environment:
#   ROWS=10000    objects (every second one with a LOD 1 source)
#   JOBS=         --jobs for batch (default: the program's own)
#   MW_CLI=PATH   use this program instead of BUILD_DIR's meshwright-cli
#   TMPDIR        where the files go (the disk being measured)
#
# Builds nothing, needs no display; everything it writes goes to a temporary
# folder that is removed at the end.

set -euo pipefail
export LC_ALL=C

BUILD_DIR=${1:-./build}
ROWS=${ROWS:-10000}
LOOP_GOAL=20
COPY_GOAL=2

die() { echo "run_batch_benchmark: $*" >&2; exit 1; }

[[ -d $BUILD_DIR ]] || die "no build folder $BUILD_DIR (configure and build first, then pass it as argument)"
[[ $ROWS =~ ^[1-9][0-9]*$ ]] || die "ROWS must be a positive whole number"

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
GEN=$(find_program mw-gen-slt)
CLI=${MW_CLI:-$(find_program meshwright-cli)}
GEN=$(absolute "$GEN")
CLI=$(absolute "$CLI")
JOBS_ARGS=()
[[ -n ${JOBS:-} ]] && JOBS_ARGS=(--jobs "$JOBS")


WORK=$(mktemp -d "${TMPDIR:-/tmp}/meshwright-batch-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

echo "Generating $ROWS small objects ..."
"$GEN" --objects "$ROWS" .
sources=$(find src -type f | wc -l)
source_bytes=$(du -sb src | cut -f1)

# The manifest as fields separated by | for the shell loop (CSV quotes undone;
# tabs would run together in read).
awk '
    NR > 1 {
        out = ""; field = ""; quoted = 0
        line = $0; sub(/\r$/, "", line)
        for (i = 1; i <= length(line); i++) {
            c = substr(line, i, 1)
            if (quoted) {
                if (c == "\"" && substr(line, i + 1, 1) == "\"") { field = field "\""; i++ }
                else if (c == "\"") quoted = 0
                else field = field c
            } else if (c == "\"") quoted = 1
            else if (c == ",") { out = out field "|"; field = "" }
            else field = field c
        }
        print out field
    }' manifest.csv > rows.tsv

build_one() {
    local lod0=$1 lod1=$2 texture=$3 colorkey=$4 autolod=$5 output=$6
    local args=(build "$lod0" -o "loop/${output#out/}")
    [[ -n $lod1 ]] && args+=(--lod1 "$lod1")
    [[ -n $texture ]] && args+=(--texture "$texture")
    if [[ $colorkey == none ]]; then args+=(--no-colorkey)
    elif [[ -n $colorkey ]]; then args+=(--colorkey "$colorkey"); fi
    [[ -n $autolod ]] && args+=(--autolod "$autolod")
    "$CLI" "${args[@]}"
}

# Warm the page cache and the program.
find src -type f -exec cat {} + > /dev/null
cat "$CLI" > /dev/null
mkdir -p loop out each copy
sync

echo "Single builds in a shell loop ..."
t0=$(now)
while IFS="|" read -r lod0 lod1 texture colorkey autolod output; do
    build_one "$lod0" "$lod1" "$texture" "$colorkey" "$autolod" "$output" || die "build failed for $lod0"
done < rows.tsv
t1=$(now)
loop_time=$(elapsed "$t0" "$t1")
sync

echo "batch ..."
t0=$(now)
"$CLI" batch manifest.csv "${JOBS_ARGS[@]}" 2> batch.err || { cat batch.err >&2; die "batch failed"; }
t1=$(now)
batch_time=$(elapsed "$t0" "$t1")
sync

echo "batch --sync-each ..."
sed 's|,out/|,each/|' manifest.csv > manifest_each.csv
t0=$(now)
"$CLI" batch manifest_each.csv --sync-each "${JOBS_ARGS[@]}" 2> each.err || { cat each.err >&2; die "batch --sync-each failed"; }
t1=$(now)
each_time=$(elapsed "$t0" "$t1")
sync

echo "cp -r of the outputs, then sync ..."
rmdir copy
t0=$(now)
cp -r loop copy
sync
t1=$(now)
copy_time=$(elapsed "$t0" "$t1")

diff -r loop out > /dev/null || die "batch wrote other bytes than the single builds"
diff -r loop each > /dev/null || die "batch --sync-each wrote other bytes than the single builds"
outputs=$(find out -type f | wc -l)
[[ $outputs == "$ROWS" ]] || die "batch wrote $outputs files for $ROWS rows"
output_bytes=$(du -sb out | cut -f1)

awk -v rows="$ROWS" -v sources="$sources" -v sb="$source_bytes" -v ob="$output_bytes" \
    -v loop="$loop_time" -v batch="$batch_time" -v each="$each_time" -v copy="$copy_time" \
    -v lgoal="$LOOP_GOAL" -v cgoal="$COPY_GOAL" -v summary="$(tail -n 1 batch.err)" 'BEGIN {
    printf "\n"
    printf "rows                      %d (%d source files, %.1f MiB; outputs %.1f MiB)\n", rows, sources, sb / 1048576, ob / 1048576
    printf "output check              batch and batch --sync-each wrote the same bytes as single builds\n"
    printf "batch said                %s\n\n", summary
    printf "shell loop of builds      %8.3f s   %7.0f rows/s\n", loop, rows / loop
    printf "batch                     %8.3f s   %7.0f rows/s\n", batch, rows / batch
    printf "batch --sync-each         %8.3f s   %7.0f rows/s\n", each, rows / each
    printf "cp -r outputs, then sync  %8.3f s\n\n", copy
    lr = loop / batch; cr = batch / copy
    printf "loop / batch              %6.1f x   goal: at least %d x   %s\n", lr, lgoal, (lr >= lgoal) ? "met" : "NOT met"
    printf "batch / (cp -r + sync)    %6.2f x   goal: at most %d x    %s\n", cr, cgoal, (cr <= cgoal) ? "met" : "NOT met"
    printf "batch --sync-each / cp    %6.2f x   (reference: one flush per output)\n", each / copy
}'
