// The level's heads-up display; the least of it: registered, no behaviour yet (no counters, buttons or screens).
#pragma once

#include "ecs/core/System.h"

namespace vesker::ui {

class VeskerHUDSystem : public ecs::core::System {
    QUENDREL_CLASS(VeskerHUDSystem)
public:
    int getSystemPriority() override { return 17; }
};

}  // namespace vesker::ui
