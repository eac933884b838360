/*
 * Steers a moving body off obstacles by turning three ray distances into at most one sideways
 * force. The filter for the rays is prepared once in constructed. After that each calculate
 * derives the side angle from the current run of pushes, measures the feelers through feel and
 * compares the results. The length of that run, collisionFrames, is what one call hands on to the
 * next.
 */
#include "engine/steering/WallAndObstacleAvoidanceBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/FilterValues.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/steering/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::steering {

using geom::Vec2;
using physics::filterFrom;
using physics::filterValue;
using physics::kit::InteractionFilter;
using runtime::Value;

QUENDREL_DEFINE_CLASS(WallAndObstacleAvoidanceBehavior,
                      &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<WallAndObstacleAvoidanceBehavior>& b) {
                          using T = WallAndObstacleAvoidanceBehavior;
                          QUENDREL_FIELDS(b, colliderRadius, sideFeelerDistanceFactor, sideFeelerMinAngle,
                                          sideFeelerMaxAngle, sideFeelerMaxAngleCollisionCount,
                                          collisionGroup, collidesWith);
                          b.field(
                              "avoidanceFilter", [](T& s) { return filterValue(s.avoidanceFilter); },
                              [](T& s, const Value& v) { s.avoidanceFilter = filterFrom(v); });
                          QUENDREL_FIELD(b, collisionFrames);
                          b.constructor([](runtime::Args a) { return makeBehavior<T>(runtime::argAt(a, 0)); });
                      })

void WallAndObstacleAvoidanceBehavior::constructed() {
    auto* categories = collidesWith.as<runtime::Array>();
    // A filter that was handed in wins over the categories; without an array of them it stays
    // empty and feel casts with null.
    if (avoidanceFilter || !categories) return;
    std::int32_t mask = 0;
    // Categories are bits: 2 and 4 give mask 6, and an empty array gives a filter with mask 0, not
    // a missing filter.
    for (const Value& c : categories->items) mask |= runtime::fromValue<int>(c);
    avoidanceFilter = InteractionFilter{collisionGroup, mask, InteractionFilter{}.sensorGroup,
                                        InteractionFilter{}.sensorMask};
}

double WallAndObstacleAvoidanceBehavior::feel(const Vec2& from, const Vec2& to, double length) {
    const runtime::Ref<physics::WrappedRayResult> hit = physicsSystem->rayCast(
        from, to, avoidanceFilter ? &*avoidanceFilter : nullptr, false, true, /*noSync*/ true);
    if (!hit) return length;
    const double distance = hit->distance;
    hit->dispose();
    return distance;
}

MaybeOutput WallAndObstacleAvoidanceBehavior::calculate(const SteeringInput& input) {
    if (!physicsSystem) return std::nullopt;
    const Vec2& v = input.velocity;
    const double speed = v.length();
    if (collisionFrames == 0 && speed < kRestSpeed) return std::nullopt;
    // This exit also keeps the divisions by speed further down from dividing by zero.
    if (speed == 0) {
        // Standing still after a push: there is no side to push away from.
        collisionFrames = 0;
        return std::nullopt;
    }

    const double count = sideFeelerMaxAngleCollisionCount;
    // Runs from 0 to 1 and stays at 1 once the run is as long as count. With count 20 and 5 pushes
    // so far it is 0.25, so angles from 0.2 to 1.0 give an alpha of 0.4.
    const double spread = count > 0 ? std::min<double>(collisionFrames, count) / count : (collisionFrames > 0 ? 1 : 0);
    const double alpha = sideFeelerMinAngle + (sideFeelerMaxAngle - sideFeelerMinAngle) * spread;

    const Vec2& p = input.position;
    const double forward = kForwardFeelerLength;
    const double side = sideFeelerDistanceFactor * kForwardFeelerLength;
    const Vec2 n = v.perp().mul(1 / speed);
    const Vec2 nStart = p.addMul(n, colliderRadius);
    const Vec2 otherStart = p.addMul(n, -colliderRadius);

    const double dF = feel(p, p.addMul(v, forward / speed), forward);
    const double dN = feel(nStart, nStart + Vec2::fromPolar(side, input.rotation + alpha), side);
    const double dO = feel(otherStart, otherStart + Vec2::fromPolar(side, input.rotation - alpha), side);

    // Example: side is 0.83 × 0.75 = 0.6225; with dF 0.75 and dN 0.4225 the push is -0.2 × force
    // along n, away from that side. A wall met head-on at alpha 0 reads the same on all three
    // feelers, so the margin suppresses the push.
    const double force = input.maxSpeed * input.mass;
    std::optional<Vec2> push;
    if (dN < side && dF - dN > kSideMargin)
        push = n.mul((dN - side) * force);
    else if (dO < side && dF - dO > kSideMargin)
        push = n.mul((side - dO) * force);
    if (!push) {
        collisionFrames = 0;
        return std::nullopt;
    }
    // Raised after the angle was chosen, so with a positive count the first push of a run is still
    // measured at the minimum angle.
    ++collisionFrames;
    return SteeringOutput::force(*push);
}

}  // namespace tarnwick::engine::steering
