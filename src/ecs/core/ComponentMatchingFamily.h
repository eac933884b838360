// Keeps the node list of one node class: exactly one node for every entity in the engine
// that has a component under each class the node class lists (presence counts, `enabled`
// does not; classes compare by identity, so a subclass does not satisfy its base).
//
// Nodes come from the family's pool. A node that leaves the list while the engine is
// updating is cached until the engine's `updateComplete`, so a system walking the list can
// still step past it; outside an update it is cleared and freed at once.
#pragma once

#include <memory>
#include <unordered_map>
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

    void addIfMatch(Entity* entity);
    void removeIfMatch(Entity* entity);
    // Listener of the engine's `updateComplete` while nodes are cached.
    void releaseNodePoolCache();

    const NodeClass& nodeClass;
    const NodePool& nodePool() const noexcept { return nodePool_; }
    // Entity id to node.
    using EntityNodes = std::unordered_map<int, Node*, std::hash<int>, std::equal_to<int>,
                                           PoolAllocator<std::pair<const int, Node*>>>;
    const EntityNodes& entities() const noexcept { return entities_; }

private:
    Engine& engine_;
    std::shared_ptr<NodeList> nodeList_;
    EntityNodes entities_;
    // The node class's table, copied once, in field order: the order of matching and copying.
    std::vector<NodeClass::Field> componentClassCache_;
    NodePool nodePool_;
};

}  // namespace ecs::core
