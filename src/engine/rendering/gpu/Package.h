// The package of the classes and node classes the rendering folders register: their full names are
// "tarnwick.engine.rendering." and the C++ class name (runtime/Bind.h).
#pragma once

namespace tarnwick::engine::rendering {
inline constexpr char kPackage[] = "tarnwick.engine.rendering";
}  // namespace tarnwick::engine::rendering
