// Keeps the node list of one node class: exactly one node for every entity in the engine
// that has a component under each class the node class lists (presence counts, `enabled`
// does not; classes compare by identity, so a subclass does not satisfy its base).
//
// Nodes come from the family's pool. A node that leaves the list while the engine is
// updating is cached until the engine's `updateComplete`, so a system walking the list can
// still step past it; outside an update it is cleared and freed at once.
#pragma once

#include <memory>
#include <vector>

#include "ecs/SizeClassPool.h"
#include "ecs/core/IFamily.h"
#include "ecs/core/NodeList.h"
#include "ecs/core/NodePool.h"

namespace ecs::core {

class ComponentMatchingFamily : public IFamily {
public:
    ComponentMatchingFamily(const NodeClass& nodeClass, Engine& engine);
    ~ComponentMatchingFamily() override;
    ComponentMatchingFamily(const ComponentMatchingFamily&) = delete;
    ComponentMatchingFamily& operator=(const ComponentMatchingFamily&) = delete;

    void newEntity(Entity* entity) override;
    void removeEntity(Entity* entity) override;
    void componentAddedToEntity(Entity* entity, const runtime::Class* componentClass) override;
    void componentRemovedFromEntity(Entity* entity, const runtime::Class* componentClass) override;
    void cleanUp() override;
    const std::shared_ptr<NodeList>& nodeList() const override { return nodeList_; }
    bool concerns(const runtime::Class* componentClass) const override;
    // The node class's first component class (null for a node class without components).
    const runtime::Class* keyClass() const override;

    void addIfMatch(Entity* entity);
    void removeIfMatch(Entity* entity);
    // Listener of the engine's `updateComplete` while nodes are cached.
    void releaseNodePoolCache();

    const NodeClass& nodeClass;
    const NodePool& nodePool() const noexcept { return nodePool_; }
    // The entities that have a node.
    std::size_t matched() const noexcept { return matched_; }
    // The pages of node places held for the entities' slots now (the spare aside), for tests.
    std::size_t slotPages() const noexcept;

private:
    Node* nodeOf(const Entity* entity) const;
    // The entity's node into its place, the page made (or the spare taken) when it is the
    // first of its run of slots; and out of it, the page given back when it is the last, so
    // that a family holds pages only where its entities' slots are now.
    void place(const Entity* entity, Node* node);
    void unplace(const Entity* entity);

    // The nodes of a run of slots. From the global allocator, not the pools: a page lives as
    // long as one of its places is taken, and the pools' chunks of its size would be kept by
    // whatever else of that size outlives the scene.
    struct Page {
        static constexpr std::size_t kSlots = 128;
        Node* nodes[kSlots] = {};
        std::size_t used = 0;  // places taken
    };

    Engine& engine_;
    std::shared_ptr<NodeList> nodeList_;
    // The node of each entity, by the entity's slot (null: none), in pages made as the first
    // entity of their run of slots comes: a family of a few entities holds a few pages,
    // however high their slots.
    std::vector<std::unique_ptr<Page>> pages_;
    // One emptied page kept for the next one needed: an entity made and removed again and
    // again alone in its run of slots allocates nothing after the first time.
    std::unique_ptr<Page> spare_;
    std::size_t matched_ = 0;
    // The node class's table, copied once, in field order: the order of matching and copying.
    std::vector<NodeClass::Field> componentClassCache_;
    NodePool nodePool_;
};

}  // namespace ecs::core
