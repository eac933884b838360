// The package of the classes and node classes this folder registers: their full names are
// "vesker.ai." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::ai {
inline constexpr char kPackage[] = "vesker.ai";
}  // namespace vesker::ai
