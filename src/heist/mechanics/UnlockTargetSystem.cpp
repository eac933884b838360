/*
 * Keeps an entity in the level only if the saved game has unlocked its target. The check runs as
 * the entity's node arrives: the target's name is looked up in the game state, and a target that
 * fails is marked for removal. Later changes to the saved entry are not looked at here.
 */
#include "heist/mechanics/UnlockTargetSystem.h"

#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "engine/services/SaveFile.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/Package.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

namespace savefile = tarnwick::engine::savefile;

QUENDREL_DEFINE_NODE(UnlockTargetNode, unlockTarget)
QUENDREL_DEFINE_NODE(UnlockNode, unlock)

QUENDREL_DEFINE_CLASS(UnlockTargetSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<UnlockTargetSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<UnlockTargetSystem>(); });
                      })

bool UnlockTargetSystem::isUnlocked(UnlockTargetNode* node) {
    const std::string& name = node->unlockTarget->name;
    if (name.empty()) return true;
    tarnwick::engine::GameState* state = game->get_gameState();
    const runtime::Value entry = state ? state->getUnlocked(name) : runtime::Value();
    // Just a field equal to true unlocks the target; any other value leaves it locked.
    return savefile::field(entry, &savefile::Unlock::isUnlocked) == runtime::Value(true);
}

void UnlockTargetSystem::nodeAdded(UnlockTargetNode* node) {
    if (isUnlocked(node)) return;
    runtime::trace::write("Removed entity because it is not unlocked yet.");
    markForRemoval(node->entity);
}

}  // namespace vesker::systems
