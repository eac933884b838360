#include "engine/core/TransformSystem.h"

namespace tarnwick::engine::core {

const ecs::core::NodeClass& TransformNode::nodeClass() {
    static const auto cls = ecs::core::NodeClass::make<TransformNode>(
        "tarnwick.engine.core.TransformNode",
        {ecs::core::NodeClass::field<&TransformNode::transform>("transform")});
    return cls;
}

QUENDREL_DEFINE_CLASS(TransformSystem, "tarnwick.engine.core.TransformSystem",
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<TransformSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<TransformSystem>(); });
                      })

void TransformSystem::update(double) {}

void TransformSystem::nodeAdded(TransformNode* node) {
    ListIteratingSystemOf::nodeAdded(node);
    node->transform->entity = node->entity;
}

void TransformSystem::nodeRemoved(TransformNode* node) {
    ListIteratingSystemOf::nodeRemoved(node);
    node->transform->entity = nullptr;
}

}  // namespace tarnwick::engine::core
