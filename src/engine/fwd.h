// Forward declarations of the shell's classes, for headers that only name them.
#pragma once

namespace tarnwick::engine {
class Game;
class PersistedData;
class RenderTickProvider;
}  // namespace tarnwick::engine
