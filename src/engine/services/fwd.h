// Forward declarations of the classes of engine/services, for headers that only name them.
#pragma once

namespace tarnwick::engine {
class GameServices;
class GameState;
class SaveStore;
}  // namespace tarnwick::engine
