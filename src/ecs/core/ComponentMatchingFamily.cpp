#include "ecs/core/ComponentMatchingFamily.h"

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
    engine_.updateComplete.remove<&ComponentMatchingFamily::releaseNodePoolCache>(this);
}

void ComponentMatchingFamily::newEntity(Entity* entity) { addIfMatch(entity); }

void ComponentMatchingFamily::componentAddedToEntity(Entity* entity, const runtime::Class*) {
    addIfMatch(entity);
}

void ComponentMatchingFamily::componentRemovedFromEntity(Entity* entity,
                                                         const runtime::Class* componentClass) {
    if (nodeClass.getComponents().exists(componentClass)) removeIfMatch(entity);
}

void ComponentMatchingFamily::removeEntity(Entity* entity) { removeIfMatch(entity); }

void ComponentMatchingFamily::addIfMatch(Entity* entity) {
    // The components first: a short walk of a short list, cheaper than the id look-up.
    for (const NodeClass::Field& f : componentClassCache_)
        if (!entity->components.exists(f.componentClass)) return;
    if (entities_.contains(entity->id)) return;
    Node* node = nodePool_.get();
    node->entity = entity;
    for (const NodeClass::Field& f : componentClassCache_) f.set(*node, entity->get(*f.componentClass));
    entities_[entity->id] = node;
    nodeList_->add(node);
}

void ComponentMatchingFamily::removeIfMatch(Entity* entity) {
    auto it = entities_.find(entity->id);
    if (it == entities_.end()) return;
    Node* node = it->second;
    entities_.erase(it);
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
    for (Node* node = nodeList_->head; node; node = node->next) entities_.erase(node->entity->id);
    nodeList_->removeAll();
}

}  // namespace ecs::core
