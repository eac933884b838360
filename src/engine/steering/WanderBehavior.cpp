/*
 * Moves an angle by a random amount, turns it into a point on a circle around a spot ahead of the
 * body, and returns what seek makes of that point.
 */
#include "engine/steering/WanderBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/steering/Package.h"
#include "runtime/Random.h"

namespace tarnwick::engine::steering {

using geom::Vec2;

MaybeOutput WanderBehavior::calculate(const SteeringInput& input) {
    const Vec2& v = input.velocity;
    const bool moving = v.x != 0 || v.y != 0;
    // At rest there is no direction to normalize, so the heading falls back to 0.
    const Vec2 centre = (moving ? v.unit() * wanderD : Vec2()) + input.position;
    const double heading = moving ? std::atan2(v.y, v.x) : 0.0;
    // Ordering the bounds makes 0.3 and -0.3 equal: a draw of 0.75 adds -0.3 + 0.75 × 0.6 = 0.15.
    const double lo = std::min(change, -change);
    const double hi = std::max(change, -change);
    wanderTheta += lo + runtime::random() * (hi - lo);
    const double a = heading + wanderTheta;
    return seek(input, centre + Vec2(wanderR * std::cos(a), wanderR * std::sin(a)));
}

QUENDREL_DEFINE_CLASS(WanderBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<WanderBehavior>& b) {
                          QUENDREL_FIELDS(b, wanderR, wanderD, change, wanderTheta);
                          b.constructor([](runtime::Args a) { return makeBehavior<WanderBehavior>(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
