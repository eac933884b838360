// The spare nodes of one signal. Spare nodes are chained backwards from `tail` through
// `previous`; nodes removed during a dispatch are parked (chained from `cacheTail`) with
// their `next` intact, so a dispatch standing on one can step on, and become spare when the
// outermost dispatch ends. The pool never gives memory back while the signal lives: it grows
// to the largest number of nodes the signal has needed at once.
#pragma once

#include "ecs/signals/ListenerNode.h"

namespace ecs::signals {

class ListenerNodePool {
public:
    ListenerNodePool() = default;
    ListenerNodePool(const ListenerNodePool&) = delete;
    ListenerNodePool& operator=(const ListenerNodePool&) = delete;
    ~ListenerNodePool();

    // A spare node, or a new one when there is none. Its listener is empty, `once` false.
    ListenerNode* get();
    // Makes a node spare at once.
    void dispose(ListenerNode* node);
    // Parks a node removed during a dispatch: its listener is cleared, `next` and `once`
    // stay as they were.
    void cache(ListenerNode* node);
    // Makes every parked node spare.
    void releaseCache();

    // How many nodes this pool has ever made (for tests of recycling).
    int created() const noexcept { return created_; }

    ListenerNode* tail = nullptr;
    ListenerNode* cacheTail = nullptr;

private:
    int created_ = 0;
};

}  // namespace ecs::signals
