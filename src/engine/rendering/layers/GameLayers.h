// The game's render-layer numbers. They are keys, not positions: the draw order is the game
// table's `worldLayers` list (LayerSettings::createGameTables), where the line-of-sight layer
// 100 stands fourth. The game's table class exposes them to data by name; code uses them from
// here.
#pragma once

namespace tarnwick::engine::rendering::layers {

inline constexpr int LAYER_BG = 0;
inline constexpr int LAYER_FLOOR = 1;
inline constexpr int LAYER_FLOOR_OBJECTS = 2;
inline constexpr int LAYER_OBJECTS = 3;
inline constexpr int LAYER_OVERHEAD = 4;
inline constexpr int LAYER_LIGHTING = 5;
inline constexpr int LAYER_IN_GAME_UI = 6;
inline constexpr int LAYER_UI = 7;
inline constexpr int LAYER_GOONS = 8;
inline constexpr int LAYER_LOS = 100;

}  // namespace tarnwick::engine::rendering::layers
