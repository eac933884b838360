// The single door to the store client (package vesker.systems, default priority 6, no state
// of its own): forwards achievements and statistics by their store identifiers, sent exactly
// as written, and holds the two rules no other system owns: the level-end achievements
// (`levelFinished`) and the unlock statistic (`unlockedItem`). While the store client is
// inactive every call does nothing and `getStat` gives 0.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/System.h"
#include "heist/mechanics/MechanicsSeams.h"

namespace vesker::systems {

class AchievementSystem : public ecs::core::System, public AchievementReports {
    QUENDREL_CLASS(AchievementSystem)
public:
    bool needsGame() const override { return true; }
    void setAchievement(const std::string& id) override;
    virtual void clearAchievement(const std::string& id);
    virtual int getStat(const std::string& id);
    virtual void setStat(const std::string& id, int value, const std::string& achievement = "",
                         bool showProgress = false, int maxValue = 1);
    virtual void indicateAchievementProgress(const std::string& id, int current, int max);
    // A level passed: its name (the level information's "name"), whether all its objectives
    // and its loot target were reached; reads the mission crew and the current save.
    virtual void levelFinished(const std::string& levelName, bool allObjectives, bool allLoot = false);
    // An unlock target unlocked for the first time: "WEAPON_UNLOCK" + 1, progress of 9 shown.
    virtual void unlockedItem();

    std::vector<std::string> achievements;  // identifiers reported in this level, in order
};

}  // namespace vesker::systems
