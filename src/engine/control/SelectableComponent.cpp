#include "engine/control/SelectableComponent.h"

#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

std::string SelectableComponent::toString() const { return selected ? "Selected" : "Not selected"; }

QUENDREL_DEFINE_CLASS(SelectableComponent, "tarnwick.engine.control.SelectableComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<SelectableComponent>& b) {
                          using C = SelectableComponent;
                          b.field("indicatorDefinition", &C::indicatorDefinition);
                          b.field("deselectedAlpha", &C::deselectedAlpha);
                          b.field("centerWhenReselectedWithin", &C::centerWhenReselectedWithin);
                          b.field("selected", &C::selected);
                          b.field("selectedTime", &C::selectedTime);
                          b.constructor(componentConstructor<SelectableComponent>());
                      })

}  // namespace tarnwick::engine::control
