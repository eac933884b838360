#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless, in the normal
# build and under AddressSanitizer with UndefinedBehaviorSanitizer. Prints how long each
# configure, build and test phase took.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_packages
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A leak report names its first records only: symbolising thousands of them (a cycle of a
# whole level) would take past the test's timeout and hide the leak behind it.
export LSAN_OPTIONS=${LSAN_OPTIONS:-max_leaks=30}
cd "$ROOT"
python3 scripts/check-layers.py "$ROOT"  # includes run only down the layer table
FAILURES="$ROOT/build/failures.txt"
mkdir -p "$ROOT/build" && : >"$FAILURES"
trap 'print_times; [[ -s "$FAILURES" ]] && cat "$FAILURES"' EXIT

# run_tests PRESET: every test in parallel. A test that fails there is run again alone: one
# that passes alone is reported as flaky with what it printed when it failed (at the very end
# of the output, after the times), and does not fail the run; one that fails again does.
run_tests() {
  local preset=$1 log="$ROOT/build/$1/tests.log"
  ctest --preset "$preset" -j "$JOBS" --timeout 300 --output-on-failure 2>&1 | tee "$log" && return 0
  {
    echo "== $preset: failed among the others (sanitizer and assertion lines of each):"
    grep -E "^[0-9]+/[0-9]+ Test +#[0-9]+:.*(\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|Subprocess aborted)|ERROR: |SUMMARY: |runtime error|Assertion|terminate called|Failure$|    #[0-3] " "$log" |
      cut -c1-240 | head -60 || true
  } >>"$FAILURES"
  if ctest --preset "$preset" --rerun-failed --timeout 300 --output-on-failure; then
    echo "== $preset: each of them passed when run alone (flaky beside the others)" >>"$FAILURES"
    return 0
  fi
  echo "== $preset: failed again when run alone" >>"$FAILURES"
  return 1
}

# A build that fills its disk fails deep inside a compile ("No space left on device" writing
# the compiler's temporary files) long after it started: say first when the build folder's file
# system or the temporary folder has less room than a build from scratch takes.
warn_if_short_of_space

# The libraries' and tests' common headers are precompiled here, and the benchmarks, which no
# test runs, compile unoptimised; configure leaves both off (lib.sh).
for preset in default asan; do
  timed "$preset configure" configure "$preset" -DQUENDREL_WERROR=ON -DQUENDREL_PRECOMPILE_HEADERS=ON \
    -DQUENDREL_BENCH_UNOPTIMISED=ON
  timed "$preset build" cmake --build --preset "$preset" -j "$JOBS"
  timed "$preset tests" run_tests "$preset"
done
