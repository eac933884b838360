// Marks an entity the player can select, with its selection state and the look of its
// selection marker (the indicator, created and owned by the selection system).
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"

namespace tarnwick::engine::control {

class SelectableComponent : public Component {
    QUENDREL_CLASS(SelectableComponent)
public:
    // "Selected" or "Not selected".
    std::string toString() const override;

    runtime::Value indicatorDefinition;   // definition of the indicator entity; null: none
    double deselectedAlpha = 0.25;        // indicator opacity while not selected; 0 hides it
    double centerWhenReselectedWithin = 0.5;  // seconds: a quick reselect centres the camera
    bool selected = false;
    double selectedTime = 0;              // seconds since the latest selection or deselection
    runtime::Ref<ecs::core::Entity> indicator;
};

}  // namespace tarnwick::engine::control
