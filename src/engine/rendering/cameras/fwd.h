// Forward declarations of the classes of engine/rendering/cameras, for headers that only name them.
#pragma once

namespace tarnwick::engine::rendering {
class CameraComponent;
class CameraSystem;
}  // namespace tarnwick::engine::rendering
