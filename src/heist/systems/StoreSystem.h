// The hideout store; the least of it: registered, no behaviour yet (no screen, no purchases).
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class StoreSystem : public ecs::core::System {
    QUENDREL_CLASS(StoreSystem)
};

}  // namespace vesker::systems
