// The package of the classes and node classes this folder registers: their full names are
// "vesker.ui." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::ui {
inline constexpr char kPackage[] = "vesker.ui";
}  // namespace vesker::ui
