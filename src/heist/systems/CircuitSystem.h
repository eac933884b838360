// The level's circuits and their area switches; the least of it: registered, no behaviour yet.
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class CircuitSystem : public ecs::core::System {
    QUENDREL_CLASS(CircuitSystem)
public:
    int getSystemPriority() override { return 16; }
};

}  // namespace vesker::systems
