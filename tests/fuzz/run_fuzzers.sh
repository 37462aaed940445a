#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, one after the other, and fails when any of them
# finds a crash, a broken property, a hang or a leak.
#
# Usage: tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]
#   BUILD_DIR  a build configured with -DMESHWRIGHT_FUZZ=ON (tools/dev.sh fuzz makes build-fuzz/)
#   SECONDS    time for each target (default 15)
#   TARGET     profile_lookup, line_list, number_rules or cli_build (default: all four)
# Environment: FUZZ_JOBS=N runs N processes per target (libFuzzer's -fork), for long runs.
#
# Each target starts from its seeds in tests/fuzz/corpus/TARGET and keeps what it learns in
# BUILD_DIR/fuzz/TARGET/corpus, so a later run goes on from there. An input that fails is saved
# in BUILD_DIR/fuzz/TARGET/findings; run the target on that file alone to see it again.

set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]}
seconds=${2:-15}
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(profile_lookup line_list number_rules cli_build)
jobs=${FUZZ_JOBS:-1}

[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "run_fuzzers: SECONDS must be a positive whole number" >&2; exit 2; }
build=$(cd "$build" && pwd) || exit 2

# The files the targets write for each input go to a tmpfs, removed at the end.
shm=/dev/shm
[ -w "$shm" ] || shm=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$shm/mw-fuzz-XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
export MW_FUZZ_SCRATCH=$scratch

passed=0 failed=0
for t in "${targets[@]}"; do
  exe=$build/tests/fuzz/fuzz_$t
  seeds=$here/corpus/$t
  if [ ! -x "$exe" ] || [ ! -d "$seeds" ]; then
    echo "run_fuzzers: no target $t (expected $exe and $seeds)" >&2
    failed=$((failed + 1))
    continue
  fi
  work=$build/fuzz/$t
  mkdir -p "$work/corpus" "$work/findings"
  log=$work/last-run.log
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/findings/")
  [ "$jobs" -gt 1 ] && options+=(-fork="$jobs")
  echo "== fuzz_$t for ${seconds}s"
  if "$exe" "${options[@]}" "$work/corpus" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#') # -fork prints no stats
    echo "   passed: ${runs:-?} inputs, corpus $(find "$work/corpus" -type f | wc -l) files"
    passed=$((passed + 1))
  else
    echo "   FAILED (log: $log)"
    grep -E "property broken|bytes:|ERROR: |SUMMARY: |runtime error|Test unit written" "$log" | head -n 20 | sed 's/^/   /'
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
