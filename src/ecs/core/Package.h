// The package of the classes and node classes this folder registers: their full names are
// "ecs.core." and the C++ class name (runtime/Bind.h).
#pragma once

namespace ecs::core {
inline constexpr char kPackage[] = "ecs.core";
}  // namespace ecs::core
