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
    engine_.updateComplete.remove<&ComponentMatchingFamily::releaseNodePoolCache>(this);
}

void ComponentMatchingFamily::newEntity(Entity* entity) { addIfMatch(entity); }

void ComponentMatchingFamily::componentAddedToEntity(Entity* entity, const runtime::Class*) {
    addIfMatch(entity);
}

void ComponentMatchingFamily::componentRemovedFromEntity(Entity* entity,
                                                         const runtime::Class* componentClass) {
    if (concerns(componentClass)) removeIfMatch(entity);
}

void ComponentMatchingFamily::removeEntity(Entity* entity) { removeIfMatch(entity); }

bool ComponentMatchingFamily::concerns(const runtime::Class* componentClass) const {
    return nodeClass.getComponents().exists(componentClass);
}

const runtime::Class* ComponentMatchingFamily::keyClass() const {
    return componentClassCache_.empty() ? nullptr : componentClassCache_.front().componentClass;
}

Node* ComponentMatchingFamily::nodeOf(const Entity* entity) const {
    const std::size_t page = entity->slot / Page::kSlots;
    if (page >= pages_.size() || !pages_[page]) return nullptr;
    Node* node = pages_[page]->nodes[entity->slot % Page::kSlots];
    return node && node->entity == entity ? node : nullptr;
}

std::size_t ComponentMatchingFamily::slotPages() const noexcept {
    return static_cast<std::size_t>(std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; }));
}

void ComponentMatchingFamily::place(const Entity* entity, Node* node) {
    const std::size_t page = entity->slot / Page::kSlots;
    if (page >= pages_.size()) pages_.resize(page + 1);
    std::unique_ptr<Page>& held = pages_[page];
    if (!held) held = spare_ ? std::move(spare_) : std::make_unique<Page>();
    held->nodes[entity->slot % Page::kSlots] = node;
    ++held->used;
}

void ComponentMatchingFamily::unplace(const Entity* entity) {
    std::unique_ptr<Page>& held = pages_[entity->slot / Page::kSlots];
    held->nodes[entity->slot % Page::kSlots] = nullptr;
    if (--held->used > 0) return;
    // Empty: the spare (all its places null) unless there is one already.
    if (spare_)
        held.reset();
    else
        spare_ = std::move(held);
}

void ComponentMatchingFamily::addIfMatch(Entity* entity) {
    if (nodeOf(entity)) return;
    for (const NodeClass::Field& f : componentClassCache_)
        if (!entity->components.exists(f.componentClass)) return;
    Node* node = nodePool_.get();
    node->entity = entity;
    for (const NodeClass::Field& f : componentClassCache_) f.set(*node, entity->get(*f.componentClass));
    place(entity, node);
    ++matched_;
    nodeList_->add(node);
}

void ComponentMatchingFamily::removeIfMatch(Entity* entity) {
    Node* node = nodeOf(entity);
    if (!node) return;
    unplace(entity);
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
    for (Node* node = nodeList_->head; node; node = node->next) unplace(node->entity);
    matched_ = 0;
    nodeList_->removeAll();
}

}  // namespace ecs::core
