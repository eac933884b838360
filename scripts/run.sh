#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# (for example: scripts/run.sh -window).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_packages
# Builds only the game and what it links. A build folder that exists (one scripts/test.sh
# made, say) is reused as it is configured, so nothing is rebuilt for a different setting.
[[ -f "$ROOT/build/default/CMakeCache.txt" ]] || configure default
cmake --build --preset default -j "$JOBS" --target quendrel
cd "$ROOT"
exec "$ROOT/build/default/app/quendrel" "$@"
