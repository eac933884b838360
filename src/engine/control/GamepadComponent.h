// Makes an entity follow one game controller: the gamepad system links the controller's
// record (axes and buttons) into `gamepad` every frame, null while the device has reported
// nothing.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/control/fwd.h"

namespace tarnwick::engine::control {

class GamepadComponent : public Component {
    QUENDREL_CLASS(GamepadComponent)
public:
    int id = 0;  // device id of the controller this entity follows
    runtime::Ref<Gamepad> gamepad;
};

}  // namespace tarnwick::engine::control
