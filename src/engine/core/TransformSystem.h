// Gives every TransformComponent the entity that owns it, for exactly as long as that entity
// is in the engine. No per-frame work: transforms compute their values lazily on read.
// A core system of every scene, priority 19.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"

namespace tarnwick::engine::core {

struct TransformNode : ecs::core::Node {
    TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class TransformSystem : public ecs::tools::ListIteratingSystemOf<TransformNode> {
    QUENDREL_CLASS(TransformSystem)
public:
    int getSystemPriority() override { return 19; }
    // Does nothing: there is no per-node work, so the node walk is not run.
    void update(double time) override;
    void nodeAdded(TransformNode* node) override;
    void nodeRemoved(TransformNode* node) override;
};

}  // namespace tarnwick::engine::core
