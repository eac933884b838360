// Forward declarations of the classes of engine/game, for headers that only name them.
#pragma once

namespace tarnwick::engine::game {
class FieldOfViewComponent;
class MusicDirector;
class PauseSystem;
class TeamComponent;
}  // namespace tarnwick::engine::game
