// Forward declarations of the classes of engine/rendering/text, for headers that only name them.
#pragma once

namespace tarnwick::engine::rendering {
class PixelTextComponent;
class PixelTextSystem;
}  // namespace tarnwick::engine::rendering
