/*
 * Picks a point to steer at, either the segment's end or one beyond it, then uses the predicted
 * distance to the end to choose between no output, arrive and seek.
 */
#include "engine/steering/PathFollowingBehavior.h"

#include "engine/steering/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::steering {

using geom::Vec2;

MaybeOutput PathFollowingBehavior::calculate(const SteeringInput& input) {
    if (from == to) return std::nullopt;
    const Vec2 predicted = input.position + input.velocity * input.time;
    const Vec2 lookAhead = to + (to - from).unit() * input.maxSpeed;
    // With from (0, 0), to (10, 0) and maxSpeed 4, lookAhead is (14, 0): a body at x = 11 still
    // aims at 10, one at x = 13 aims at 14.
    const Vec2& target =
        Vec2::dsq(lookAhead, input.position) > Vec2::dsq(to, input.position) ? to : lookAhead;
    const double d = Vec2::distance(predicted, to);
    // A radius of 0 never exceeds d, so by default the behaviour neither stops nor slows down.
    if (targetRadius > d) return std::nullopt;
    return slowDownRadius > d ? arrive(input, target) : seek(input, target);
}

QUENDREL_DEFINE_CLASS(PathFollowingBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<PathFollowingBehavior>& b) {
                          QUENDREL_FIELDS(b, from, to, targetRadius, slowDownRadius);
                          b.constructor([](runtime::Args a) {
                              return makeBehavior<PathFollowingBehavior>(runtime::argAt(a, 0));
                          });
                      })

}  // namespace tarnwick::engine::steering
