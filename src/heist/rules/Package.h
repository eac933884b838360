// The package of the classes and node classes this folder registers: the engine's rules
// package "tarnwick.engine.game", which the content imports and the saves name, kept for the
// rules that moved up here from engine/game (runtime/Bind.h).
#pragma once

#include "engine/game/Package.h"

namespace vesker::rules {
using tarnwick::engine::game::kPackage;
}  // namespace vesker::rules
