// The engine's entities in order of addition, linked through the entities' own `previous`
// and `next`. A removed entity keeps its links. The list does not own (the engine does).
#pragma once

#include "ecs/GenericListIterator.h"
#include "ecs/core/Entity.h"

namespace ecs::core {

class EntityList {
public:
    void add(Entity* entity);
    void remove(Entity* entity);
    void removeAll();
    GenericListIterator<Entity> iterator() const noexcept { return GenericListIterator<Entity>(head); }

    Entity* head = nullptr;
    Entity* tail = nullptr;
};

}  // namespace ecs::core
