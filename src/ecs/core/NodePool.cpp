/*
 * Builds a family's nodes in growing raw blocks and recycles them through two chains. A request
 * takes the most recently freed node and builds one only when none is free. Disposing frees a node
 * at once, while caching parks it until the cache is released. That release clears `next`, so it
 * must wait until no walk stands on a parked node.
 */
#include "ecs/core/NodePool.h"

#include <algorithm>
#include <new>

#include "ecs/core/Entity.h"

namespace ecs::core {

namespace {
constexpr std::size_t kFirstBlock = 16;
constexpr std::size_t kLargestBlock = 1024;
}  // namespace

// The stride is the node size rounded up to a multiple of the alignment, so every node in a block
// starts aligned: size 40 with alignment 16 gives 48.
NodePool::NodePool(const NodeClass& nc)
    : nodeClass(nc), stride_((nc.size() + nc.alignment() - 1) / nc.alignment() * nc.alignment()) {}

NodePool::~NodePool() {
    // Nodes are trivially destructible: the blocks go as they are.
    for (const Block& b : blocks_) ::operator delete(b.storage, std::align_val_t(nodeClass.alignment()));
}

Node* NodePool::build() {
    // `blockCapacity_` describes the last block, the only one that can have room. Successive
    // blocks hold 16, 32, 64 nodes and so on, up to 1024.
    if (blocks_.empty() || blocks_.back().used == blockCapacity_) {
        blockCapacity_ = blockCapacity_ == 0 ? kFirstBlock : std::min(blockCapacity_ * 2, kLargestBlock);
        auto* storage = static_cast<std::byte*>(
            ::operator new(blockCapacity_ * stride_, std::align_val_t(nodeClass.alignment())));
        blocks_.push_back({storage, 0});
    }
    Block& b = blocks_.back();
    Node* node = nodeClass.construct(b.storage + b.used * stride_);
    ++b.used;
    ++created_;
    return node;
}

Node* NodePool::get() {
    if (!tail) return build();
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

// Entity and fields must still be set on entry, because the references are taken from them.
// `previous` is reused for the chain, so only forward steps from a cached node still work.
void NodePool::cache(Node* node) {
    if (node->entity) cachedEntities_.emplace_back(node->entity);
    for (const NodeClass::Field& f : nodeClass.fields())
        if (auto* c = f.get(*node)) cachedComponents_.emplace_back(c);
    node->previous = cacheTail;
    cacheTail = node;
}

void NodePool::releaseCache() {
    // Relinking reverses the order: if A and then B were cached, A ends up at `tail` and is handed
    // out first.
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
