// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.control." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::control {
inline constexpr char kPackage[] = "tarnwick.engine.control";
}  // namespace tarnwick::engine::control
