// A disguise item: the character maps its wearer takes on, how long changing takes, and how
// much it scales the suspiciousness of what the wearer does; `inDisguise` while worn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"

namespace vesker::components {

class DisguiseComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(DisguiseComponent)
public:
    DisguiseComponent() = default;
    std::string toString() const override { return "Disguise"; }

    double duration = 0;  // seconds; 0 changes at once
    bool inDisguise = false;
    std::optional<std::vector<std::string>> disguiseCharMaps;
    double suspiciousnessMultiplier = 1.0;
};

}  // namespace vesker::components
