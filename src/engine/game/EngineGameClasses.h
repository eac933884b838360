// Registers the classes of the engine's share of the game (package tarnwick.engine.game and
// the sight classes of tarnwick.engine.physics that live here).
#pragma once

namespace tarnwick::engine::game {

void registerEngineGameClasses();

}  // namespace tarnwick::engine::game
