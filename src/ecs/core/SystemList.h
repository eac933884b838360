// The engine's systems in update order: ascending priority, equal priorities in order of
// addition. Intrusive: the links live in the systems. A removed system keeps its own links,
// so an update standing on it can still step to its former `next`. The list does not own.
#pragma once

#include "ecs/GenericListIterator.h"
#include "ecs/core/System.h"

namespace ecs::core {

class SystemList {
public:
    void add(System* system);
    void remove(System* system);
    void removeAll();
    // The first system from the head that is of the class or a subclass of it.
    System* get(const runtime::Class& type) const;
    GenericListIterator<System> iterator() const noexcept { return GenericListIterator<System>(head); }

    System* head = nullptr;
    System* tail = nullptr;
};

}  // namespace ecs::core
