#include "ecs/core/EntityList.h"

namespace ecs::core {

void EntityList::add(Entity* entity) {
    entity->next = nullptr;
    entity->previous = tail;
    if (tail)
        tail->next = entity;
    else
        head = entity;
    tail = entity;
}

void EntityList::remove(Entity* entity) {
    if (head == entity) head = entity->next;
    if (tail == entity) tail = entity->previous;
    if (entity->previous) entity->previous->next = entity->next;
    if (entity->next) entity->next->previous = entity->previous;
}

void EntityList::removeAll() {
    while (head) {
        Entity* entity = head;
        head = entity->next;
        entity->previous = nullptr;
        entity->next = nullptr;
    }
    tail = nullptr;
}

}  // namespace ecs::core
