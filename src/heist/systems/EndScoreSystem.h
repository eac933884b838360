// The score scene's result lines; the least of it: registered, no behaviour yet (no lines roll).
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class EndScoreSystem : public ecs::core::System {
    QUENDREL_CLASS(EndScoreSystem)
};

}  // namespace vesker::systems
