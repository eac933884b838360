/*
 * Touches the static class of each animation component and system in this folder, so that calling
 * the function once registers them all by name.
 */
#include "engine/spriter/SpriterClasses.h"

#include "engine/spriter/AnimationPrioritySystem.h"
#include "engine/spriter/SpriterSystem.h"

namespace tarnwick::engine::spriter {

void registerSpriterClasses() {
    (void)SpriterComponent::staticClass();
    (void)SpriterSystem::staticClass();
    (void)rendering::AnimationPriorityComponent::staticClass();
    (void)rendering::AnimationPrioritySystem::staticClass();
}

}  // namespace tarnwick::engine::spriter
