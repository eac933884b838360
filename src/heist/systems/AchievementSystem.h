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

    std::vector<std::string> achievements;  // identifiers set in this level, in order

    // The least of the level's end: records the call's arguments; the statistics and the
    // achievements they earn come with the crew and progression work.
    struct LevelFinished {
        std::string level;
        bool allObjectives = false;
        bool lootReached = false;
    };
    virtual void levelFinished(const std::string& level, bool allObjectives, bool lootReached) {
        levelsFinished.push_back({level, allObjectives, lootReached});
    }
    std::vector<LevelFinished> levelsFinished;
};

}  // namespace vesker::systems
