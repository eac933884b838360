// The getaway vehicles; the least of it: registered, no behaviour yet (no boarding, no getaway).
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class VehicleSystem : public ecs::core::System {
    QUENDREL_CLASS(VehicleSystem)
};

}  // namespace vesker::systems
