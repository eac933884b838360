/*
 * Adjusts the steering output for the input it lacks: torque against spin, force against unwanted
 * motion.
 */
#include "heist/control/DirectInputSlideKillingFilter.h"

#include <cmath>

#include "heist/control/Package.h"

namespace vesker::control {

using geom::Vec2;
using namespace tarnwick::engine::steering;

QUENDREL_DEFINE_CLASS(DirectInputSlideKillingFilter, &SteeringFilter::staticClass(),
                      [](runtime::ClassBuilder<DirectInputSlideKillingFilter>& b) {
                          b.constructor([](runtime::Args a) {
                              return makeBehavior<DirectInputSlideKillingFilter>(runtime::argAt(a, 0));
                          });
                      })

SteeringOutput& DirectInputSlideKillingFilter::filter(const SteeringInput& input, SteeringOutput& output) {
    // The torque is compared with exactly 0, so even a tiny requested turn keeps this hold out.
    if (std::abs(input.angularVelocity) > 0 && output.angular == 0)
        if (MaybeOutput hold = align(input, input.rotation, 0)) output.angular = hold->angular;
    // A pure torque carries no force: it counts as the zero vector.
    Vec2& push = output.linear ? *output.linear : output.linear.emplace();
    // With mass 2 and velocity (3, 0) the brake adds (-120, 0). `push` refers into the output, so
    // the sums below land there directly. A push against the motion gets neither correction.
    if (push.x == 0 && push.y == 0)
        push += input.velocity * (-20 * input.mass);
    else if (push.dot(input.velocity) > 0 && input.lateralVelocity.lsq() > 0.0001)
        push += input.lateralVelocity * (-1 * input.mass);
    return output;
}

}  // namespace vesker::control
