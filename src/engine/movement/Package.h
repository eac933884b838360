// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.movement." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::movement {
inline constexpr char kPackage[] = "tarnwick.engine.movement";
}  // namespace tarnwick::engine::movement
