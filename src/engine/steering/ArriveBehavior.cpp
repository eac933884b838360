/*
 * Passes the frame's snapshot and the stored target to the base class's arrive, and registers the
 * class so that construction goes through makeBehavior, where target starts at (0, 0) whatever the
 * record says.
 */
#include "engine/steering/ArriveBehavior.h"

#include "engine/steering/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::steering {

MaybeOutput ArriveBehavior::calculate(const SteeringInput& input) { return arrive(input, target); }

QUENDREL_DEFINE_CLASS(ArriveBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<ArriveBehavior>& b) {
                          QUENDREL_FIELD(b, target);
                          b.constructor([](runtime::Args a) { return makeBehavior<ArriveBehavior>(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
