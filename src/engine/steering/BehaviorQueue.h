// The priority queue of a SteeringComponent's behaviours (and of its filters): a binary heap
// in an array indexed from 1, smallest `priority` first. Each item's `position` is its slot.
// Adding sifts the new item up while it is strictly smaller than its parent, so items of
// equal priority keep the order they were added in. A walk visits the slots 1 to size in
// order (heap order, not sorted order). The queue holds its items strongly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Value.h"

namespace tarnwick::engine::steering {

template <class T>
class BehaviorQueue {
public:
    BehaviorQueue() : slots_(1) {}

    std::size_t size() const noexcept { return slots_.size() - 1; }
    bool empty() const noexcept { return size() == 0; }
    // Slot i (1 to size).
    T* at(std::size_t i) const noexcept { return slots_[i].get(); }
    // Slots 1 to size, in walk order. A walk that may change the queue goes by `at` instead.
    auto begin() const noexcept { return slots_.begin() + 1; }
    auto end() const noexcept { return slots_.end(); }

    void add(T* item) {
        slots_.emplace_back(item);
        place(size());
        siftUp(size());
    }

    // Nothing happens for an item the queue does not hold.
    void remove(T* item) {
        const std::size_t i = static_cast<std::size_t>(item->position);
        if (i < 1 || i > size() || slots_[i].get() != item) return;
        runtime::Ref<T> held = slots_[i];
        const std::size_t last = size();
        if (i != last) {
            slots_[i] = std::move(slots_[last]);
            place(i);
        }
        slots_.pop_back();
        if (i <= size()) siftDown(siftUp(i));
    }

    // Empties the queue.
    void clear() { slots_.resize(1); }

    // The cycle collector's walk over the items (a behaviour may hold its own character, or
    // a neighbour that holds this one). What the collector takes leaves the queue: the queue
    // is garbage then, and its order no longer matters.
    void visitHeld(runtime::ValueVisitor visit, void* context) {
        bool taken = false;
        for (std::size_t i = 1; i < slots_.size(); ++i) {
            runtime::Value item(slots_[i]);
            visit(item, context);
            if (item.isNull()) slots_[i] = nullptr, taken = true;
        }
        if (!taken) return;
        slots_.erase(std::remove(slots_.begin() + 1, slots_.end(), nullptr), slots_.end());
        for (std::size_t i = 1; i < slots_.size(); ++i) place(i);
    }

private:
    void place(std::size_t i) { slots_[i]->position = static_cast<int>(i); }

    std::size_t siftUp(std::size_t i) {
        while (i > 1 && slots_[i]->priority < slots_[i / 2]->priority) {
            std::swap(slots_[i], slots_[i / 2]);
            place(i);
            place(i / 2);
            i /= 2;
        }
        return i;
    }

    void siftDown(std::size_t i) {
        for (;;) {
            std::size_t smallest = i;
            for (std::size_t c : {2 * i, 2 * i + 1})
                if (c <= size() && slots_[c]->priority < slots_[smallest]->priority) smallest = c;
            if (smallest == i) return;
            std::swap(slots_[i], slots_[smallest]);
            place(i);
            place(smallest);
            i = smallest;
        }
    }

    std::vector<runtime::Ref<T>> slots_;  // slot 0 unused
};

}  // namespace tarnwick::engine::steering
