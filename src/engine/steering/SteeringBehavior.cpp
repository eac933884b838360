/*
 * Holds the steering arithmetic that the concrete behaviours share. seek and flee turn a desired
 * velocity into a force, arrive acts as a damped spring, and align turns an angle difference into
 * a torque. Each gives nothing when its result would not be finite, so a bad target does not reach
 * the summed output. The base calculate and filter contribute nothing of their own.
 */
#include "engine/steering/SteeringBehavior.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/steering/Package.h"
#include "util/ObjectUtils.h"

namespace tarnwick::engine::steering {

using geom::Vec2;

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The look-ahead of `align`: four frames of 0.016 s.
constexpr double kAlignLookAhead = 0.016 * 4.0;
constexpr double kAlignGain = 100.0;
constexpr double kArriveStiffness = 4.0;
// Per unit of mass, stiffness 4 is critically damped at 2·√4 = 4, so 6.95 is overdamped and
// arrive, acting alone, does not oscillate around the target.
constexpr double kArriveDamping = 6.95;

// (desired − velocity) × mass, or nothing when a non-finite target made it non-finite.
MaybeOutput forceToward(const SteeringInput& input, const Vec2& desired) {
    // With mass 2, velocity (3, 0) and desired (5, 0) the force is (4, 0); a body faster than
    // desired is braked by the same formula.
    Vec2 linear = (desired - input.velocity) * input.mass;
    if (!isFinite(linear)) return std::nullopt;
    return SteeringOutput::force(linear);
}
}  // namespace

// The lower bound is excluded, so −π comes back as π; 3π/2 becomes −π/2.
double wrapSteeringAngle(double a) {
    // Subtracting whole turns from an infinity leaves it infinite, so the loops below would never
    // end.
    if (!std::isfinite(a)) return a;
    // Far out, whole turns go at once so the loops stay short.
    if (std::abs(a) > 1024 * kTwoPi) a = std::fmod(a, kTwoPi);
    while (a <= -kPi) a += kTwoPi;
    while (a > kPi) a -= kTwoPi;
    return a;
}

MaybeOutput SteeringBehavior::calculate(const SteeringInput&) { return std::nullopt; }

MaybeOutput SteeringBehavior::seek(const SteeringInput& input, const Vec2& target) {
    if (input.position == target) return std::nullopt;
    return forceToward(input, (target - input.position).unit() * input.maxSpeed);
}

MaybeOutput SteeringBehavior::flee(const SteeringInput& input, const Vec2& target) {
    if (input.position == target) return std::nullopt;
    return forceToward(input, (input.position - target).unit() * input.maxSpeed);
}

MaybeOutput SteeringBehavior::arrive(const SteeringInput& input, const Vec2& target) {
    const double d = Vec2::distance(input.position, target);
    if (d < 0.025) return std::nullopt;
    // A squared speed of 0.05 is about 0.22 units per second. A faster body inside 0.1 still gets
    // the force, so its damping can slow it.
    if (d < 0.1 && input.velocity.lengthSq() < 0.05) return std::nullopt;
    Vec2 linear = ((target - input.position) * kArriveStiffness - input.velocity * kArriveDamping) * input.mass;
    if (!isFinite(linear)) return std::nullopt;
    return SteeringOutput::force(linear);
}

MaybeOutput SteeringBehavior::align(const SteeringInput& input, double targetRotation, double tolerance) {
    // Measuring from the predicted angle also damps the turn: at 2 radians per second the
    // prediction runs 0.128 ahead, which shrinks the torque and reverses it near the target.
    const double predicted = input.rotation + input.angularVelocity * kAlignLookAhead;
    // Wrapping picks the shorter way round: from 3 to −3 the raw difference is −6, wrapped about
    // 0.28.
    const double diff = wrapSteeringAngle(targetRotation - predicted);
    if (!std::isfinite(diff)) return std::nullopt;
    if (tolerance > std::abs(diff)) return std::nullopt;
    return SteeringOutput::torque(input.inertia * kAlignGain * diff);
}

std::string SteeringBehavior::toString() const {
    return getClass()->name() + ": " + (enabled ? "true" : "false");
}

void SteeringBehavior::applyParams(const runtime::Value& params) {
    util::ObjectUtils::setPropertiesFromObject(runtime::Value(this), params);
}

SteeringOutput& SteeringFilter::filter(const SteeringInput&, SteeringOutput& output) { return output; }

QUENDREL_DEFINE_CLASS(SteeringBehavior, nullptr,
                      [](runtime::ClassBuilder<SteeringBehavior>& b) {
                          QUENDREL_FIELDS(b, priority, position, enabled, weight, physicsSystem);
                          b.constructor([](runtime::Args a) { return makeBehavior<SteeringBehavior>(runtime::argAt(a, 0)); });
                      })

QUENDREL_DEFINE_CLASS(SteeringFilter, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<SteeringFilter>& b) {
                          b.constructor([](runtime::Args a) { return makeBehavior<SteeringFilter>(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
