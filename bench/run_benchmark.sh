#!/usr/bin/env bash
# Times two saves of meshwright-cli against the durable-save floor, interleaved in the same run,
# at three sizes, and measures the peak memory of each beside its times.
#
# The floor (mw-floor) is the least a durable save of the same bytes costs here: the expected
# output copied to a file beside the target through one page-aligned 1 MiB buffer, every write a
# whole block at a 1 MiB-aligned offset, the disk told to start writing every 8 MiB, then
# flushed, renamed over the target, its folder flushed. The earlier floor (mw-floor --earlier,
# each read written as it came and everything left to the final flush) is timed beside it, so
# that figures measured against it stay comparable.
#
#   combined   build LOD0 --lod1 LOD1 -o OUT              (LOD 0 and LOD 1 in one file)
#   single     build LOD0 -o OUT --texture other.tga      (the LOD 0 file with a new texture)
#
# Every run replaces the output the run before it wrote, as a repeated save does, and the bytes
# written are compared with an expected file built here by other means after every run.
#
# Then, where it may make and mount one (root, a loop device, xfsprogs), the single-LOD rewrite
# on an XFS image with reflink, a copy-on-write file system: there the output may share the
# unchanged blocks of its source, which `filefrag -v` shows. Last, the texture benchmark
# (mw-bench-texture) when it was built.
#
# Usage: bench/run_benchmark.sh [BUILD_DIR]        (default ./build)
#   BUILD_DIR must already hold the targets mw-gen-slt, mw-floor and meshwright-cli.
# Environment:
#   RUNS=9             timed runs of each command at each size
#   MB=50              the middle size of the LOD 0 source in MiB (the LOD 1 source is half)
#   SIZES="a b c"      LOD 0 sizes in MiB to run, instead of MB/4, MB and 4*MB
#   GOAL_SIZES="12.5 50 200"  the sizes the goals are judged at (those of them that are run)
#   COW=0              leave out the copy-on-write case
#   COW_SIZES="50 200" LOD 0 sizes of the copy-on-write case
#   TEXTURE_RUNS=7     runs of the texture benchmark (0 leaves it out)
#   MW_CLI=PATH        use this program instead of BUILD_DIR's meshwright-cli; or several,
#                      "NAME=PATH NAME=PATH ...", each timed in turn within every run, a row each
#   MW_FLOOR=PATH      use this floor instead of BUILD_DIR's mw-floor
#   MW_TEXTURE_BENCH=PATH  use this texture benchmark instead of BUILD_DIR's mw-bench-texture
#   BUILD_OPTIONS="..."    options every build takes besides its case's ("--check": the checks too)
#   TMPDIR             where the files go: the file system being measured
#
# Exits non-zero when a command fails or writes other bytes than expected; a goal that is
# missed is reported as "NOT met" and is no failure. Builds nothing, needs no display;
# everything it writes goes to a temporary folder that is removed at the end.

set -euo pipefail
export LC_ALL=C # decimal points in EPOCHREALTIME and printf

BUILD_DIR=${1:-./build}
RUNS=${RUNS:-9}
MB=${MB:-50}
GOAL_SIZES=${GOAL_SIZES:-12.5 50 200}
COW=${COW:-1}
COW_SIZES=${COW_SIZES:-50 200}
TEXTURE_RUNS=${TEXTURE_RUNS:-7}
# x the floor's median: the median build of each case, and every single build.
declare -A TIME_GOAL=([combined]=1.1 [single]=1.05)
WORST_GOAL=1.3
COW_GOAL=0.5    # x the floor on the copy-on-write file system, single-LOD rewrite
MEMORY_GOAL=32  # MiB of peak above the idle process's own, whatever the size of the sources
TEXTURE=other.tga

die() { echo "run_benchmark: $*" >&2; exit 1; }

[[ -d $BUILD_DIR ]] || die "no build folder $BUILD_DIR (configure and build first, then pass it as argument)"
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number"
[[ $TEXTURE_RUNS =~ ^[0-9]+$ ]] || die "TEXTURE_RUNS must be a whole number"
is_size() { [[ $1 =~ ^[0-9]+(\.[0-9]+)?$ ]] && awk -v m="$1" 'BEGIN { exit !(m > 0 && m <= 4096) }'; }
is_size "$MB" || die "MB must be a size in MiB, above 0 and at most 4096"
if [[ -n ${SIZES:-} ]]; then
    read -r -a sizes <<< "$SIZES"
else
    sizes=("$(awk -v m="$MB" 'BEGIN { print m / 4 }')" "$MB" "$(awk -v m="$MB" 'BEGIN { print m * 4 }')")
fi
read -r -a cow_sizes <<< "$COW_SIZES"
(( ${#sizes[@]} > 0 )) || die "SIZES names no size"
for s in "${sizes[@]}" "${cow_sizes[@]}"; do is_size "$s" || die "$s is no size in MiB between 0 and 4096"; done

# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"
# shellcheck source=tools/packages.sh
. "$(dirname "$0")/../tools/packages.sh"
GEN=$(find_program mw-gen-slt)
FLOOR=${MW_FLOOR:-$(find_program mw-floor)}
# The programs timed: names and paths.
PROGRAMS=()
declare -A PROGRAM=()
if [[ ${MW_CLI:-} == *=* ]]; then
    for entry in $MW_CLI; do
        [[ $entry == *=* && -x ${entry#*=} ]] || die "MW_CLI: $entry is no NAME=PATH of a program"
        PROGRAMS+=("${entry%%=*}")
        PROGRAM[${entry%%=*}]=${entry#*=}
    done
else
    PROGRAMS=(build)
    PROGRAM[build]=${MW_CLI:-$(find_program meshwright-cli)}
fi
CLI=${PROGRAM[${PROGRAMS[0]}]}
read -r -a BUILD_OPTS <<< "${BUILD_OPTIONS:-}"

# min, median and max of the numbers given, as "min median max".
spread() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.4f %.4f %.4f", v[1], m, v[NR] }'
}

# --- files -------------------------------------------------------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/meshwright-bench.XXXXXX")
MOUNTED=
LOOP_DEVICE=
cleanup() {
    if [[ -n $MOUNTED ]]; then
        umount "$MOUNTED" 2>/dev/null || umount -l "$MOUNTED" 2>/dev/null || true
    fi
    [[ -n $LOOP_DEVICE ]] && losetup -d "$LOOP_DEVICE" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
ERRORS=$WORK/cli.err

# Where the files of a size go: set_folder DIR.
set_folder() {
    DIR=$1
    LOD0=$DIR/LOD0.slt
    LOD1=$DIR/LOD1.slt
    declare -g -A OUT=([combined]=$DIR/combined.slt [single]=$DIR/single.slt)
    declare -g -A EXPECTED=([combined]=$DIR/combined.expected [single]=$DIR/single.expected)
}

# The command of each case, into CMD; its output goes to OUT[case].
case_command() {
    case $1 in
        combined) CMD=("$CLI" build "$LOD0" --lod1 "$LOD1" -o "${OUT[$1]}") ;;
        single) CMD=("$CLI" build "$LOD0" -o "${OUT[$1]}" --texture "$TEXTURE") ;;
    esac
    CMD+=("${BUILD_OPTS[@]}")
}
run_build() {
    case_command "$1"
    "${CMD[@]}" 2>"$ERRORS" || { cat "$ERRORS" >&2; die "meshwright-cli build ($1) failed"; }
}
# The floors write the expected bytes over the same target the build replaces.
run_floor() { "$FLOOR" "${EXPECTED[$1]}" "${OUT[$1]}" || die "mw-floor ($1) failed"; }
run_earlier_floor() { "$FLOOR" --earlier "${EXPECTED[$1]}" "${OUT[$1]}" || die "mw-floor --earlier ($1) failed"; }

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

# The file system a folder lies on, and what it is on.
describe_folder() {
    local type source
    type=$(findmnt -n -o FSTYPE -T "$1" 2>/dev/null || stat -f -c %T "$1" 2>/dev/null || echo unknown)
    source=$(df -P "$1" 2>/dev/null | awk 'NR == 2 { print $1 }')
    echo "$type on ${source:-an unknown device}"
}

# --- the baseline: a Qt Core process that does nothing ------------------------------------------
baseline=$(peak_kib "$CLI" --version 2>/dev/null) || die "meshwright-cli --version failed"

# --- one size --------------------------------------------------------------------------------------
# Appends one row per case to ROWS: label case lod0_mib sources_bytes output_bytes build(min
# median max) floor(min median max) worst_ratio peak_kib.
ROWS=()
checks=0
bench_size() { # label, LOD 0 size, cases...
    local label=$1 mb=$2 c i t0 t1 size0 size1
    shift 2
    local cases=("$@")
    "$GEN" --mb "$mb" "$LOD0" "$LOD1"
    size0=$(stat -c %s "$LOD0")
    size1=$(stat -c %s "$LOD1")
    make_expected
    "$CLI" info "$LOD0" > /dev/null 2>"$ERRORS" || { cat "$ERRORS" >&2; die "meshwright-cli info refused the generated LOD 0 source"; }
    rm -f "${OUT[@]}"
    # Nothing left for the disk to write while the clock runs, and every input in the cache.
    sync -f "$DIR" 2>/dev/null || sync
    cat "$LOD0" "$LOD1" "${EXPECTED[@]}" "${PROGRAM[@]}" "$FLOOR" > /dev/null

    # The first, untimed runs create the outputs that every timed run replaces.
    local p who
    for c in "${cases[@]}"; do
        for p in "${PROGRAMS[@]}"; do
            CLI=${PROGRAM[$p]}
            run_build "$c"; check_bytes "$c" "$p"
        done
        run_floor "$c"; check_bytes "$c" "mw-floor"
        run_earlier_floor "$c"; check_bytes "$c" "mw-floor --earlier"
    done

    declare -A build_times=() floor_times=() earlier_times=()
    local turn=("${PROGRAMS[@]}" floor earlier) order k n=$(( ${#PROGRAMS[@]} + 2 ))
    for (( i = 0; i < RUNS; i++ )); do
        for c in "${cases[@]}"; do
            # Who goes first turns every run, so that drift hits all alike.
            order=()
            for (( k = 0; k < n; k++ )); do order+=("${turn[(i + k) % n]}"); done
            for who in "${order[@]}"; do
                if [[ $who == floor ]]; then
                    t0=$(now); run_floor "$c"; t1=$(now)
                    floor_times[$c]+=" $(elapsed "$t0" "$t1")"
                    check_bytes "$c" "mw-floor"
                elif [[ $who == earlier ]]; then
                    t0=$(now); run_earlier_floor "$c"; t1=$(now)
                    earlier_times[$c]+=" $(elapsed "$t0" "$t1")"
                    check_bytes "$c" "mw-floor --earlier"
                else
                    CLI=${PROGRAM[$who]}
                    t0=$(now); run_build "$c"; t1=$(now)
                    build_times[$who|$c]+=" $(elapsed "$t0" "$t1")"
                    check_bytes "$c" "$who"
                fi
                checks=$(( checks + 1 ))
            done
        done
    done

    local peak sources out b f e worst shared
    for c in "${cases[@]}"; do
      for p in "${PROGRAMS[@]}"; do
        CLI=${PROGRAM[$p]}
        # The blocks the last build's output shares with other files (filefrag -v).
        shared=-
        if [[ $label == cow ]]; then
            run_build "$c"; check_bytes "$c" "meshwright-cli build"
            checks=$(( checks + 1 ))
            shared=$(filefrag -v "${OUT[$c]}" | awk -F: '
                $1 ~ /^ *[0-9]+$/ { n = split($4, len, " "); total += len[1]; if ($0 ~ /shared/) s += len[1] }
                END { printf "%d/%d", s, total }')
            echo "  filefrag -v of the last single-LOD output on $label:"
            filefrag -v "${OUT[$c]}" | sed 's/^/    /' | head -n 12
        fi
        case_command "$c"
        peak=$(peak_kib "${CMD[@]}" 2>"$ERRORS") || { cat "$ERRORS" >&2; die "meshwright-cli build ($c) failed"; }
        check_bytes "$c" "meshwright-cli build"
        checks=$(( checks + 1 ))
        sources=$size0
        [[ $c == combined ]] && sources=$(( size0 + size1 ))
        out=$(stat -c %s "${EXPECTED[$c]}")
        # shellcheck disable=SC2086 # the lists of times split into words on purpose
        b=$(spread ${build_times[$p|$c]})
        # shellcheck disable=SC2086
        f=$(spread ${floor_times[$c]})
        # shellcheck disable=SC2086
        e=$(spread ${earlier_times[$c]})
        # The slowest single build against the floor's median.
        worst=$(awk -v b="$b" -v f="$f" 'BEGIN { split(b, x, " "); split(f, y, " "); printf "%.3f", x[3] / y[2] }')
        ROWS+=("$label $c $mb $sources $out $b $f $worst $peak $shared $p $e")
        printf '  %-4s %-8s LOD 0 %6s MiB  %s %s s   floor %s s   earlier floor %s s   peak %d KiB\n' "$label" "$c" \
            "$mb" "$p" "$(printf '%s' "${build_times[$p|$c]# }" | tr ' ' ',')" \
            "$(printf '%s' "${floor_times[$c]# }" | tr ' ' ',')" \
            "$(printf '%s' "${earlier_times[$c]# }" | tr ' ' ',')" "$peak"
      done
    done
    rm -f "$LOD0" "$LOD1" "${EXPECTED[@]}" "${OUT[@]}"
}

echo "meshwright-cli against the durable-save floor; $RUNS timed runs of each, interleaved, page cache warm"
echo "LOD 0 sizes: ${sizes[*]} MiB (LOD 1 half as large)"
(( ${#BUILD_OPTS[@]} == 0 )) || echo "every build with: ${BUILD_OPTS[*]}"
set_folder "$WORK"
FS_MAIN=$(describe_folder "$WORK")
echo "file system: $FS_MAIN ($WORK)"
for s in "${sizes[@]}"; do
    bench_size main "$s" combined single
done

# --- the copy-on-write file system ----------------------------------------------------------------
# An XFS image with reflink in the work folder, mounted through a loop device that reads and
# writes the image directly, past the page cache of the file system below (otherwise a flush on
# XFS flushes whatever the image has gathered there too). Says why not where it may not.
COW_NOTE=
make_cow_folder() {
    local image=$WORK/cow.img mnt=$WORK/cow largest=0 s
    [[ $(id -u) -eq 0 ]] || { COW_NOTE="not run: mounting an image needs root"; return 1; }
    if ! command -v mkfs.xfs > /dev/null; then
        install_missing xfsprogs > /dev/null 2>&1 || true
        command -v mkfs.xfs > /dev/null || { COW_NOTE="not run: mkfs.xfs missing (Debian package xfsprogs)"; return 1; }
    fi
    for s in "${cow_sizes[@]}"; do largest=$(awk -v a="$largest" -v b="$s" 'BEGIN { print (b > a) ? b : a }'); done
    # The source, the expected file, the output and the temporaries of build and floor.
    local mib
    mib=$(awk -v m="$largest" 'BEGIN { printf "%d", m * 5 + 512 }')
    truncate -s "${mib}M" "$image" || { COW_NOTE="not run: cannot make a ${mib} MiB image in $WORK"; return 1; }
    mkfs.xfs -q -m reflink=1 "$image" > "$ERRORS" 2>&1 || { COW_NOTE="not run: mkfs.xfs failed: $(head -n 1 "$ERRORS")"; return 1; }
    mkdir -p "$mnt"
    LOOP_DEVICE=$(losetup --direct-io=on --find --show "$image" 2> "$ERRORS") \
        || { LOOP_DEVICE=; COW_NOTE="not run: no loop device for the image: $(head -n 1 "$ERRORS")"; return 1; }
    mount "$LOOP_DEVICE" "$mnt" 2> "$ERRORS" || { COW_NOTE="not run: cannot mount an XFS image here: $(head -n 1 "$ERRORS")"; return 1; }
    MOUNTED=$mnt
    set_folder "$mnt"
    return 0
}
if [[ $COW == 0 ]]; then
    COW_NOTE="left out (COW=0)"
elif make_cow_folder; then
    FS_COW="$(describe_folder "$DIR") (an image in the folder above, reflink on, through a loop device with direct I/O)"
    echo "copy-on-write file system: $FS_COW"
    for s in "${cow_sizes[@]}"; do
        bench_size cow "$s" single
    done
fi
[[ -n $COW_NOTE ]] && echo "copy-on-write case $COW_NOTE"

# --- the table ------------------------------------------------------------------------------------
printf '%s\n' "${ROWS[@]}" | awk -v base="$baseline" -v method="$MEMORY_METHOD" -v checks="$checks" \
    -v goalsizes="$GOAL_SIZES" -v tcomb="${TIME_GOAL[combined]}" -v tsingle="${TIME_GOAL[single]}" \
    -v worstgoal="$WORST_GOAL" -v cowgoal="$COW_GOAL" -v mgoal="$MEMORY_GOAL" -v fsmain="$FS_MAIN" \
    -v fscow="${FS_COW:-}" -v cownote="$COW_NOTE" -v programs="${#PROGRAMS[@]}" '
    function mark(ok) { return ok ? "met" : "NOT met" }
    BEGIN {
        n = split(goalsizes, g, " "); for (i = 1; i <= n; i++) judged[g[i] + 0] = 1
        goal["combined"] = tcomb; goal["single"] = tsingle
        width = 4
    }
    {
        # kind: the file system; who: it, and the program when several are timed.
        kind = $1; c = $2; mib = 1048576
        who = programs > 1 ? kind " " $15 : kind
        if (length(who) > width) width = length(who)
        src = $4 / mib; bmin = $6; bmed = $7; bmax = $8; fmin = $9; fmed = $10; fmax = $11
        worst = $12; peak = $13 / 1024; shared = $14; emed = $17
        t = bmed / fmed; net = peak - base / 1024
        line[NR] = sprintf("%-8s %6.1f %7.1f  %6.3f %6.3f %6.3f  %6.3f %6.3f %6.3f  %5.2f %5.2f   %6.3f %5.2f  %7.1f %6.1f",
                           c, $3, src, bmin, bmed, bmax, fmin, fmed, fmax, t, worst, emed, bmed / emed, peak, net)
        if (kind == "cow") line[NR] = line[NR] sprintf("  %s", shared)
        label[NR] = who
        k = who SUBSEP c
        if (!(k in seen)) { seen[k] = 1; key[++keys] = k; cow[k] = kind == "cow"; tok[k] = 1; wok[k] = 1; mok[k] = 1; sok[k] = 1 }
        if (!(($3 + 0) in judged)) next
        tl[k] = tl[k] sprintf(" %5.2f", t); wl[k] = wl[k] sprintf(" %5.2f", worst)
        ml[k] = ml[k] sprintf(" %5.1f", net); js[k] = js[k] " " $3
        if (t > (cow[k] ? cowgoal : goal[c])) tok[k] = 0
        if (worst > worstgoal) wok[k] = 0
        if (net > mgoal) mok[k] = 0
        if (cow[k]) { split(shared, sh, "/"); sl[k] = sl[k] " " shared; if (sh[1] + 0 <= 0) sok[k] = 0 }
    }
    END {
        printf "\n"
        printf "main: %s\n", fsmain
        if (fscow != "") printf "cow:  %s\n", fscow
        else printf "cow:  %s\n", cownote
        printf "\n"
        pad = sprintf("%" (width - 4) "s", "")
        printf "%s                  LOD 0          build time in s         floor time in s      x floor    earlier floor     peak memory\n", pad
        printf "fs  %s case           MiB sources     min    med    max     min    med    max    med worst      med x med      MiB    net\n", pad
        for (i = 1; i <= NR; i++) printf "%-" width "s %s\n", label[i], line[i]
        printf "\n"
        printf "sources: MiB the case reads; x floor med: median build / median floor; worst: slowest build / median floor;\n"
        printf "floor: mw-floor, whole 1 MiB blocks at aligned offsets, writeback every 8 MiB; earlier floor: mw-floor --earlier,\n"
        printf "the floor of the earlier benchmarks, x med: median build / its median;\n"
        printf "net: peak - %.1f MiB, where %.1f MiB is the peak of meshwright-cli --version, the idle\n",
               base / 1024, base / 1024
        printf "process. Peak memory measured with %s; output bytes matched after all %d runs.\n", method, checks
        printf "cow rows end in the output blocks shared with other files / all its blocks (filefrag -v).\n\n"
        printf "goals, at LOD 0 sizes %s MiB:\n", goalsizes
        for (i = 1; i <= keys; i++) {
            k = key[i]; split(k, kk, SUBSEP); who = kk[1]; c = kk[2]
            if (js[k] == "") continue
            lim = cow[k] ? cowgoal : goal[c]
            printf "  %-" width "s %-8s median at most %.2f x the floor:   %s   %s\n", who, c, lim, tl[k], mark(tok[k])
            printf "  %-" width "s %-8s every run at most %.1f x the floor:%s   %s\n", who, c, worstgoal, wl[k], mark(wok[k])
            printf "  %-" width "s %-8s memory at most %d MiB above idle:  %s   %s\n", who, c, mgoal, ml[k], mark(mok[k])
            if (cow[k])
                printf "  %-" width "s %-8s output shares blocks:          %s   %s\n", who, c, sl[k], mark(sok[k])
        }
    }'

# --- the texture ------------------------------------------------------------------------------------
if (( TEXTURE_RUNS > 0 )); then
    TEXTURE_BENCH=${MW_TEXTURE_BENCH:-$(find "$BUILD_DIR" -maxdepth 3 -type f -name mw-bench-texture -perm -u+x -print -quit 2>/dev/null)}
    if [[ -n $TEXTURE_BENCH ]]; then
        echo
        QT_QPA_PLATFORM=offscreen TMPDIR=$WORK "$TEXTURE_BENCH" "$TEXTURE_RUNS" 2>/dev/null \
            || die "mw-bench-texture failed"
    else
        echo "texture benchmark not built (mw-bench-texture)"
    fi
fi
