/*
 * Adjusts the summed force and torque in place, and only when the push has a positive component
 * along the velocity.
 */
#include "engine/steering/HumanFilter.h"
#include "engine/steering/Package.h"

#include <cmath>

namespace tarnwick::engine::steering {

SteeringOutput& HumanFilter::filter(const SteeringInput& input, SteeringOutput& output) {
    if (!output.linear) return output;
    geom::Vec2& push = *output.linear;
    if (push.x == 0 && push.y == 0) return output;
    const bool forward = push.dot(input.velocity) > 0;
    if (!forward) return output;
    if (output.angular == 0) {
        // Tolerance 0 lets even a tiny difference produce a torque. The heading is taken before
        // the slide correction below changes push.
        if (MaybeOutput turn = align(input, std::atan2(push.y, push.x), 0.0)) output.angular = turn->angular;
    }
    // Mass times the negated slide is the same form of force a behaviour gives for a desired
    // sideways velocity of zero.
    if (input.lateralVelocity.lengthSq() > 0.0001) push += input.lateralVelocity * -input.mass;
    return output;
}

QUENDREL_DEFINE_CLASS(HumanFilter, &SteeringFilter::staticClass(),
                      [](runtime::ClassBuilder<HumanFilter>& b) {
                          b.constructor([](runtime::Args a) { return makeBehavior<HumanFilter>(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
