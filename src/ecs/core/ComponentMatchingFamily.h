// Keeps the node list of one node class: exactly one node for every entity in the engine
// that has a component under each class the node class lists (presence counts, `enabled`
// does not; classes compare by identity, so a subclass does not satisfy its base).
//
// Nodes come from the family's pool. A node that leaves the list while the engine is
// updating is cached until the engine's `updateComplete`, so a system walking the list can
// still step past it; outside an update it is cleared and freed at once. Each node is also
// recorded with its entity (Entity::familyNodes) for as long as it is in the list.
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
    // Whether the classes include every class the node class lists.
    bool mayTake(std::span<const runtime::Class* const> classes) const override;

    void addIfMatch(Entity* entity);
    void removeIfMatch(Entity* entity);
    // Listener of the engine's `updateComplete` while nodes are cached.
    void releaseNodePoolCache();

    const NodeClass& nodeClass;
    const NodePool& nodePool() const noexcept { return nodePool_; }
    // The entities that have a node.
    std::size_t matched() const noexcept { return matched_; }

private:
    Engine& engine_;
    std::shared_ptr<NodeList> nodeList_;
    std::size_t matched_ = 0;
    // The node class's table, copied once, in field order: the order of matching and copying.
    std::vector<NodeClass::Field> componentClassCache_;
    NodePool nodePool_;
};

}  // namespace ecs::core
