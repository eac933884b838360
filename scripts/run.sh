#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game
# (for example: scripts/run.sh -window).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_packages
build default
cd "$ROOT"
exec "$ROOT/build/default/app/quendrel" "$@"
