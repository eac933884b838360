// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.util." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::util {
inline constexpr char kPackage[] = "tarnwick.util";
}  // namespace tarnwick::util
