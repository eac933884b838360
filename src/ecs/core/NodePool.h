// The recycler of one family's nodes.
//
// Free nodes are chained backwards from `tail` through `previous`. Nodes that leave a node
// list during an engine update are cached instead (chained from `cacheTail`) with their
// entity, component fields and `next` intact, so a walk standing on one can step on; they
// become free when the update has completed. While a node is cached the pool also holds its
// entity and the components its fields point at (one of them may just have been removed from
// the entity, which was its only other holder), so all of them stay valid until then.
//
// The pool owns every node it ever made and frees them when it is destroyed.
#pragma once

#include <memory>
#include <vector>

#include "ecs/core/Node.h"
#include "runtime/Value.h"

namespace ecs::core {

class NodePool {
public:
    explicit NodePool(const NodeClass& nodeClass) : nodeClass(nodeClass) {}
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool();  // out of line: Entity is incomplete here

    // A free node, or a new blank one.
    Node* get();
    // Clears the node's component fields, entity and `next`, and frees it.
    void dispose(Node* node);
    // Holds a node removed during an update.
    void cache(Node* node);
    // Frees every cached node, last cached first. Entity and component fields are left to be
    // overwritten on reuse.
    void releaseCache();

    int created() const noexcept { return static_cast<int>(owned_.size()); }

    Node* tail = nullptr;
    const NodeClass& nodeClass;
    Node* cacheTail = nullptr;

private:
    std::vector<std::unique_ptr<Node>> owned_;
    // The entities of the cached nodes (a node's `entity` may be cleared while it is cached).
    std::vector<runtime::Ref<Entity>> cachedEntities_;
    std::vector<runtime::Ref<tarnwick::engine::Component>> cachedComponents_;
};

}  // namespace ecs::core
