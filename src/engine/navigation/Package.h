// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.navigation." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::navigation {
inline constexpr char kPackage[] = "tarnwick.engine.navigation";
}  // namespace tarnwick::engine::navigation
