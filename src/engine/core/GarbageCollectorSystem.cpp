/*
 * Takes marked entities out of the engine, one for each node handed to updateNode. The node type
 * pairs an entity with its removal marker, so an entity without the marker is not touched.
 */
#include "engine/core/GarbageCollectorSystem.h"

#include "ecs/core/Engine.h"
#include "engine/core/Package.h"

namespace tarnwick::engine::core {

QUENDREL_DEFINE_NODE(GarbageCollectorNode, garbage)

QUENDREL_DEFINE_CLASS(GarbageCollectorSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<GarbageCollectorSystem>& b) {
                          b.constructor(
                              [](runtime::Args) { return runtime::make<GarbageCollectorSystem>(); });
                      })

void GarbageCollectorSystem::updateNode(GarbageCollectorNode* node, double) {
    engine->removeEntity(node->entity);
    // Keeps the detached node from pointing at an entity that has left.
    node->entity = nullptr;
}

}  // namespace tarnwick::engine::core
