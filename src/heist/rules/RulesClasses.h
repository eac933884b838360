// Registers the classes of the gameplay rules over the game's components (package
// tarnwick.engine.game): damage and health, bodies, health bars, indicators.
#pragma once

namespace tarnwick::engine::game {

// Safe to call again.
void registerHeistRulesClasses();

}  // namespace tarnwick::engine::game
