// Something the crew can be ordered to act on: the action definition records it offers, in
// order. Read by the command system; no behaviour of its own. Registered as
// "vesker.control.ActionableComponent" (the command package, whose tables layer reads it),
// and kept out of the levels' short-name registry.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace vesker::control {

class ActionableComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(ActionableComponent)
public:
    ActionableComponent();
    std::string toString() const override { return "Actionable"; }

    runtime::Ref<runtime::Array> actionDefinitions;  // a new empty list unless given
};

}  // namespace vesker::control
