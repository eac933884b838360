#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless, in the normal
# build and under AddressSanitizer with UndefinedBehaviorSanitizer. Prints how long each
# configure, build and test phase took.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_packages
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$ROOT"
python3 scripts/check-layers.py "$ROOT"  # includes run only down the layer table
trap print_times EXIT
for preset in default asan; do
  timed "$preset configure" configure "$preset" -DQUENDREL_WERROR=ON
  timed "$preset build" cmake --build --preset "$preset" -j "$JOBS"
  timed "$preset tests" ctest --preset "$preset" -j "$JOBS" --timeout 300
done
