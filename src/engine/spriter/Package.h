// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.spriter." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::spriter {
inline constexpr char kPackage[] = "tarnwick.engine.spriter";
}  // namespace tarnwick::engine::spriter
