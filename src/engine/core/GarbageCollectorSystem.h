// Removes every entity marked with the GarbageComponent from the engine, at priority 19
// (after TransformSystem, before the pointer-state reset). An entity marked by any earlier
// system of the frame is removed in that frame; one marked later, in the next frame.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/GarbageComponent.h"

namespace tarnwick::engine::core {

struct GarbageCollectorNode : ecs::core::Node {
    GarbageComponent* garbage = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class GarbageCollectorSystem : public ecs::tools::ListIteratingSystemOf<GarbageCollectorNode> {
    QUENDREL_CLASS(GarbageCollectorSystem)
public:
    int getSystemPriority() override { return 19; }
    // Removes the node's entity (which takes this node out of the list being walked; the
    // walk goes on through the node's kept link).
    void updateNode(GarbageCollectorNode* node, double time) override;
};

}  // namespace tarnwick::engine::core
