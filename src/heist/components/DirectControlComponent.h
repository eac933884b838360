// Marks a character the player steers directly. Registered as
// "vesker.control.DirectControlComponent" (the command package); the looting system's touch
// pickup tests for it.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace vesker::control {

// The least of it: a marker; the direct-control system gives it its fields and behaviour later.
class DirectControlComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(DirectControlComponent)
public:
    DirectControlComponent() = default;
    std::string toString() const override { return "DirectControl"; }
};

}  // namespace vesker::control
