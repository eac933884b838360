/*
 * Two turning behaviours built on the shared align: one derives its angle from the direction
 * between body and target, the other passes on a stored angle, and both give targetRadius as the
 * tolerance.
 */
#include <cmath>

#include "engine/steering/AlignBehavior.h"
#include "engine/steering/FaceBehavior.h"
#include "engine/steering/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::steering {

MaybeOutput FaceBehavior::calculate(const SteeringInput& input) {
    // With a zero difference atan2 would give 0 and the body would turn to angle 0 for no reason.
    if (input.position == target) return std::nullopt;
    const geom::Vec2 d = target - input.position;
    // From (1, 1) to a target at (1, 3), d is (0, 2) and the angle is π/2.
    return align(input, std::atan2(d.y, d.x), targetRadius);
}

// No wrapping is needed here, since align wraps the difference.
MaybeOutput AlignBehavior::calculate(const SteeringInput& input) { return align(input, targetRotation, targetRadius); }

QUENDREL_DEFINE_CLASS(FaceBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<FaceBehavior>& b) {
                          QUENDREL_FIELDS(b, target, targetRadius);
                          b.constructor([](runtime::Args a) { return makeBehavior<FaceBehavior>(runtime::argAt(a, 0)); });
                      })

QUENDREL_DEFINE_CLASS(AlignBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<AlignBehavior>& b) {
                          QUENDREL_FIELDS(b, targetRotation, targetRadius);
                          b.constructor([](runtime::Args a) { return makeBehavior<AlignBehavior>(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
