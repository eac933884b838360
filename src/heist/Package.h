// The package of the classes and node classes this folder registers: their full names are
// "vesker." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker {
inline constexpr char kPackage[] = "vesker";
}  // namespace vesker
