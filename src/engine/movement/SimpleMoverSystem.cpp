/*
 * Advances each mover by one frame: velocity first, then the turn, then the move, then the speed
 * cap. The order matters, because the facing used for the move is the one after the turn, while
 * the length used is the one before the velocity changed.
 */
#include "engine/movement/Package.h"
#include "engine/movement/SimpleMoverSystem.h"

#include <cmath>

namespace tarnwick::engine::movement {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

QUENDREL_DEFINE_NODE(SimpleMoverNode, transform, mover)

double SimpleMoverSystem::wrapAngle(double angle) {
    // An infinite angle would keep the loops below running for good, since taking a turn from it
    // changes nothing.
    if (!std::isfinite(angle)) return angle;
    // Far out, whole turns are taken at once so the loops below stay short.
    if (std::abs(angle) > 1024 * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle < -kPi) angle += kTwoPi;
    while (angle > kPi) angle -= kTwoPi;
    // An angle of 7 comes back as about 0.717, one turn less.
    return angle;
}

void SimpleMoverSystem::updateNode(SimpleMoverNode* node, double time) {
    SimpleMoverComponent& mover = *node->mover;
    core::TransformComponent& transform = *node->transform;
    geom::Vec2& speed = mover.speed;
    const double L = std::sqrt(speed.x * speed.x + speed.y * speed.y);
    const double A = std::sqrt(mover.acceleration.x * mover.acceleration.x +
                               mover.acceleration.y * mover.acceleration.y);
    // Acceleration excludes damping: a mover with both set is not damped.
    if (A > 0) {
        speed.x += mover.acceleration.x * time;
        speed.y += mover.acceleration.y * time;
    } else if (mover.damping > 0) {
        // Damping is a fraction per update, not per second: 0.1 turns a length of 10 into 9
        // whatever the frame time. Shrinking alone would approach zero without stopping, hence the
        // cut below 0.5.
        if (std::abs(L) < 0.5)
            speed.setxy(0, 0);
        else
            speed.muleq(1 - mover.damping);
    }
    if (mover.angularVelocity != 0) {
        const double r = wrapAngle(mover.angularVelocity * time + transform.get_localRotation());
        // Writes the rotation only when it differs, sparing the transform a needless set.
        if (r != transform.get_localRotation()) transform.set_localRotation(r);
    }
    if (L > 0) {
        if (!mover.ignoreRotation) {
            const geom::Vec2& f = transform.get_forward();
            transform.translateWithValues(f.x * time * L, f.y * time * L);
        } else {
            transform.translateWithValues(speed.x * time, speed.y * time);
        }
        // A zero velocity has no direction and stays zero.
        if (L > mover.maxSpeed) speed.normalise().muleq(mover.maxSpeed);
    }
}

QUENDREL_DEFINE_CLASS(SimpleMoverSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SimpleMoverSystem>& b) {
                          QUENDREL_METHOD(b, wrapAngle);
                          b.constructor([](runtime::Args) { return runtime::make<SimpleMoverSystem>(); });
                      })

}  // namespace tarnwick::engine::movement
