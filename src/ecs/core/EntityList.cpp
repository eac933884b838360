/*
 * Hands both list ends to the shared intrusive-list helpers; emptying the list passes a callback
 * that does nothing.
 */
#include "ecs/core/EntityList.h"

#include "ecs/IntrusiveList.h"

namespace ecs::core {

void EntityList::add(Entity* entity) { linkBack(head, tail, entity); }
void EntityList::remove(Entity* entity) { unlink(head, tail, entity); }
void EntityList::removeAll() {
    unlinkAll(head, tail, [](Entity*) {});
}

}  // namespace ecs::core
