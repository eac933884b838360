// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.steering." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::steering {
inline constexpr char kPackage[] = "tarnwick.engine.steering";
}  // namespace tarnwick::engine::steering
