/*
 * Touches the class object of each component and system listed, which registers it with the
 * runtime; the returned references are not needed.
 */
#include "engine/movement/MovementClasses.h"

#include "engine/movement/CameraShakeSystem.h"
#include "engine/movement/PositionLimiterSystem.h"
#include "engine/movement/ShakeSystem.h"
#include "engine/movement/SimpleMoverSystem.h"

namespace tarnwick::engine::movement {

// A new component or system of this kind needs its own call here to be registered along with the
// others.
void registerMovementClasses() {
    (void)SimpleMoverComponent::staticClass();
    (void)SimpleMoverSystem::staticClass();
    (void)ShakeComponent::staticClass();
    (void)CameraShakerComponent::staticClass();
    (void)ShakeSystem::staticClass();
    (void)CameraShakeSystem::staticClass();
    (void)PositionLimiterComponent::staticClass();
    (void)PositionLimiterSystem::staticClass();
}

}  // namespace tarnwick::engine::movement
