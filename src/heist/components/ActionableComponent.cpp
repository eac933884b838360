/*
 * Registers the actionable component and gives it its list of actions: a component built normally
 * starts with an empty list of its own.
 */
#include "heist/components/ActionableComponent.h"

namespace vesker::control {

QUENDREL_DEFINE_CLASS(ActionableComponent, "vesker.control.ActionableComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<ActionableComponent>& b) {
                          QUENDREL_FIELDS(b, actionDefinitions);
                          b.constructor(tarnwick::engine::componentConstructor<ActionableComponent>());
                          b.emptyConstructor([] {
                              auto c = runtime::make<ActionableComponent>();
                              // The C++ constructor has already put an empty array here, so it is
                              // cleared to make an emptily created object read null.
                              c->actionDefinitions = nullptr;
                              return c;
                          });
                      })

ActionableComponent::ActionableComponent() : actionDefinitions(runtime::newArray()) {}

}  // namespace vesker::control
