#include "engine/steering/CollisionAvoidanceBehavior.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GarbageComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/Package.h"

namespace tarnwick::engine::steering {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;

QUENDREL_DEFINE_CLASS(CollisionAvoidanceBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<CollisionAvoidanceBehavior>& b) {
                          using T = CollisionAvoidanceBehavior;
                          QUENDREL_FIELDS(b, colliderRadius, detectionRadiusFactor, collisionGroup,
                                          collidesWith, actualTargetEntity, avoidanceEntity,
                                          avoidanceCollider);
                          QUENDREL_METHODS(b, createAvoidanceCollider, destroyAvoidanceCollider);
                          b.constructor([](runtime::Args a) { return makeBehavior<T>(runtime::argAt(a, 0)); });
                      })

Ref<Entity> CollisionAvoidanceBehavior::createAvoidanceCollider() {
    if (Ref<Entity> old = destroyAvoidanceCollider()) {
        // Retired as the steering system retires it, or let go before it joined the engine.
        if (old->alive)
            old->add(core::GarbageComponent::reusableInstance());
        else
            old->set_parent(nullptr);
    }
    avoidanceEntity = Entity::create(Value());
    auto collider = runtime::newRecord();
    collider->set("collisionGroup", Value(collisionGroup));
    collider->set("senses", collidesWith);
    collider->set("radius", Value(colliderRadius * detectionRadiusFactor));
    avoidanceCollider = Component::create<physics::ColliderComponent>(Value(collider));
    avoidanceEntity->add(avoidanceCollider);
    auto body = runtime::newRecord();
    body->set("isDynamic", Value(true));
    body->set("isSensor", Value(true));
    body->set("dynamicFriction", Value(0));
    body->set("density", Value(0));
    avoidanceEntity->add(Component::create<physics::RigidBodyComponent>(Value(body)));
    avoidanceEntity->add(Component::create<core::TransformComponent>());
    return avoidanceEntity;
}

Ref<Entity> CollisionAvoidanceBehavior::destroyAvoidanceCollider() {
    avoidanceCollider = nullptr;
    return std::move(avoidanceEntity);
}

namespace {
// The neighbour chosen as the threat, as it was when chosen.
struct Threat {
    double separation = 0;
    double distance = 0;
    Vec2 relPos;
    Vec2 relVel;
    double radius = 0;
    Vec2 velocity;
};
}  // namespace

MaybeOutput CollisionAvoidanceBehavior::calculate(const SteeringInput& input) {
    if (!avoidanceCollider) return std::nullopt;
    const Vec2& v = input.velocity;
    const Vec2& p = input.position;
    const double s = v.length();
    if (s == 0) return std::nullopt;

    const Entity* self = avoidanceEntity ? avoidanceEntity->parent() : nullptr;
    double shortest = kNoCollisionTime;
    std::optional<Threat> threat;
    for (Entity* e : avoidanceCollider->collidingWithEntities) {
        if (e == actualTargetEntity.get() || e == self || e == avoidanceEntity.get()) continue;
        auto* body = e->get<physics::RigidBodyComponent>();
        auto* shape = e->get<physics::ColliderComponent>();
        if (!body || !body->hasBody() || !shape) continue;
        const Vec2 relPos = body->get_position() - p;
        const Vec2 velocity = body->get_velocity();
        const Vec2 relVel = velocity - v;
        const double rs = relVel.length();
        const double dist = relPos.length();
        const double radius = shape->get_radius();
        const double reach = colliderRadius + radius;
        double time = 0, separation = 0;
        if (dist > reach) {
            separation = dist - rs * shortest;
            if (separation > reach) continue;
            time = -relPos.dot(relVel) / (rs * rs);
            if (!(time >= 0) || time >= shortest) continue;  // moving apart, or equal velocities
        } else if (shortest <= 0) {
            continue;  // an earlier touching neighbour stays the threat
        }
        shortest = time;
        threat = Threat{separation, dist, relPos, relVel, radius, velocity};
    }
    if (!threat) return std::nullopt;

    // Where to push away from: where the threat is now, or where it will be at the closest approach.
    const bool now = threat->separation <= 0 || threat->distance < colliderRadius + threat->radius;
    const Vec2 away = now ? threat->relPos : threat->relPos.addMul(threat->relVel, shortest);

    const Vec2 heading = v.mul(1 / s);
    const double s2 = threat->velocity.length();
    const Vec2 towards = s2 > s / kStandingSpeedRatio ? threat->velocity.mul(1 / s2) : heading.mul(-1);
    // How deep the threat is inside the sensor: 1 at the centre, 0 at the edge, and below 0
    // for a threat whose centre lies beyond the edge (the sensor reports any overlap of
    // shapes), which turns the push into a slight pull toward it. A sensor of radius 0 has no
    // depth and gives no force, nor does a threat at the character's own place.
    const double sensorRadius = colliderRadius * detectionRadiusFactor;
    const double depth = 1 - threat->distance / sensorRadius;
    Vec2 linear;
    if (towards.dot(heading) < 0 && sensorRadius != 0 && std::isfinite(depth) && away.lengthSq() > 0) {
        const double bend = (s - s2) / std::max(s, s2);
        const double bearing = std::atan2(v.cross(threat->relPos), v.dot(threat->relPos));
        const double side = bearing > 0 ? 1 : -1;
        linear = Vec2::fromPolar(-input.maxSpeed * input.mass * depth,
                                 away.angle() + std::numbers::pi / 2 * bend * side);
    }
    return SteeringOutput::force(linear);
}

}  // namespace tarnwick::engine::steering
