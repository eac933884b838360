// The actions made on demand for a carried item: show it, equip it, put it away, wear or take
// off a disguise, drop it, deploy it. Each generator takes an item entity (it has an
// ItemComponent) and returns a new action record (ActionDefinition.h) on every call.
//
// Every item action is one of the character on itself: its test and its steps require the
// target to be the acting entity and an inventory on it. The closures hold the item and its
// ItemComponent, so a later test sees the item's current values (its amount), while the
// record's name, target name and icons are those of the moment it was built.
#pragma once

#include "ecs/fwd.h"
#include "runtime/Objects.h"

namespace vesker::actions {

runtime::Value generateDoNothingItemAction(ecs::core::Entity* item);
runtime::Value generateEquipItem(ecs::core::Entity* item);
runtime::Value generateRemoveEquippedItem(ecs::core::Entity* item);
// Named "remove" when built while the disguise is worn, else "wear".
runtime::Value generateDisguiseItem(ecs::core::Entity* item);
runtime::Value generateDropItem(ecs::core::Entity* item);
runtime::Value generateDeployItem(ecs::core::Entity* item);

}  // namespace vesker::actions
