// The player's achievements: `setAchievement` reports an identifier ("SNITCH") to the store
// client.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/System.h"

namespace vesker::systems {

// The least of it: records the identifiers in order; reporting them to the store client and
// the statistics come with the crew and progression work.
class AchievementSystem : public ecs::core::System {
    QUENDREL_CLASS(AchievementSystem)
public:
    virtual void setAchievement(const std::string& identifier);
    // An unlock of a target; the least of it: counted, with no statistic or achievement yet.
    virtual void unlockedItem() { ++unlockedItems; }

    std::vector<std::string> achievements;  // identifiers set in this level, in order
    int unlockedItems = 0;
};

}  // namespace vesker::systems
