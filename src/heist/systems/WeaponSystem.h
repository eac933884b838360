// The characters' weapons. The least of it: registered, it keeps what the level constructs it
// with and has no behaviour yet (no aiming, firing or reloading).
#pragma once

#include <functional>

#include "ecs/core/System.h"

namespace tarnwick::engine::ai {
class AINode;
}

namespace vesker::systems {

class WeaponSystem : public ecs::core::System {
    QUENDREL_CLASS(WeaponSystem)
public:
    // Whether a plan step may be skipped while an attack is under way.
    using SkipTest = std::function<bool(tarnwick::engine::ai::AINode*)>;

    // The category and mask of the ray that tests whether a character can walk toward its
    // target, and the skip test (none: nothing is skipped yet).
    WeaponSystem(int collisionGroup = 0, int collisionMask = 0, SkipTest allowSkipping = {});

    int collisionGroup = 0;
    int collisionMask = 0;
    SkipTest allowSkipping;
};

}  // namespace vesker::systems
