// Opens the doors characters walk through and closes them behind; the least of it:
// registered, no behaviour yet.
#pragma once

#include "ecs/core/System.h"

namespace vesker::navigation {

class EntranceOpenCloseSystem : public ecs::core::System {
    QUENDREL_CLASS(EntranceOpenCloseSystem)
public:
    int getSystemPriority() override { return 8; }
};

}  // namespace vesker::navigation
