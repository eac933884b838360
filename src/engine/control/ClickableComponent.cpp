#include "engine/control/ClickableComponent.h"

#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

QUENDREL_DEFINE_CLASS(ClickableComponent, "tarnwick.engine.control.ClickableComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<ClickableComponent>& b) {
                          QUENDREL_FIELD(b, callback);
                          QUENDREL_FIELD(b, secondaryCallback);
                          QUENDREL_FIELD(b, over);
                          QUENDREL_FIELD(b, enterCallback);
                          QUENDREL_FIELD(b, leaveCallback);
                          QUENDREL_FIELD(b, animateOnHover);
                          b.constructor(componentConstructor<ClickableComponent>());
                      })

}  // namespace tarnwick::engine::control
