#include "heist/control/DirectInputBehavior.h"

#include "heist/control/Package.h"
#include "runtime/Reflect.h"

namespace vesker::control {

QUENDREL_DEFINE_CLASS(DirectInputBehavior, &SteeringBehavior::staticClass(),
                      [](runtime::ClassBuilder<DirectInputBehavior>& b) {
                          QUENDREL_FIELDS(b, moveForward, moveBackward);
                          b.constructor([](runtime::Args a) {
                              return tarnwick::engine::steering::makeBehavior<DirectInputBehavior>(runtime::argAt(a, 0));
                          });
                      })

}  // namespace vesker::control
