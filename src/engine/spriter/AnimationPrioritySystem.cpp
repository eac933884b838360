/*
 * Picks one animation per update for a character from its request slots and starts it on the
 * SpriterComponent. Each update counts the delays down, plays the winner, then empties the expired
 * slots; clearing any earlier would lose requests made with delay 0 before they were played.
 */
#include "engine/rendering/gpu/Package.h"
#include "engine/spriter/AnimationPrioritySystem.h"

#include <algorithm>

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_NODE(AnimatingSpriterNode, transform, spriter, animPriority)

QUENDREL_DEFINE_CLASS(AnimationPrioritySystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<AnimationPrioritySystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<AnimationPrioritySystem>(); });
                      })

void AnimationPrioritySystem::updateNode(AnimatingSpriterNode* node, double time) {
    AnimationPriorityComponent& c = *node->animPriority;
    spriter::SpriterComponent& s = *node->spriter;
    // A delay of 0.05 with a frame of 0.1 stops at 0, yet its slot still competes in this update.
    for (double* delay : {&c.movementDelay, &c.weaponHandlingDelay, &c.actionDelay, &c.idleActionDelay})
        if (*delay > 0) *delay = std::max(0.0, *delay - time);

    const bool force = c.overwriteCurrent;
    // Action wins over movement, movement over weapon handling, and the idle action comes last.
    if (!c.action.empty()) {
        s.playAnim(c.action, force, true);
    } else if (!c.movement.empty()) {
        if (c.weaponHandling == "aim") {
            // Movement "walk" plays as "walkAim"; the slot itself keeps "walk".
            aimName_.assign(c.movement);
            aimName_ += "Aim";
            s.playAnim(aimName_, force);
        } else {
            s.playAnim(c.movement, force);
        }
    } else if (!c.weaponHandling.empty()) {
        s.playAnim(c.weaponHandling, force);
    } else if (!c.idleAction.empty()) {
        s.playAnim(c.idleAction, force);
    } else {
        s.playAnim("idle");
    }
    c.overwriteCurrent = false;

    // The pairs copy the delays but point at the names, so clear() empties the component's own
    // strings. A slot with time left competes again next update.
    for (auto [slot, delay] : {std::pair{&c.movement, c.movementDelay}, std::pair{&c.weaponHandling, c.weaponHandlingDelay},
                               std::pair{&c.action, c.actionDelay}, std::pair{&c.idleAction, c.idleActionDelay}})
        if (delay <= 0) slot->clear();
}

// Delays are zeroed along with the names, since a leftover one would make the component refuse
// plain requests if it is used again.
void AnimationPrioritySystem::nodeRemoved(AnimatingSpriterNode* node) {
    ListIteratingSystemOf::nodeRemoved(node);
    AnimationPriorityComponent& c = *node->animPriority;
    for (double* delay : {&c.movementDelay, &c.weaponHandlingDelay, &c.actionDelay, &c.idleActionDelay}) *delay = 0;
    for (std::string* slot : {&c.movement, &c.weaponHandling, &c.action, &c.idleAction}) slot->clear();
    c.overwriteCurrent = false;
}

}  // namespace tarnwick::engine::rendering
