// Forward declarations of the classes of engine/rendering/layers, for headers that only name them.
#pragma once

namespace tarnwick::engine::rendering {
class Layer;
class LineCanvas;
class LineDrawer;
}  // namespace tarnwick::engine::rendering
