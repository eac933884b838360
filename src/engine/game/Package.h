// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.game." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::game {
inline constexpr char kPackage[] = "tarnwick.engine.game";
}  // namespace tarnwick::engine::game
