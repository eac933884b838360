// The level's save system (package vesker.systems). Only the write the scene exits ask for:
// it counts the calls of `writeSaveDataToFile` and writes no file yet; the crew, economy and
// progression work completes it.
#pragma once

#include <string>

#include "ecs/core/System.h"
#include "heist/game/SaveServices.h"

namespace vesker::systems {

class SaveSystem : public ecs::core::System, public game::SaveFileWriting {
    QUENDREL_CLASS(SaveSystem)
public:
    void writeSaveDataToFile() override { ++writeSaveDataToFileCalls; }
    // The level's items kept in the save; the least: no save holds level items yet.
    virtual bool hasLevelData(const std::string& /*level*/) { return false; }
    virtual void loadLevelItems(const std::string& /*level*/) {}
    virtual void updateGameStats() {}

    int writeSaveDataToFileCalls = 0;

    // The money: the loot the HUD hands over while a level runs, and the player's whole money
    // (shown in the hideout). Kept here only; nothing reads or saves them yet.
    int currentLevelLoot = 0;
    int totalLoot = 0;
};

}  // namespace vesker::systems
