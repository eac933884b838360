// The game's collision categories: the bits of a collider's `collisionGroup` and of the
// category lists "collidesWith" and "senses". The game's table class exposes them to data by
// name; the game's own code that casts rays or builds filters uses them from here. The engine
// knows none of them: it takes category bits as data.
#pragma once

namespace vesker::categories {

inline constexpr int CC_WALLS = 1;
inline constexpr int CC_CHARACTERS = 2;
inline constexpr int CC_BULLETS = 4;
inline constexpr int CC_AVOIDANCE = 8;
inline constexpr int CC_STATIC_OBSTACLE = 16;
inline constexpr int CC_MOUSE = 32;
inline constexpr int CC_HOTSPOTS = 64;
inline constexpr int CC_DYNAMIC_OBSTACLE = 128;
inline constexpr int CC_AI_PATH_GENERATION_RAY = 256;
inline constexpr int CC_VISION = 512;
inline constexpr int CC_UI = 1024;
inline constexpr int CC_DOORS = 2048;
inline constexpr int CC_PLANNING_TARGET = 4096;
inline constexpr int CC_OBJECTS = 8192;
inline constexpr int CC_LIGHT_DYNAMIC_OBSTACLE = 16384;
inline constexpr int CC_CHARACTER_CORE = 32768;

}  // namespace vesker::categories
