// The police call (package vesker.systems), priority 5. Only the state the HUD's countdown
// reads: it neither hears the "policeCalled" flag, counts down, sounds the siren nor spawns
// police yet; the heist mechanics' police work completes it.
#pragma once

#include "ecs/core/System.h"

namespace vesker::systems {

class AlarmSystem : public ecs::core::System {
    QUENDREL_CLASS(AlarmSystem)
public:
    int getSystemPriority() override { return 5; }

    bool policeCalled = false;   // the countdown runs
    bool policeSpawned = false;  // the first wave has arrived
    double timeRemaining = 0.0;  // seconds to the next arrival
};

}  // namespace vesker::systems
