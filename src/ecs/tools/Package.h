// The package of the classes and node classes this folder registers: their full names are
// "ecs.tools." and the C++ class name (runtime/Bind.h).
#pragma once

namespace ecs::tools {
inline constexpr char kPackage[] = "ecs.tools";
}  // namespace ecs::tools
