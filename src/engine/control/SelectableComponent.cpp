/*
 * Registers the selection component with the reflection system, with its six fields and a
 * constructor, and gives its state as text. The text depends on the selected flag alone, whatever
 * the times or the indicator hold.
 */
#include "engine/control/SelectableComponent.h"

#include "engine/control/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

std::string SelectableComponent::toString() const { return selected ? "Selected" : "Not selected"; }

QUENDREL_DEFINE_CLASS(SelectableComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<SelectableComponent>& b) {
                          QUENDREL_FIELDS(b, indicatorDefinition, deselectedAlpha, centerWhenReselectedWithin,
                                          selected, selectedTime, indicator);
                          b.constructor(componentConstructor<SelectableComponent>());
                      })

}  // namespace tarnwick::engine::control
