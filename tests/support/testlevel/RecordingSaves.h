// The save system, counting the crew members it was handed to save one by one (what the
// crew system does for a scene exit, the pause menu or Escape in the hideout).
#pragma once

#include "heist/progression/SaveSystem.h"

namespace test_support {

struct RecordingSaves : vesker::systems::SaveSystem {
    void saveGoon(vesker::systems::GoonNode* node) override {
        ++goonsSaved;
        SaveSystem::saveGoon(node);
    }
    int goonsSaved = 0;
};

}  // namespace test_support
