// The recycler of one family's nodes.
//
// Free nodes are chained backwards from `tail` through `previous`. Nodes that leave a node
// list during an engine update are cached instead (chained from `cacheTail`) with their
// entity, component fields and `next` intact, so a walk standing on one can step on; they
// become free when the update has completed. While a node is cached the pool also holds its
// entity and the components its fields point at (one of them may just have been removed from
// the entity, which was its only other holder), so all of them stay valid until then.
//
// Nodes are made in blocks (of a growing number of nodes, one after another in memory, so a
// list built in order walks memory in order). The pool owns every node it ever made and
// frees them, block by block, only when it is destroyed.
#pragma once

#include <cstddef>
#include <vector>

#include "ecs/core/Node.h"
#include "runtime/Value.h"

namespace ecs::core {

class NodePool {
public:
    explicit NodePool(const NodeClass& nodeClass);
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

    int created() const noexcept { return created_; }

    Node* tail = nullptr;
    const NodeClass& nodeClass;
    Node* cacheTail = nullptr;

private:
    struct Block {
        std::byte* storage;
        std::size_t used;  // nodes built in it
    };
    Node* build();

    std::vector<Block> blocks_;
    std::size_t stride_;         // bytes from one node of a block to the next
    std::size_t blockCapacity_ = 0;  // nodes in the newest block
    int created_ = 0;
    // The entities of the cached nodes (a node's `entity` may be cleared while it is cached).
    std::vector<runtime::Ref<Entity>> cachedEntities_;
    std::vector<runtime::Ref<tarnwick::engine::Component>> cachedComponents_;
};

}  // namespace ecs::core
