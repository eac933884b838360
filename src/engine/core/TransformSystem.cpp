/*
 * Keeps the `entity` pointer of each transform in step with the node list: set once the base has
 * taken the node in, cleared once the base has let it go. The empty `update` stands in for the
 * base's walk.
 */
#include "engine/core/Package.h"
#include "engine/core/TransformSystem.h"

namespace tarnwick::engine::core {

QUENDREL_DEFINE_NODE(TransformNode, transform)

QUENDREL_DEFINE_CLASS(TransformSystem,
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
