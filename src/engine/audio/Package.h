// The package of the classes and node classes this folder registers: their full names are
// "tarnwick.engine.audio." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::audio {
inline constexpr char kPackage[] = "tarnwick.engine.audio";
}  // namespace tarnwick::engine::audio
