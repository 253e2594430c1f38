#!/usr/bin/env bash
# Sanitizers, fuzzing, soak, the per-frame benchmark and the sortie benchmark.
#   quality.sh test BUILD            the whole Linux suite under ASan + UBSan (the soak
#                                    included), then each fuzz target for a short run
#   quality.sh fuzz BUILD SECONDS    each fuzz target for SECONDS on a copy of its seeds
#   quality.sh bench BUILD           the per-frame benchmark (needs BUILD/linux built)
#   quality.sh sortie-bench BUILD [SCRIPT...]
#                                    long sorties' frames against the plug-in's, peak memory,
#                                    trace and picture (needs BUILD/linux built): by default
#                                    the 10-, 100- and 300-minute patrols of bench/ and its
#                                    holds-1ms.sortie, and what the 100 may cost against the 10
# BUILD is the build root: BUILD/asan and BUILD/fuzz are made here; BUILD/linux
# is the plain release build.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_TARGETS=(fuzz_configuration fuzz_format_log fuzz_sortie)
TEST_FUZZ_SECONDS=${SKYHATCH_TEST_FUZZ_SECONDS:-10}

# Stop at the first finding, with a stack; leaks count as findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

sanitized_suite() {
  local build=$1/asan
  echo "quality: Linux suite under AddressSanitizer and UndefinedBehaviorSanitizer ($build)"
  cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYHATCH_SANITIZE=ON >/dev/null
  cmake --build "$build" -j "$JOBS"
  (cd "$build" && ctest --output-on-failure -j "$JOBS")
}

build_fuzzers() {
  local build=$1/fuzz
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSKYHATCH_FUZZ=ON >/dev/null
  cmake --build "$build" -j "$JOBS" --target "${FUZZ_TARGETS[@]}"
}

# Runs each target for the given time on a fresh copy of its seeds, so the
# corpus kept in the repository stays as it is. One line per target.
run_fuzzers() {
  local build=$1/fuzz seconds=$2 target work executions
  for target in "${FUZZ_TARGETS[@]}"; do
    work=$build/run/$target
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/findings"
    cp "$ROOT/tests/fuzz/corpus/$target/"* "$work/corpus/"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/findings/" "$work/corpus" >"$work/output.txt" 2>&1; then
      tail -n 40 "$work/output.txt" >&2
      echo "quality: $target found a fault; the input is in $work/findings/" >&2
      return 1
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/output.txt")
    echo "fuzz $target: ${executions:-?} executions in $seconds s"
  done
}

asi_size() {
  local asi=$ROOT/dist/Skyhatch.asi stripped strip_tool
  if [ ! -f "$asi" ]; then
    echo "Skyhatch.asi: not built (no $asi)"
    return
  fi
  strip_tool=$(command -v x86_64-w64-mingw32-strip || true)
  if [ -z "$strip_tool" ]; then
    echo "Skyhatch.asi: $(stat -c %s "$asi") bytes (no MinGW strip to measure it stripped)"
    return
  fi
  stripped=$(mktemp)
  "$strip_tool" -o "$stripped" "$asi"
  echo "Skyhatch.asi: $(stat -c %s "$stripped") bytes stripped ($(stat -c %s "$asi") bytes as built)"
  rm -f "$stripped"
}

cmd=${1:-}
BUILD=${2:-}
{ [ -n "$cmd" ] && [ -n "$BUILD" ]; } || usage
case "$cmd" in
  test)
    sanitized_suite "$BUILD"
    build_fuzzers "$BUILD"
    run_fuzzers "$BUILD" "$TEST_FUZZ_SECONDS" ;;
  fuzz)
    # libFuzzer reads a -max_total_time that is not a number as no limit at all.
    seconds=${3:-60}
    { [[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ]; } ||
      { echo "quality: '$seconds' is not a number of seconds" >&2; exit 2; }
    build_fuzzers "$BUILD"
    run_fuzzers "$BUILD" "$seconds" ;;
  bench)
    bench=$BUILD/linux/skyhatch_bench
    if [ ! -x "$bench" ]; then
      echo "quality: $bench is missing (is libbenchmark-dev installed?)" >&2
      exit 1
    fi
    asi_size
    "$bench" ;;
  sortie-bench)
    shift 2
    targets=()
    if [ $# -eq 0 ]; then
      set -- "$ROOT/bench/patrol-10min.sortie" "$ROOT/bench/patrol-100min.sortie" \
        "$ROOT/bench/patrol-300min.sortie" "$ROOT/bench/holds-1ms.sortie"
      targets=(--targets)
    fi
    "$BUILD/linux/skyhatch_sortie_bench" "${targets[@]}" "$BUILD/linux/skyhatch_sortie" "$BUILD/linux/skyhatch_bench" \
      "$BUILD/linux/sortie-bench" "$@" ;;
  *)
    usage ;;
esac
