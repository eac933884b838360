// The plan step that attacks the AI target with the equipped weapon ("useWeaponOnTarget"). It
// has no fields: the target is always the executing character's `AIComponent.targetEntity`.
#pragma once

#include "engine/ai/AINode.h"

namespace vesker::systems {

// The step's class and entry; the weapon system binds the step and carries it out.
class UseWeaponOnTargetAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(UseWeaponOnTargetAINode)
public:
    UseWeaponOnTargetAINode() = default;
    runtime::Value toStep() override;  // {"name": "useWeaponOnTarget"}, no params
};

}  // namespace vesker::systems
