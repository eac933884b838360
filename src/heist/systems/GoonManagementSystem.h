// The level's crew system (package vesker.systems). Only the save the scene exits ask for:
// it counts the calls of `saveAllGoons` and stores no crew records yet; the crew, economy and
// progression work completes it.
#pragma once

#include "ecs/core/System.h"
#include "heist/game/SaveServices.h"

namespace vesker::systems {

class GoonManagementSystem : public ecs::core::System, public game::CrewSaving {
    QUENDREL_CLASS(GoonManagementSystem)
public:
    void saveAllGoons() override { ++saveAllGoonsCalls; }

    int saveAllGoonsCalls = 0;
};

}  // namespace vesker::systems
