// Forward declarations of the classes of engine/core, for headers that only name them.
#pragma once

namespace tarnwick::engine::core {
class TransformComponent;
class TweenerComponent;
}  // namespace tarnwick::engine::core
