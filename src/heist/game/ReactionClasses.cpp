/*
 * Gathers the registration of the suspicion, intimidation, display and scene exit classes in one
 * function, which calls staticClass on them one after another. It keeps no state of its own and
 * hands nothing back to the caller.
 */
#include "heist/game/ReactionClasses.h"

#include "heist/control/DirectInputBehavior.h"
#include "heist/game/CharacterMovementAnimationSystem.h"
#include "heist/game/GameStats.h"
#include "heist/game/IntimidatedSystem.h"
#include "heist/game/IntimidatorSystem.h"
#include "heist/game/IntimidatorVisualizationSystem.h"
#include "heist/game/NPCStateVisualizationSystem.h"
#include "heist/game/SceneLoadSystem.h"
#include "heist/game/SuspicionSystem.h"

namespace vesker::game {

// The calls are made for their effect, so the returned class objects are discarded with a void
// cast. A class that should join this group gets its own call here.
void registerReactionClasses() {
    (void)EyewitnessComponent::staticClass();
    (void)SuspectComponent::staticClass();
    (void)SuspicionIncreaserComponent::staticClass();
    (void)SuspicionSystem::staticClass();
    (void)SuspicionIncreaserSystem::staticClass();
    (void)IntimidatorComponent::staticClass();
    (void)IntimidatedComponent::staticClass();
    (void)IntimidatorSystem::staticClass();
    (void)IntimidatedSystem::staticClass();
    (void)NPCStateVisualizationSystem::staticClass();
    (void)IntimidatorVisualizationSystem::staticClass();
    (void)CharacterMovementAnimationSystem::staticClass();
    (void)SceneLoadComponent::staticClass();
    (void)SceneLoadSystem::staticClass();
    (void)GameStats::staticClass();
    // The walk animation tests for it; direct control registers its other classes.
    (void)control::DirectInputBehavior::staticClass();
}

}  // namespace vesker::game
