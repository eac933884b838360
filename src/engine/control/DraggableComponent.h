// Marks an entity the pointer may pick up and carry while it is selected.
#pragma once

#include "ecs/Component.h"

namespace tarnwick::engine::control {

class DraggableComponent : public Component {
    QUENDREL_CLASS(DraggableComponent)
public:
    bool currentlyDragged = false;  // carried by the pointer now
};

}  // namespace tarnwick::engine::control
