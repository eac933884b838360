// The package of the classes and node classes this folder registers: their full names are
// "vesker.scenes." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::scenes {
inline constexpr char kPackage[] = "vesker.scenes";
}  // namespace vesker::scenes
