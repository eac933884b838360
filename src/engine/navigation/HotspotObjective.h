// What the hotspot system tells an objective of the game: a goer has entered the hotspot the
// objective's entity carries. The game's objective component implements this interface and
// counts as completed when the goer is of the crew's team ("goons"); the hotspot system
// knows nothing of teams.
#pragma once

#include "ecs/fwd.h"

namespace tarnwick::engine::navigation {

class HotspotObjective {
public:
    // Called once per entry, after the goer's enter events were queued.
    virtual void hotspotEnteredBy(ecs::core::Entity& goer) = 0;

protected:
    ~HotspotObjective() = default;  // never deleted through this interface: the entity owns the component
};

}  // namespace tarnwick::engine::navigation
