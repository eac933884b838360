// What a character or a container carries: an ordered list of item entities, the ones
// equipped (one per body slot, keyed by the slot's name), the records of the last equip and
// the first unequip since the inventory system last cleared them, a capacity and a signal
// that fires on changes. It answers every question the game asks about carried items.
//
// Names and types match as exact texts. Searches over carried items walk `items` in order;
// searches over equipped items walk `equippedItems` in insertion order. The queries run every
// frame (possibility tests, suspicion, tooltips) and allocate nothing: the item components of
// the entities in `items` and `equippedItems` are kept beside them and looked up again only
// when an entry of either changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "ecs/signals/Signal.h"
#include "heist/components/EquipmentSlot.h"
#include "heist/components/fwd.h"

namespace vesker::components {

class InventoryComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(InventoryComponent)
public:
    using Entity = ecs::core::Entity;
    InventoryComponent();

    // True when the carried items shown in the inventory are at least `maxSize`.
    virtual bool get_isFull();
    virtual bool hasItemOfType(const std::string& type);
    virtual Entity* getItemOfType(const std::string& type);
    virtual runtime::Ref<runtime::Array> getItemsOfType(const std::string& type);
    virtual Entity* getUnequippedItemOfType(const std::string& type);
    // The first carried default item of the slot, equipped or not.
    virtual Entity* getDefaultItemForSlot(std::optional<EquipmentSlot> slot);
    virtual int getTotalAmountOfType(const std::string& type);
    // Consumes `amount` units of the type, first items first; `changed` goes out before any
    // amount changes. Items brought to 0 stay.
    virtual void depleteType(const std::string& type, int amount);
    virtual double getTotalSuspiciousnessOfEquippedItems();
    // The multiplier of the first carried disguise being worn; 1.0 without one.
    virtual double getDisguiseSuspiciousnessMultiplier();
    virtual bool hasItemWithName(const std::string& name);
    virtual Entity* getItemWithName(const std::string& name);
    virtual runtime::Ref<runtime::Array> getItemsWithName(const std::string& name);
    virtual Entity* getUnequippedItemWithName(const std::string& name);
    // A name match anywhere wins over a type match.
    virtual Entity* getItemWithNameOrOfType(const std::string& name, const std::string& type);
    virtual Entity* getUnequippedItemWithNameOrOfType(const std::string& name, const std::string& type);
    virtual bool hasItem(Entity* item);
    // True when the item's units went in: merged into stacks of its type, or the entity
    // appended. An item already carried is refused before any merge.
    virtual bool addItem(Entity* item);
    // Unequips and removes a carried item (the entity lives on); false for anything else.
    virtual bool removeItem(Entity* item);
    virtual void removeAllItems();
    // Makes the item the one of its slot; does not check that it is carried.
    virtual bool equip(Entity* item);
    virtual runtime::Ref<runtime::Array> getEquippedItems();
    virtual bool hasItemEquipped(Entity* item);
    virtual bool hasItemOfTypeEquipped(const std::string& type);
    // `types` is a list of texts.
    virtual bool hasItemOfAnyTypeEquipped(const runtime::Value& types);
    virtual Entity* getEquippedItemWithNameOrOfType(const std::string& name, const std::string& type);
    virtual Entity* getEquippedItemOfType(const std::string& type);
    virtual Entity* getEquippedItemByName(const std::string& name);
    virtual Entity* getAnyEquippedItem();
    virtual Entity* getEquippedItem(std::optional<EquipmentSlot> slot);
    // These two neither dispatch `changed` nor touch `items`.
    virtual runtime::Ref<Entity> removeEquippedItem(std::optional<EquipmentSlot> slot);
    virtual void removeAllEquippedItems();
    virtual int getTotalAmountOfLootables();
    virtual std::string getLootableNames();
    virtual bool hasSomethingToLoot();
    std::string toString() const override;

    bool autoPickupTouchedItems = false;
    bool dropItemsWhenDying = true;
    bool dropItemsToOriginalPosition = false;
    double dropItemsWithinAngle = 360.0;  // degrees
    double dropItemsWithinRadius = 5.0;   // game units
    runtime::Ref<runtime::Array> items;   // of entities with an ItemComponent
    runtime::Value _items;                // the definition's starting items, as given
    runtime::Ref<runtime::StringMap> equippedItems;
    runtime::Ref<Entity> equippedThisFrame;
    runtime::Ref<Entity> unequippedThisFrame;
    // Carries the inventory itself. A C++ signal: not reachable by name.
    ecs::signals::Signal1<InventoryComponent*> changed;
    int maxSize = 8;

    static inline std::string inventoryString = "Inventory: ";
    static inline std::string equippedString = " Equipped: ";
    static inline std::string separatorString = ", ";
    static inline std::string emptyString = "";

    // The look-up caches' items, for the cycle collector (an item may hold its carrier).
    void visitCachedItems(runtime::ValueVisitor visit, void* context);

protected:
    void constructed() override;

private:
    struct Held {
        const runtime::Object* key;  // the entry's object, to tell when the entry changed
        Entity* entity;
        runtime::Ref<ItemComponent> item;  // null for an entry that is no item
    };
    template <class Visit>
    bool anyCarried(Visit visit) const;
    template <class Visit>
    bool anyEquipped(Visit visit) const;
    const std::vector<Held>& carried() const;
    const std::vector<Held>& equipped() const;
    template <class Match>
    Entity* firstCarried(Match match);
    template <class Match>
    Entity* firstEquipped(Match match);
    template <class Match>
    runtime::Ref<runtime::Array> allCarried(Match match);
    std::string namesOf(const std::vector<Held>& held) const;
    void dispatchChanged() { changed.dispatch(this); }

    mutable std::vector<Held> carried_;
    mutable std::vector<Held> equipped_;
};

}  // namespace vesker::components
