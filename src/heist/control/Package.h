// The package of the classes and node classes this folder registers: their full names are
// "vesker.control." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::control {
inline constexpr char kPackage[] = "vesker.control";
}  // namespace vesker::control
