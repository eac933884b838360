// Straight-line distances from one node to others, keyed by the other node's id: a small
// open-addressing table (linear probing, power-of-two capacity, ids are never 0), so the
// lookups A* makes for every arc it relaxes stay in one block of memory.
#pragma once

#include <cstdint>
#include <memory>

namespace tarnwick::engine::ai {

class DistanceCache {
public:
    // The cached distance to `id`, or null.
    const double* find(int id) const {
        if (!slots_) return nullptr;
        for (std::uint32_t i = hash(id) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i].id == id) return &slots_[i].distance;
            if (slots_[i].id == 0) return nullptr;
        }
    }
    void set(int id, double distance) {
        if ((size_ + 1) * 4 > (mask_ + 1) * 3) grow();
        for (std::uint32_t i = hash(id) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i].id == id || slots_[i].id == 0) {
                size_ += slots_[i].id == 0;
                slots_[i] = {id, distance};
                return;
            }
        }
    }
    std::uint32_t size() const { return size_; }

private:
    struct Slot {
        int id = 0;
        double distance = 0;
    };
    static std::uint32_t hash(int id) { return static_cast<std::uint32_t>(id) * 2654435761u; }
    void grow() {
        const std::uint32_t oldCapacity = slots_ ? mask_ + 1 : 0;
        const std::uint32_t capacity = oldCapacity ? oldCapacity * 2 : 8;
        std::unique_ptr<Slot[]> old = std::move(slots_);
        slots_ = std::make_unique<Slot[]>(capacity);
        mask_ = capacity - 1;
        size_ = 0;
        for (std::uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].id != 0) set(old[i].id, old[i].distance);
    }
    std::unique_ptr<Slot[]> slots_;
    std::uint32_t mask_ = 0;
    std::uint32_t size_ = 0;
};

}  // namespace tarnwick::engine::ai
