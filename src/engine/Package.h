// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine {
inline constexpr char kPackage[] = "tarnwick.engine";
}  // namespace tarnwick::engine
