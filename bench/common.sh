# Sourced by the benchmark scripts, after they set BUILD_DIR and define die: finding the built
# programs, and the clock.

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
