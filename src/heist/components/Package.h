// The package of the classes and node classes this folder registers: their full names are
// "vesker.components." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::components {
inline constexpr char kPackage[] = "vesker.components";
}  // namespace vesker::components
