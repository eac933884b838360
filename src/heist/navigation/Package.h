// The package of the classes and node classes this folder registers: their full names are
// "vesker.navigation." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::navigation {
inline constexpr char kPackage[] = "vesker.navigation";
}  // namespace vesker::navigation
