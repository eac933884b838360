// A level's info file ("assets/maps/<map>/info.json"): what the city map, the level scene and
// its results screen read of the level, key by key with its type and default. It is read
// exactly (`content::readExact`): a key of another type reads as absent, and each reader
// decides what an absent key means (a level without "name" takes its scene's name).
#pragma once

#include <optional>
#include <string>

#include "runtime/Content.h"

namespace vesker::tables {

struct LevelInfo {
    std::optional<std::string> name;           // the level's name on the map and in the save
    runtime::Ref<runtime::Array> objectives;   // of LevelObjective, in the order they are shown
    runtime::Value loot;                       // the loot to aim for: a number, or its digits as text
    std::optional<std::string> intel;          // the intel overlay's text key
    runtime::Value music;                      // a clip name or a table of roles to clips
    std::optional<std::string> mapEntity;      // the city map's definition of the level's polaroid
    QUENDREL_PARAMS(name, objectives, loot, intel, music, mapEntity)
};

struct LevelObjective {
    std::optional<std::string> name;  // the objective's name (its text key on the map)
    double requireAmount = 0;         // how many times it must be done; below 2, once
    QUENDREL_PARAMS(name, requireAmount)
};

inline LevelInfo levelInfo(const runtime::Value& info) { return runtime::content::readExact<LevelInfo>(info); }

}  // namespace vesker::tables
