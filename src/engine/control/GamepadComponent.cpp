/*
 * Registers GamepadComponent with the runtime as a subclass of Component, exposing the device id
 * and the linked record as fields, along with a constructor.
 */
#include "engine/control/GamepadComponent.h"

#include "engine/control/GamepadSystem.h"
#include "engine/control/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

QUENDREL_DEFINE_CLASS(GamepadComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<GamepadComponent>& b) {
                          QUENDREL_FIELDS(b, id, gamepad);
                          b.constructor(componentConstructor<GamepadComponent>());
                      })

}  // namespace tarnwick::engine::control
