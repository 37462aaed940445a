#!/usr/bin/env bash
# Times two saves of meshwright-cli against the durable-save floor (mw-floor: the same bytes
# copied to a file beside the target, flushed, renamed over it, folder flushed), interleaved
# in the same run, at three sizes, and measures the peak memory of each against its sources.
#
#   combined   build LOD0 --lod1 LOD1 -o OUT              (LOD 0 and LOD 1 in one file)
#   single     build LOD0 -o OUT --texture other.tga      (the LOD 0 file with a new texture)
#
# Every run replaces the output the run before it wrote, as a repeated save does, and the bytes
# written are compared with an expected file built here by other means after every run.
#
# Usage: bench/run_benchmark.sh [BUILD_DIR]        (default ./build)
#   BUILD_DIR must already hold the targets mw-gen-slt, mw-floor and meshwright-cli.
# Environment:
#   RUNS=5             timed runs of each command at each size
#   MB=50              the middle size of the LOD 0 source in MiB (the LOD 1 source is half)
#   SIZES="a b c"      LOD 0 sizes in MiB to run, instead of MB/4, MB and 4*MB
#   MW_CLI=PATH        use this program instead of BUILD_DIR's meshwright-cli
#
# Exits non-zero when a command fails or writes other bytes than expected; a goal that is
# missed is reported as "NOT met" and is no failure. Builds nothing, needs no display;
# everything it writes goes to a temporary folder that is removed at the end.

set -euo pipefail
export LC_ALL=C # decimal points in EPOCHREALTIME and printf

BUILD_DIR=${1:-./build}
RUNS=${RUNS:-5}
MB=${MB:-50}
TIME_GOAL=1.2   # x the floor's time
MEMORY_GOAL=1.2 # x the size of the sources, raw peak
TEXTURE=other.tga

die() { echo "run_benchmark: $*" >&2; exit 1; }

[[ -d $BUILD_DIR ]] || die "no build folder $BUILD_DIR (configure and build first, then pass it as argument)"
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number"
is_size() { [[ $1 =~ ^[0-9]+(\.[0-9]+)?$ ]] && awk -v m="$1" 'BEGIN { exit !(m > 0 && m <= 4096) }'; }
is_size "$MB" || die "MB must be a size in MiB, above 0 and at most 4096"
if [[ -n ${SIZES:-} ]]; then
    read -r -a sizes <<< "$SIZES"
else
    sizes=("$(awk -v m="$MB" 'BEGIN { print m / 4 }')" "$MB" "$(awk -v m="$MB" 'BEGIN { print m * 4 }')")
fi
(( ${#sizes[@]} > 0 )) || die "SIZES names no size"
for s in "${sizes[@]}"; do is_size "$s" || die "SIZES: $s is no size in MiB between 0 and 4096"; done

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
GEN=$(find_program mw-gen-slt)
FLOOR=$(find_program mw-floor)
CLI=${MW_CLI:-$(find_program meshwright-cli)}


median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.4f", v[(NR + 1) / 2];
              else printf "%.4f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# --- peak memory -----------------------------------------------------------------------------
# Prints the peak resident set of the command in KiB; the command's own output is dropped.
if [[ -x /usr/bin/time ]]; then
    MEMORY_METHOD="/usr/bin/time -f %M"
    peak_kib() {
        local report=$WORK/time.out
        /usr/bin/time -f %M -o "$report" "$@" > /dev/null || return $?
        tail -n 1 "$report"
    }
else
    # Samples VmHWM (the kernel's own high-water mark) while the command runs; the last
    # sample can miss growth in the final few milliseconds.
    MEMORY_METHOD="VmHWM sampled from /proc (lower bound; install the Debian package 'time')"
    peak_kib() {
        local pid peak=0 key value rest status=0
        "$@" > /dev/null &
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

# --- files -------------------------------------------------------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/meshwright-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
LOD0=$WORK/LOD0.slt
LOD1=$WORK/LOD1.slt
ERRORS=$WORK/cli.err
declare -A OUT=([combined]=$WORK/combined.slt [single]=$WORK/single.slt)
declare -A EXPECTED=([combined]=$WORK/combined.expected [single]=$WORK/single.expected)
CASES=(combined single)

# The command of each case, into CMD; its output goes to OUT[case].
case_command() {
    case $1 in
        combined) CMD=("$CLI" build "$LOD0" --lod1 "$LOD1" -o "${OUT[$1]}") ;;
        single) CMD=("$CLI" build "$LOD0" -o "${OUT[$1]}" --texture "$TEXTURE") ;;
    esac
}
run_build() {
    case_command "$1"
    "${CMD[@]}" 2>"$ERRORS" || { cat "$ERRORS" >&2; die "meshwright-cli build ($1) failed"; }
}
# The floor writes the expected bytes over the same target the build replaces.
run_floor() { "$FLOOR" "${EXPECTED[$1]}" "${OUT[$1]}" || die "mw-floor ($1) failed"; }

check_bytes() { # case, who wrote it
    cmp -s "${OUT[$1]}" "${EXPECTED[$1]}" && return 0
    cmp "${OUT[$1]}" "${EXPECTED[$1]}" >&2 || true
    die "$2 ($1) wrote other bytes than expected"
}

# What build must write for a generated pair, built without the program:
#   combined: the LOD 0 lines with the LOD information rewritten, then the LOD 1 block with
#             every "LOD 0" renamed;
#   single:   the LOD 0 lines with the texture map line replaced.
make_expected() {
    awk '!done && index(toupper($0), "NUMBEROFLOD=") {
             print "NumberOfLOD=2\r"; print "UseAutoLOD=T\r"
             print "AutoLOD#0=0.250\r"; print "AutoLOD#1=0.000\r"; done = 1; next }
         { print }' "$LOD0" > "${EXPECTED[combined]}"
    awk 'started || $0 == "[LOD 0]\r" { started = 1; gsub(/LOD 0/, "LOD 1"); print }' "$LOD1" \
        >> "${EXPECTED[combined]}"
    awk -v texture="$TEXTURE" '!done && index(toupper($0), "TEXTUREMAP=") {
             print "TextureMap=" texture "\r"; done = 1; next }
         { print }' "$LOD0" > "${EXPECTED[single]}"
}

# --- the baseline: a Qt Core process that does nothing ------------------------------------------
baseline=$(peak_kib "$CLI" --version 2>/dev/null) || die "meshwright-cli --version failed"

# --- one size --------------------------------------------------------------------------------------
# Appends one row per case to ROWS: case lod0_mib sources_bytes output_bytes build_median
# floor_median peak_kib.
ROWS=()
checks=0
bench_size() {
    local mb=$1 c i t0 t1 size0 size1
    "$GEN" --mb "$mb" "$LOD0" "$LOD1"
    size0=$(stat -c %s "$LOD0")
    size1=$(stat -c %s "$LOD1")
    make_expected
    "$CLI" info "$LOD0" > /dev/null 2>"$ERRORS" || { cat "$ERRORS" >&2; die "meshwright-cli info refused the generated LOD 0 source"; }
    rm -f "${OUT[@]}"
    # Nothing left for the disk to write while the clock runs, and every input in the cache.
    sync -f "$WORK" 2>/dev/null || sync
    cat "$LOD0" "$LOD1" "${EXPECTED[@]}" "$CLI" "$FLOOR" > /dev/null

    # The first, untimed runs create the outputs that every timed run replaces.
    for c in "${CASES[@]}"; do
        run_build "$c"; check_bytes "$c" "meshwright-cli build"
        run_floor "$c"; check_bytes "$c" "mw-floor"
    done

    declare -A build_times=() floor_times=()
    for (( i = 0; i < RUNS; i++ )); do
        for c in "${CASES[@]}"; do
            # Which goes first swaps every run, so that drift hits both alike.
            local order=(build floor)
            (( i % 2 )) && order=(floor build)
            for who in "${order[@]}"; do
                t0=$(now); "run_$who" "$c"; t1=$(now)
                if [[ $who == build ]]; then
                    build_times[$c]+=" $(elapsed "$t0" "$t1")"
                    check_bytes "$c" "meshwright-cli build"
                else
                    floor_times[$c]+=" $(elapsed "$t0" "$t1")"
                    check_bytes "$c" "mw-floor"
                fi
                checks=$(( checks + 1 ))
            done
        done
    done

    local peak sources out
    for c in "${CASES[@]}"; do
        case_command "$c"
        peak=$(peak_kib "${CMD[@]}" 2>"$ERRORS") || { cat "$ERRORS" >&2; die "meshwright-cli build ($c) failed"; }
        check_bytes "$c" "meshwright-cli build"
        checks=$(( checks + 1 ))
        sources=$size0
        [[ $c == combined ]] && sources=$(( size0 + size1 ))
        out=$(stat -c %s "${EXPECTED[$c]}")
        # shellcheck disable=SC2086 # the lists of times split into words on purpose
        ROWS+=("$c $mb $sources $out $(median ${build_times[$c]}) $(median ${floor_times[$c]}) $peak")
        # shellcheck disable=SC2086
        printf '  %-8s LOD 0 %7s MiB  build %s s   floor %s s   peak %d KiB\n' "$c" "$mb" \
            "$(printf '%s' "${build_times[$c]# }" | tr ' ' ',')" \
            "$(printf '%s' "${floor_times[$c]# }" | tr ' ' ',')" "$peak"
    done
    rm -f "$LOD0" "$LOD1" "${EXPECTED[@]}" "${OUT[@]}"
}

echo "meshwright-cli against the durable-save floor; $RUNS timed runs of each, interleaved, page cache warm"
echo "LOD 0 sizes: ${sizes[*]} MiB (LOD 1 half as large)"
for s in "${sizes[@]}"; do
    bench_size "$s"
done

printf '%s\n' "${ROWS[@]}" | awk -v tgoal="$TIME_GOAL" -v mgoal="$MEMORY_GOAL" -v base="$baseline" \
    -v method="$MEMORY_METHOD" -v checks="$checks" '
    function mark(ok) { return ok ? "met" : "NOT met" }
    {
        c = $1; mib = 1048576
        src = $3 / mib; out = $4 / mib; b = $5; f = $6; peak = $7 / 1024
        t = b / f; m = peak / src; net = (peak - base / 1024) / src
        rows[NR] = sprintf("%-9s %7.1f %8.1f %7.1f %8.3f %7.3f %6.2f %8.2f %6.2f %8.1f %6.2f %9.2f",
                           c, $2, src, out, b, f, t, 1000 * b / out, 1000 * f / out, peak, m, net)
        if (!(c in seen)) { seen[c] = 1; name[++cases] = c; tok[c] = 1; mok[c] = 1 }
        tlist[c] = tlist[c] sprintf(" %5.2f", t)
        mlist[c] = mlist[c] sprintf(" %5.2f", m)
        if (t > tgoal) tok[c] = 0
        if (m > mgoal) mok[c] = 0
        if (c == name[1]) sizes = sizes " " $2
    }
    END {
        printf "\n"
        printf "                  size in MiB          median time in s      ms per MiB out    peak memory\n"
        printf "case        LOD 0  sources  output    build   floor  ratio    build  floor      MiB  x src net x src\n"
        for (i = 1; i <= NR; i++) print rows[i]
        printf "\n"
        printf "ratio: build time / floor time; x src: peak / size of the sources the case reads (MiB per MiB);\n"
        printf "net x src: (peak - %.1f MiB) / sources, where %.1f MiB is the peak of meshwright-cli --version,\n",
               base / 1024, base / 1024
        printf "a Qt Core process that does nothing: a note only, the memory goal uses the raw x src.\n"
        printf "Peak memory measured with %s; output bytes matched after all %d runs.\n\n", method, checks
        printf "goals, at LOD 0 sizes%s MiB:\n", sizes
        for (i = 1; i <= cases; i++) {
            c = name[i]
            printf "  %-8s time   at most %.1f x the floor:   %s   %s\n", c, tgoal, tlist[c], mark(tok[c])
            printf "  %-8s memory at most %.1f x the sources: %s   %s\n", c, mgoal, mlist[c], mark(mok[c])
        }
    }'
