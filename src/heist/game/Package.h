// The package of the classes and node classes this folder registers: their full names are
// "vesker.game." and the C++ class name (runtime/Bind.h).
#pragma once

namespace vesker::game {
inline constexpr char kPackage[] = "vesker.game";
}  // namespace vesker::game
