// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.tiled." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::tiled {
inline constexpr char kPackage[] = "tarnwick.engine.tiled";
}  // namespace tarnwick::engine::tiled
