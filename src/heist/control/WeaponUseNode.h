// The seam through which the command system recognises the plan node of a weapon use, whose
// class (`UseWeaponOnTargetAINode`) lives with the weapon rules above this folder: that node
// implements this interface and names its own class, so the test stays one of exact class.
#pragma once

#include "engine/ai/fwd.h"
#include "runtime/Class.h"

namespace vesker::control {

class WeaponUseNode {
public:
    // The exact class a plan node must have to count as a weapon use.
    virtual const runtime::Class& weaponUseClass() const = 0;

protected:
    ~WeaponUseNode() = default;
};

// True when the plan node is exactly the class of weapon use.
bool isWeaponUse(tarnwick::engine::ai::AINode& node);

}  // namespace vesker::control
