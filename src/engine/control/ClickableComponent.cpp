/*
 * Registers ClickableComponent with the runtime as a subclass of Component, listing its fields and
 * a constructor so that the callbacks and the `over` state can be reached by name.
 */
#include "engine/control/ClickableComponent.h"

#include "engine/control/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

QUENDREL_DEFINE_CLASS(ClickableComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<ClickableComponent>& b) {
                          QUENDREL_FIELDS(b, callback, secondaryCallback, over, enterCallback, leaveCallback,
                                          animateOnHover);
                          b.constructor(componentConstructor<ClickableComponent>());
                      })

}  // namespace tarnwick::engine::control
