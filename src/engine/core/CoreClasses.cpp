#include "engine/core/CoreClasses.h"

#include "ecs/Ecs.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformSystem.h"
#include "engine/core/TweenerSystem.h"

namespace tarnwick::engine::core {

void registerCoreClasses() {
    ecs::registerEcsClasses();
    (void)TransformComponent::staticClass();
    // Entities exempt the removal marker from the rule that a change of their components
    // ends their poolability.
    ecs::core::Entity::setRemovalMarkerClass(&GarbageComponent::staticClass());
    (void)TransformSystem::staticClass();
    (void)GarbageCollectorSystem::staticClass();
    registerTweenClasses();
}

}  // namespace tarnwick::engine::core
