#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless, in the normal
# build and under AddressSanitizer with UndefinedBehaviorSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_packages
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$ROOT"
python3 scripts/check-layers.py "$ROOT"  # includes run only down the layer table
for preset in default asan; do
  echo "== $preset build"
  build "$preset" -DQUENDREL_WERROR=ON
  echo "== $preset tests"
  ctest --preset "$preset" -j "$JOBS" --timeout 300
done
