// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.physics." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::physics {
inline constexpr char kPackage[] = "tarnwick.engine.physics";
}  // namespace tarnwick::engine::physics
