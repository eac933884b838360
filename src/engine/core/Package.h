// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.core." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::core {
inline constexpr char kPackage[] = "tarnwick.engine.core";
}  // namespace tarnwick::engine::core
