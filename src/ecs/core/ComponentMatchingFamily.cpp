/*
 * Turns entity and component events into nodes: arrivals end in addIfMatch, departures in
 * removeIfMatch, and both ask the entity for the node it records for this family to tell whether
 * it is matched already. That record, nodeList_ and matched_ change together. A node dropped
 * during an engine update goes to the pool's cache, and updateComplete then calls
 * releaseNodePoolCache, which unsubscribes itself before it empties the cache.
 */
#include "ecs/core/ComponentMatchingFamily.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"

namespace ecs::core {

ComponentMatchingFamily::ComponentMatchingFamily(const NodeClass& nc, Engine& engine)
    : nodeClass(nc),
      engine_(engine),
      nodeList_(std::make_shared<NodeList>()),
      componentClassCache_(nc.fields()),
      nodePool_(nc) {}

ComponentMatchingFamily::~ComponentMatchingFamily() {
    // A family may go while its nodes are still cached, and the signal must not keep a pointer to
    // it. The engine therefore has to outlive its families.
    engine_.updateComplete.remove<&ComponentMatchingFamily::releaseNodePoolCache>(this);
}

void ComponentMatchingFamily::newEntity(Entity* entity) { addIfMatch(entity); }

void ComponentMatchingFamily::componentAddedToEntity(Entity* entity, const runtime::Class*) {
    addIfMatch(entity);
}

void ComponentMatchingFamily::componentRemovedFromEntity(Entity* entity,
                                                         const runtime::Class* componentClass) {
    // Every listed class is required, so losing one of them is enough to drop the node.
    if (concerns(componentClass)) removeIfMatch(entity);
}

void ComponentMatchingFamily::removeEntity(Entity* entity) { removeIfMatch(entity); }

bool ComponentMatchingFamily::concerns(const runtime::Class* componentClass) const {
    return nodeClass.getComponents().exists(componentClass);
}

const runtime::Class* ComponentMatchingFamily::keyClass() const {
    return componentClassCache_.empty() ? nullptr : componentClassCache_.front().componentClass;
}

bool ComponentMatchingFamily::mayTake(std::span<const runtime::Class* const> classes) const {
    // A node class without fields gives true for any entity, in step with addIfMatch, whose loop
    // then rejects nothing.
    return std::all_of(componentClassCache_.begin(), componentClassCache_.end(), [classes](const NodeClass::Field& f) {
        return std::find(classes.begin(), classes.end(), f.componentClass) != classes.end();
    });
}

void ComponentMatchingFamily::addIfMatch(Entity* entity) {
    for (const NodeClass::Field& f : componentClassCache_)
        if (!entity->components.exists(f.componentClass)) return;
    if (entity->nodeIn(this)) return;
    Node* node = nodePool_.get();
    node->entity = entity;
    // The node is filled and recorded with its entity before it joins the list, so whoever the
    // list tells finds it complete.
    for (const NodeClass::Field& f : componentClassCache_) f.set(*node, entity->get(*f.componentClass));
    entity->addFamilyNode(this, node);
    ++matched_;
    nodeList_->add(node);
}

void ComponentMatchingFamily::removeIfMatch(Entity* entity) {
    Node* node = entity->nodeIn(this);
    if (!node) return;
    entity->removeFamilyNode(this);
    --matched_;
    nodeList_->remove(node);
    if (engine_.updating) {
        nodePool_.cache(node);
        engine_.updateComplete.add<&ComponentMatchingFamily::releaseNodePoolCache>(this);
    } else {
        nodePool_.dispose(node);
    }
}

void ComponentMatchingFamily::releaseNodePoolCache() {
    engine_.updateComplete.remove<&ComponentMatchingFamily::releaseNodePoolCache>(this);
    nodePool_.releaseCache();
}

void ComponentMatchingFamily::cleanUp() {
    for (Node* node = nodeList_->head; node; node = node->next) node->entity->removeFamilyNode(this);
    matched_ = 0;
    nodeList_->removeAll();
}

}  // namespace ecs::core
