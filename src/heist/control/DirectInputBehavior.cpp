/*
 * Turns the four held flags into one steering output: the forward and backward pair yields a push
 * from `seek`, the left and right pair a torque from `align`. The two halves are worked out
 * independently, so a body can turn while it moves.
 */
#include "heist/control/DirectInputBehavior.h"

#include <numbers>

#include "heist/control/Package.h"
#include "runtime/Reflect.h"

namespace vesker::control {

using geom::Vec2;
using namespace tarnwick::engine::steering;

QUENDREL_DEFINE_CLASS(DirectInputBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<DirectInputBehavior>& b) {
                          QUENDREL_FIELDS(b, turnLeft, turnRight, moveForward, moveBackward, turningSpeed,
                                          forwardSpeed, backWardSpeed);
                          b.constructor([](runtime::Args a) {
                              return makeBehavior<DirectInputBehavior>(runtime::argAt(a, 0));
                          });
                      })

MaybeOutput DirectInputBehavior::calculate(const SteeringInput& input) {
    // The linear part starts present, not empty, so the `+=` below may dereference it, and no
    // input yields zeros.
    SteeringOutput out{Vec2(), 0};
    if (moveForward != moveBackward) {
        const Vec2 ahead = moveForward ? Vec2::fromPolar(forwardSpeed, input.rotation)
                                       : Vec2::fromPolar(backWardSpeed, input.rotation + std::numbers::pi);
        if (MaybeOutput push = seek(input, input.position + ahead); push && push->linear)
            *out.linear += *push->linear;
    }
    if (turnLeft != turnRight) {
        // Measured from the current rotation on each call: at 1.0, left aims at 1.55 and right at
        // 0.45.
        const double target = input.rotation + (turnLeft ? turningSpeed : -turningSpeed);
        if (MaybeOutput turn = align(input, target, 0)) out.angular = turn->angular;
    }
    return out;
}

}  // namespace vesker::control
