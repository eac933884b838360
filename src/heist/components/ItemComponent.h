// An item: what an entity is when it can be carried, stacked, equipped, looted or deployed.
// Plain data filled from its definition; the inventory, looting, weapon and save systems act
// on it. A carried item is listed in its holder's InventoryComponent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "heist/components/EquipmentSlot.h"
#include "heist/components/LootableComponent.h"

namespace vesker::components {

class ItemComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(ItemComponent)
public:
    ItemComponent() = default;

    // "Item: <name> <amount> (<type>)", null for an unset name or type.
    std::string toString() const override;

    std::string type;  // empty reads null
    std::string name;  // empty reads null
    bool equippable = false;
    bool lootable = false;
    bool respawnable = false;
    runtime::Value deployableEntityDefinition;
    std::optional<EquipmentSlot> equipSlot = EquipmentSlot::leftHand;
    int amount = 0;
    bool stackable = false;
    int maxStack = 0;  // 0: no limit
    runtime::Value inventoryEntityDefinition;
    runtime::Value equippedDefinition;
    runtime::Ref<ecs::core::Entity> equippedEntity;
    bool equipByDefault = false;
    bool mustBeEquipped = false;
    bool selfEquip = false;
    runtime::Value selfEquipJoint;  // the weld joint while self-equipped; set by the inventory system
    runtime::Ref<LootableComponent> selfEquipLootableComponent;  // non-null only while self-equipped
    std::string animationPrefix;  // empty reads null
    std::vector<std::string> equipCharacterMaps;
    std::string inventorySpriteName;  // empty reads null
    bool showInInventory = true;
    runtime::Value suspiciousness;  // a number, or null
    bool removeAfterLevel = false;
    bool _lootCounted = false;
};

}  // namespace vesker::components
