// Entities tied to the player's unlocks: an UnlockTargetComponent's entity exists only once
// its target is unlocked; an UnlockComponent names the level, item and target an entity of
// the city map or the heist summary stands for, with three display elements.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace vesker::components {

class UnlockTargetComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(UnlockTargetComponent)
public:
    UnlockTargetComponent() = default;
    std::string toString() const override;  // "UnlockTarget: <name>"

    std::string name;  // empty reads null
};

class UnlockComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(UnlockComponent)
public:
    UnlockComponent() = default;
    std::string toString() const override { return "Unlock " + level + item + target; }

    std::string level;
    std::string item;
    std::string target;
    runtime::Value unlockedElement;
    runtime::Value notFoundElement;
    runtime::Value onMapElement;
};

}  // namespace vesker::components
