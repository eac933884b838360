// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.ai." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::ai {
inline constexpr char kPackage[] = "tarnwick.engine.ai";
}  // namespace tarnwick::engine::ai
