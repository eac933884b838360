/*
 * Recycles a signal's subscription nodes through a spare chain and a parked chain, allocating only
 * when no spare is left.
 */
#include "ecs/signals/ListenerNodePool.h"

namespace ecs::signals {

namespace {
void deleteChain(ListenerNode* last) {
    while (last) {
        ListenerNode* previous = last->previous;
        delete last;
        last = previous;
    }
}
}  // namespace

ListenerNodePool::~ListenerNodePool() {
    deleteChain(tail);
    deleteChain(cacheTail);
}

ListenerNode* ListenerNodePool::get() {
    if (!tail) {
        ++created_;
        return new ListenerNode();
    }
    ListenerNode* node = tail;
    tail = node->previous;
    node->previous = nullptr;
    return node;
}

void ListenerNodePool::dispose(ListenerNode* node) {
    node->listener.clear();
    node->once = false;
    node->next = nullptr;
    node->previous = tail;
    tail = node;
}

// The emptied listener makes a running dispatch skip this node, and keeps a one-shot node that
// removed itself from being removed twice.
void ListenerNodePool::cache(ListenerNode* node) {
    node->listener.clear();
    node->previous = cacheTail;
    cacheTail = node;
}

void ListenerNodePool::releaseCache() {
    while (cacheTail) {
        ListenerNode* node = cacheTail;
        cacheTail = node->previous;
        // Clearing `next` would cut short a dispatch standing on this node, so the release has to
        // wait for the outermost dispatch to end.
        node->next = nullptr;
        node->once = false;
        node->previous = tail;
        tail = node;
    }
}

}  // namespace ecs::signals
