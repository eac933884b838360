// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.physics.kit." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::physics::kit {
inline constexpr char kPackage[] = "tarnwick.engine.physics.kit";
}  // namespace tarnwick::engine::physics::kit
