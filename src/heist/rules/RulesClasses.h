// Registers the classes of the gameplay rules over the game's components (package
// tarnwick.engine.game): damage and health, bodies, health bars, indicators.
#pragma once

namespace vesker::rules {

// Safe to call again.
void registerHeistRulesClasses();

}  // namespace vesker::rules
