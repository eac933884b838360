// Keeps a walking character off walls and static obstacles with three short feelers cast
// through the physics world: one along the direction of motion (0.75 game units) and two
// side feelers of `sideFeelerDistanceFactor` × 0.75 that leave the edges of the character's
// collision circle (across the velocity) and point ahead, splayed out from the heading by a
// side angle. A side feeler pushed in (nearer than its length and more than 0.001 nearer
// than the forward hit) gives a sideways force away from its side, mass × maxSpeed × the
// penetration; the side across +90° from the velocity is tested first. While pushes follow
// each other the side angle widens from `sideFeelerMinAngle` to `sideFeelerMaxAngle` over
// `sideFeelerMaxAngleCollisionCount` frames.
//
// The casts skip the broadphase sync (the steering system syncs once per frame). A body at
// rest casts nothing unless it pushed last frame; one that stands still after a push gets no
// push either (the side has no direction), and the count starts again.
#pragma once

#include <optional>

#include "engine/physics/kit/Kit.h"
#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class WallAndObstacleAvoidanceBehavior : public SteeringBehavior {
    QUENDREL_CLASS(WallAndObstacleAvoidanceBehavior)
public:
    static constexpr double kForwardFeelerLength = 0.75;  // game units; also the side feelers' unit
    static constexpr double kRestSpeed = 0.001;           // game units per second
    static constexpr double kSideMargin = 0.001;          // a side hit nearer than the forward one by more

    double colliderRadius = 0;  // game units: the side feelers start this far across the velocity
    double sideFeelerDistanceFactor = 0.83;
    double sideFeelerMinAngle = 0;  // radians
    double sideFeelerMaxAngle = 0;  // radians
    double sideFeelerMaxAngleCollisionCount = 20.0;  // frames; 0 or less widens at once
    int collisionGroup = 0;
    runtime::Value collidesWith;  // array of categories, or null
    // Built once after the parameters were applied (from collisionGroup and collidesWith)
    // unless the parameters handed one in; null casts see every shape.
    std::optional<physics::kit::InteractionFilter> avoidanceFilter;
    int collisionFrames = 0;  // consecutive calculated frames that ended with a push

    MaybeOutput calculate(const SteeringInput& input) override;
    // Builds `avoidanceFilter` from the applied parameters.
    void constructed() override;

private:
    // The distance along the feeler to the nearest admitted shape, or its length.
    double feel(const geom::Vec2& from, const geom::Vec2& to, double length);
};

}  // namespace tarnwick::engine::steering
