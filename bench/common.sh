# Sourced by the benchmark scripts, after they set BUILD_DIR and define die: finding the built
# programs, the clock and peak memory.

# The built program NAME in BUILD_DIR.
find_program() {
    local name=$1 hit
    hit=$(find "$BUILD_DIR" -maxdepth 3 -type f -name "$name" -perm -u+x -print -quit 2>/dev/null)
    [[ -n $hit ]] || die "$name not found in $BUILD_DIR (build it: cmake --build $BUILD_DIR --target $name)"
    echo "$hit"
}

# The path of $1 from the root, so that it still names the file after a cd.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

if [[ -n ${EPOCHREALTIME:-} ]]; then
    now() { printf '%s\n' "$EPOCHREALTIME"; }
else
    now() { date +%s.%N; }
fi
# Seconds from $1 to $2, with 4 decimals.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }

# Peak memory: peak_kib CMD... prints the peak resident set of the command in KiB, its output
# dropped; peak_kib_into FILE CMD... keeps its standard output in FILE. Both need WORK, a folder
# of the script's own. last_cpu then prints the processor seconds the command took (user and
# system), or - where they are not known.
# shellcheck disable=SC2034 # MEMORY_METHOD is for the scripts that source this
if [[ -x /usr/bin/time ]]; then
    MEMORY_METHOD="/usr/bin/time -f %M"
    peak_kib_into() {
        local into=$1 report=$WORK/time.out
        shift
        /usr/bin/time -f '%M %U %S' -o "$report" "$@" > "$into" || return $?
        tail -n 1 "$report" | cut -d' ' -f1
    }
    last_cpu() { tail -n 1 "$WORK/time.out" | awk '{ printf "%.2f", $2 + $3 }'; }
else
    # Samples VmHWM (the kernel's own high-water mark) while the command runs; the last
    # sample can miss growth in the final few milliseconds.
    MEMORY_METHOD="VmHWM sampled from /proc (lower bound; install the Debian package 'time')"
    peak_kib_into() {
        local into=$1 pid peak=0 key value rest status=0
        shift
        "$@" > "$into" &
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
    last_cpu() { echo -; }
fi
peak_kib() { peak_kib_into /dev/null "$@"; }
