// The level's objectives; the least of it: the lists, intel and level name the level fills
// from its "info.json", registered, with no counting or overlay yet.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/System.h"

namespace vesker::systems {

class ObjectiveSystem : public ecs::core::System {
    QUENDREL_CLASS(ObjectiveSystem)
public:
    int getSystemPriority() override { return 16; }

    std::vector<std::string> objectives;          // each objective once, in display order
    std::vector<std::string> requiredObjectives;  // the further copies an objective needs
    std::string intel;
    std::string levelName;
};

}  // namespace vesker::systems
