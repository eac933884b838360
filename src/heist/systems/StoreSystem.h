// The hideout's store (package vesker.systems), default priority. Only the call of the HUD's
// store button: `storeClicked` opens no screen yet; the crew, economy and progression work
// completes it.
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class StoreSystem : public ecs::core::System {
    QUENDREL_CLASS(StoreSystem)
public:
    virtual void storeClicked() { ++storeClickedCalls; }

    int storeClickedCalls = 0;
};

}  // namespace vesker::systems
