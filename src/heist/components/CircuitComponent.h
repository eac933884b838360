// A part of an electric circuit of the level: a switch, an area switch, a power source or a
// powered device whose components are switched with the circuit. Parts that give exactly the
// same circuit name form one circuit; the circuit system does the rest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"

namespace vesker::components {

class CircuitComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(CircuitComponent)
public:
    CircuitComponent() = default;
    // "isSwitch: <b>, isSwitchOn: <b>, isPowerSource: <b>"
    std::string toString() const override;

    std::string circuit = "default";  // empty reads null: in no circuit
    bool isSwitch = false;
    bool isAreaSwitch = false;
    bool isSwitchOn = true;
    bool isPowerSource = false;
    std::optional<std::vector<std::string>> toggleComponents;  // short component class names
    bool toggleChildren = true;
    std::string onSpriteAnimationName;   // empty reads null
    std::string offSpriteAnimationName;  // empty reads null
    runtime::Value onSpawnDefinition;
    runtime::Value offSpawnDefinition;
    runtime::Value areaSwitchTriggerConditions;  // records of "component", "field", "value"
};

}  // namespace vesker::components
