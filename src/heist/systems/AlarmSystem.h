// The police after the alarm; the least of it: registered, no behaviour yet (no countdown, no police).
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class AlarmSystem : public ecs::core::System {
    QUENDREL_CLASS(AlarmSystem)
public:
    int getSystemPriority() override { return 5; }
};

}  // namespace vesker::systems
