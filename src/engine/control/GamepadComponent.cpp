#include "engine/control/GamepadComponent.h"

#include "engine/control/GamepadSystem.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

QUENDREL_DEFINE_CLASS(GamepadComponent, "tarnwick.engine.control.GamepadComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<GamepadComponent>& b) {
                          QUENDREL_FIELD(b, id);
                          QUENDREL_FIELD(b, gamepad);
                          b.constructor(componentConstructor<GamepadComponent>());
                      })

}  // namespace tarnwick::engine::control
