/*
 * Calls staticClass() on the steering types and drops the results, since the calls are made for
 * the registration they cause rather than for a value. The two base classes, SteeringBehavior and
 * SteeringFilter, are touched before the concrete behaviours and the filter.
 */
#include "engine/steering/SteeringClasses.h"

#include "engine/steering/AlignBehavior.h"
#include "engine/steering/ArriveBehavior.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/FaceBehavior.h"
#include "engine/steering/HumanFilter.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "engine/steering/WallAndObstacleAvoidanceBehavior.h"
#include "engine/steering/WanderBehavior.h"

namespace tarnwick::engine::steering {

// A steering class added later needs its own line here to be registered by this call. The casts to
// void mark the ignored results as intended.
void registerSteeringClasses() {
    (void)SteeringBehavior::staticClass();
    (void)SteeringFilter::staticClass();
    (void)SeekBehavior::staticClass();
    (void)ArriveBehavior::staticClass();
    (void)PathFollowingBehavior::staticClass();
    (void)FaceBehavior::staticClass();
    (void)AlignBehavior::staticClass();
    (void)WanderBehavior::staticClass();
    (void)WallAndObstacleAvoidanceBehavior::staticClass();
    (void)CollisionAvoidanceBehavior::staticClass();
    (void)HumanFilter::staticClass();
    (void)MovementModeDefinition::staticClass();
    (void)SteeringComponent::staticClass();
    (void)SetMovementModeAINode::staticClass();
    (void)SteeringSystem::staticClass();
}

}  // namespace tarnwick::engine::steering
