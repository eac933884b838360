// Registers the NPC reaction classes of this folder (suspicion, intimidation, the state
// displays, the walk animation, scene exits, the game statistics) with the class registry.
#pragma once

namespace vesker::game {

void registerReactionClasses();

}  // namespace vesker::game
