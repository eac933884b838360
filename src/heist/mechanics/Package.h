// The package of the classes and node classes this folder registers: their full names are
// "vesker.systems." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::systems {
inline constexpr char kPackage[] = "vesker.systems";
}  // namespace vesker::systems
