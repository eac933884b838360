#include "engine/core/CoreClasses.h"

#include "ecs/Ecs.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformSystem.h"
#include "engine/core/TweenerSystem.h"

namespace tarnwick::engine::core {

void registerCoreClasses() {
    ecs::registerEcsClasses();
    (void)TransformComponent::staticClass();
    (void)GarbageComponent::staticClass();
    (void)TransformSystem::staticClass();
    (void)GarbageCollectorSystem::staticClass();
    registerTweenClasses();
}

}  // namespace tarnwick::engine::core
