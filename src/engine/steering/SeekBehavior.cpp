/*
 * Passes the frame's snapshot and the stored target to the base class's seek, and registers the
 * class so that makeBehavior builds it, with target at (0, 0) whatever the record says.
 */
#include "engine/steering/SeekBehavior.h"

#include "engine/steering/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::steering {

MaybeOutput SeekBehavior::calculate(const SteeringInput& input) { return seek(input, target); }

QUENDREL_DEFINE_CLASS(SeekBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<SeekBehavior>& b) {
                          QUENDREL_FIELD(b, target);
                          b.constructor([](runtime::Args a) { return makeBehavior<SeekBehavior>(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
