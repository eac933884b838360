// Level entities that exist only once the campaign unlocked them: an entity with an
// UnlockTargetComponent whose entry is not unlocked leaves the level at the end of the frame it
// entered the engine. Decided once per entity; no per-frame work.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "heist/components/UnlockComponents.h"

namespace vesker::systems {

struct UnlockTargetNode : ecs::core::Node {
    components::UnlockTargetComponent* unlockTarget = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The campaign-map unlocks the HUD lists at the end of a heist; this system does not use it.
struct UnlockNode : ecs::core::Node {
    components::UnlockComponent* unlock = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class UnlockTargetSystem final : public ecs::tools::ListIteratingSystemOf<UnlockTargetNode, UnlockTargetSystem> {
    QUENDREL_CLASS(UnlockTargetSystem)
public:
    bool needsGame() const override { return true; }
    // An unnamed target always; a named one when its entry's "isUnlocked" is true.
    virtual bool isUnlocked(UnlockTargetNode* node);
    void nodeAdded(UnlockTargetNode* node) override;
};

}  // namespace vesker::systems
