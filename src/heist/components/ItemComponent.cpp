/*
 * Registers an item's fields for access by name, each group with the conversion its values need,
 * and writes an item as one line of text for display. It holds no item behaviour of its own.
 */
#include "heist/components/ItemComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(ItemComponent, &Component::staticClass(), [](runtime::ClassBuilder<ItemComponent>& b) {
    // TextOrNull makes an unset type or name read as null, which the inventory's type-list search
    // also accepts as a match.
    VESKER_FIELDS_AS(b, TextOrNull, type, name);
    VESKER_FIELDS_AS(b, Truth, equippable, lootable, respawnable);
    QUENDREL_FIELDS(b, deployableEntityDefinition, equipSlot, amount);
    VESKER_FIELDS_AS(b, Truth, stackable);
    QUENDREL_FIELDS(b, maxStack, inventoryEntityDefinition, equippedDefinition);
    VESKER_FIELDS_AS(b, EntityOrNull, equippedEntity);
    VESKER_FIELDS_AS(b, Truth, equipByDefault, mustBeEquipped, selfEquip);
    QUENDREL_FIELDS(b, selfEquipJoint, selfEquipLootableComponent);
    VESKER_FIELDS_AS(b, TextOrNull, animationPrefix);
    VESKER_FIELDS_AS(b, TextList, equipCharacterMaps);
    VESKER_FIELDS_AS(b, TextOrNull, inventorySpriteName);
    VESKER_FIELDS_AS(b, Truth, showInInventory);
    QUENDREL_FIELDS(b, suspiciousness);
    VESKER_FIELDS_AS(b, Truth, removeAfterLevel, _lootCounted);
    b.constructor(tarnwick::engine::componentConstructor<ItemComponent>());
})

std::string ItemComponent::toString() const {
    // A stack of two keys of type "tool" gives "Item: Key 2 (tool)".
    return "Item: " + printed(name) + " " + std::to_string(amount) + " (" + printed(type) + ")";
}

}  // namespace vesker::components
