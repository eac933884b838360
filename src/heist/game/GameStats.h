// The end-of-game statistics (package vesker.game) as they pass from the save file and the
// heist to the final score screen: static values only, readable and writable by name, never
// reset for the life of the process. The save system, the HUD and the end-score system
// write and read them.
#pragma once

#include "runtime/Bind.h"

namespace vesker::game {

class GameStats : public runtime::Object {
    QUENDREL_CLASS(GameStats)
public:
    static inline double PlayTime = 0;        // seconds of play of the current save
    static inline int Discovery = 0;          // percent of DiscoveryMax objectives completed
    static inline double FortKnoxLoot = 0;    // a heist's loot of at least 1,000,000
    static inline int DiscoveryMax = 63;      // objectives that make 100 percent
    static inline double AccumulatedLoot = 0; // money looted over the whole save
};

}  // namespace vesker::game
