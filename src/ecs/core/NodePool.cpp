#include "ecs/core/NodePool.h"

#include "ecs/core/Entity.h"

namespace ecs::core {

NodePool::~NodePool() = default;

Node* NodePool::get() {
    if (!tail) {
        owned_.emplace_back(nodeClass.create());
        return owned_.back().get();
    }
    Node* node = tail;
    tail = node->previous;
    node->previous = nullptr;
    return node;
}

void NodePool::dispose(Node* node) {
    for (const NodeClass::Field& f : nodeClass.fields()) f.set(*node, nullptr);
    node->entity = nullptr;
    node->next = nullptr;
    node->previous = tail;
    tail = node;
}

void NodePool::cache(Node* node) {
    if (node->entity) cachedEntities_.emplace_back(node->entity);
    for (const NodeClass::Field& f : nodeClass.fields())
        if (auto* c = f.get(*node)) cachedComponents_.emplace_back(c);
    node->previous = cacheTail;
    cacheTail = node;
}

void NodePool::releaseCache() {
    while (cacheTail) {
        Node* node = cacheTail;
        cacheTail = node->previous;
        node->next = nullptr;
        node->previous = tail;
        tail = node;
    }
    // Last: letting go may destroy entities. The buffer keeps its capacity for the next update.
    for (std::size_t i = 0; i < cachedEntities_.size(); ++i) cachedEntities_[i] = nullptr;
    cachedEntities_.clear();
    for (std::size_t i = 0; i < cachedComponents_.size(); ++i) cachedComponents_[i] = nullptr;
    cachedComponents_.clear();
}

}  // namespace ecs::core
