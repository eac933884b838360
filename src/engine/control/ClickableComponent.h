// Makes an entity something the player can point at and click. The selection system sets
// `over` while a selector touches the entity and calls the callbacks (function values taking
// the entity; null ones are skipped) when the hover starts or ends and when a primary or
// secondary click lands on it.
#pragma once

#include "ecs/Component.h"
#include "engine/core/ComponentViews.h"

namespace tarnwick::engine::control {

class ClickableComponent : public Component, public core::ClickableView {
    QUENDREL_CLASS(ClickableComponent)
public:
    runtime::Value callback;           // a primary click landed on the entity
    runtime::Value secondaryCallback;  // a secondary click landed on it
    bool over = false;                 // a selector touches it and it is enabled
    runtime::Value enterCallback;      // `over` turned true
    runtime::Value leaveCallback;      // `over` turned false
    bool animateOnHover = false;       // for the hover animation of the presentation

    void setHoverCallbacks(runtime::Value enter, runtime::Value leave) override {
        enterCallback = std::move(enter);
        leaveCallback = std::move(leave);
    }
};

}  // namespace tarnwick::engine::control
