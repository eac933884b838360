// The pause menu; the least of it: registered, no behaviour yet (no menu opens).
#pragma once

#include "ecs/core/System.h"

namespace vesker::ui {

class VeskerEscMenuSystem : public ecs::core::System {
    QUENDREL_CLASS(VeskerEscMenuSystem)
public:
    int getSystemPriority() override { return 17; }
};

}  // namespace vesker::ui
