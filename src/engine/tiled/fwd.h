// Forward declarations of the classes of engine/tiled, for headers that only name them.
#pragma once

namespace tarnwick::engine::tiled {
class TileMap;
}  // namespace tarnwick::engine::tiled
