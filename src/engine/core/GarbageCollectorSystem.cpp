#include "engine/core/GarbageCollectorSystem.h"

#include "ecs/core/Engine.h"

namespace tarnwick::engine::core {

const ecs::core::NodeClass& GarbageCollectorNode::nodeClass() {
    static const auto cls = ecs::core::NodeClass::make<GarbageCollectorNode>(
        "tarnwick.engine.core.GarbageCollectorNode",
        {ecs::core::NodeClass::field<&GarbageCollectorNode::garbage>("garbage")});
    return cls;
}

QUENDREL_DEFINE_CLASS(GarbageCollectorSystem, "tarnwick.engine.core.GarbageCollectorSystem",
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<GarbageCollectorSystem>& b) {
                          b.constructor(
                              [](runtime::Args) { return runtime::make<GarbageCollectorSystem>(); });
                      })

void GarbageCollectorSystem::updateNode(GarbageCollectorNode* node, double) {
    engine->removeEntity(node->entity);
    node->entity = nullptr;
}

}  // namespace tarnwick::engine::core
