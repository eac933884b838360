// Keeps a moving character from walking into other moving bodies. The character carries a
// sensor of its own: a child entity with a circle of `colliderRadius` × `detectionRadiusFactor`
// sensing the categories of `collidesWith`, whose contact list names the neighbours. Each
// frame the most urgent neighbour is picked: one already touching the character's circle
// (the first such in the list), else the one that comes closest soonest; the force points
// away from it, bent sideways when it comes against the direction of travel (most when it
// stands still), scaled by how deep it is inside the sensor, and zero when it moves along.
//
// Never a threat: `actualTargetEntity` (the entity being sought), the character itself and
// its sensor. A neighbour whose centre lies on or beyond the sensor's radius, or that sits
// exactly where the avoidance would aim, gives no force; so does a sensor of radius 0.
//
// The steering system makes the sensor when the character joins it (and parents it to the
// character) and marks it for removal when the character leaves; a second
// `createAvoidanceCollider` retires the first sensor the same way.
#pragma once

#include "ecs/core/Entity.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class CollisionAvoidanceBehavior : public SteeringBehavior {
    QUENDREL_CLASS(CollisionAvoidanceBehavior)
public:
    static constexpr double kNoCollisionTime = 10000000.0;  // seconds: no threat chosen yet
    static constexpr double kStandingSpeedRatio = 3;        // slower than a third counts as standing

    double colliderRadius = 0;         // game units: the character's own circle
    double detectionRadiusFactor = 0;  // the sensor's radius in character radii
    int collisionGroup = 0;            // category bits of the sensor's shape
    runtime::Value collidesWith;       // the categories the sensor senses (array), or null
    runtime::Ref<ecs::core::Entity> actualTargetEntity;
    runtime::Ref<ecs::core::Entity> avoidanceEntity;  // the sensor while it exists
    runtime::Ref<physics::ColliderComponent> avoidanceCollider;

    MaybeOutput calculate(const SteeringInput& input) override;
    // A new sensor entity (collider, weightless sensor body, transform), neither in the
    // engine nor parented. An earlier sensor is retired first.
    virtual runtime::Ref<ecs::core::Entity> createAvoidanceCollider();
    // The sensor entity, forgotten here but not removed (null when there was none).
    virtual runtime::Ref<ecs::core::Entity> destroyAvoidanceCollider();
};

}  // namespace tarnwick::engine::steering
