// Forward declarations of the classes of engine/rendering/sprites, for headers that only name them.
#pragma once

namespace tarnwick::engine::rendering {
class SpriteComponent;
class SpritesheetManager;
}  // namespace tarnwick::engine::rendering
