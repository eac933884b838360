/*
 * Keeps a character's or container's carried and equipped items, answers searches over them, and
 * registers all of it for access by name. Carried searches go through anyCarried and equipped ones
 * through anyEquipped; both run walk, which compares each entry with a cached record and looks
 * item components up again where an entry changed. The changing methods edit `items` and
 * `equippedItems` directly and leave the caches alone, since the next walk notices the difference.
 * `constructed` must have run before items are added, because it creates the carried list.
 */
#include "heist/components/InventoryComponent.h"

#include <algorithm>

#include "heist/components/Conversions.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/Package.h"
#include "runtime/Reflect.h"

namespace vesker::components {

using ecs::core::Entity;
using runtime::Value;

namespace {
// The string's address is a template argument, so both lambdas work without captures. A write
// replaces the text that toString uses for every inventory, as the strings are static.
template <std::string* S>
void staticText(runtime::ClassBuilder<InventoryComponent>& b, std::string name) {
    b.staticField(
        std::move(name), [] { return Value(*S); }, [](const Value& v) { *S = Text::from(v); });
}
}  // namespace

QUENDREL_DEFINE_CLASS(InventoryComponent, &Component::staticClass(), [](runtime::ClassBuilder<InventoryComponent>& b) {
    using T = InventoryComponent;
    VESKER_FIELDS_AS(b, Truth, autoPickupTouchedItems, dropItemsWhenDying, dropItemsToOriginalPosition);
    QUENDREL_FIELDS(b, dropItemsWithinAngle, dropItemsWithinRadius, items, _items, equippedItems);
    VESKER_FIELDS_AS(b, EntityOrNull, equippedThisFrame, unequippedThisFrame);
    QUENDREL_FIELDS(b, maxSize);
    // The caches hold counted references to item components but are not registered as fields, so
    // they are reported to the visitor separately here.
    b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
        static_cast<T&>(o).visitCachedItems(visit, cx);
    });
    // Computed through get_isFull at each read, so there is no stored flag to update when items,
    // their visibility or `maxSize` change.
    b.field("isFull", [](T& t) { return Value(t.get_isFull()); });
    QUENDREL_METHODS(b, get_isFull, hasItemOfType, getItemOfType, getItemsOfType, getUnequippedItemOfType,
                     getDefaultItemForSlot, getTotalAmountOfType, depleteType, getTotalSuspiciousnessOfEquippedItems,
                     getDisguiseSuspiciousnessMultiplier, hasItemWithName, getItemWithName, getItemsWithName,
                     getUnequippedItemWithName, getItemWithNameOrOfType, getUnequippedItemWithNameOrOfType, hasItem,
                     addItem, removeItem, removeAllItems, equip, getEquippedItems, hasItemEquipped,
                     hasItemOfTypeEquipped, hasItemOfAnyTypeEquipped, getEquippedItemWithNameOrOfType,
                     getEquippedItemOfType, getEquippedItemByName, getAnyEquippedItem, getEquippedItem,
                     removeEquippedItem, removeAllEquippedItems, getTotalAmountOfLootables, getLootableNames,
                     hasSomethingToLoot);
    staticText<&T::inventoryString>(b, "inventoryString");
    staticText<&T::equippedString>(b, "equippedString");
    staticText<&T::separatorString>(b, "separatorString");
    staticText<&T::emptyString>(b, "emptyString");
    b.constructor(tarnwick::engine::componentConstructor<T>());
})

void InventoryComponent::visitCachedItems(runtime::ValueVisitor visit, void* context) {
    for (std::vector<Held>* cache : {&carried_, &equipped_})
        for (Held& h : *cache) runtime::detail::visitHeld(h.item, visit, context);
}

// The map is made here because the equip methods use `equippedItems` without a null check. `items`
// stays null until `constructed` replaces it.
InventoryComponent::InventoryComponent() : equippedItems(runtime::make<runtime::StringMap>()) {}

// The definition's `items` are the starting items, kept in `_items`; the carried list starts
// empty whatever the definition says.
void InventoryComponent::constructed() {
    // The given list has to be saved before the next line replaces `items`. With no list given,
    // `_items` keeps its value.
    if (items) _items = Value(items);
    items = runtime::newArray();
}

// --- The item components beside the entries ------------------------------------------------

namespace {
// Gives null both for a null entity and for one without an ItemComponent, so callers can refuse
// both with one test.
ItemComponent* itemOf(const Entity* e) { return e ? e->get<ItemComponent>() : nullptr; }

// Keeps the first `first` records and looks up the rest again. It is a template because Held is a
// private type that a free function cannot name.
template <class Cache, class Range, class ValueOf>
void rebuildFrom(Cache& cache, const Range& entries, ValueOf valueOf, std::size_t first) {
    cache.resize(std::min(first, cache.size()));
    for (std::size_t i = cache.size(); i < entries.size(); ++i) {
        const Value& v = valueOf(entries[i]);
        Entity* e = v.template as<Entity>();
        cache.push_back({v.heap(), e, runtime::Ref<ItemComponent>(itemOf(e))});
    }
}

// Visits the entries with their item components in order until `visit` answers true; the
// components are looked up again from the first entry that changed since the last walk.
// One pass does both, so a query costs little more than a walk over the components.
template <class Cache, class Range, class ValueOf, class Visit>
bool walk(Cache& cache, const Range& entries, ValueOf valueOf, Visit visit) {
    if (cache.size() != entries.size()) rebuildFrom(cache, entries, valueOf, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Catches a replacement that leaves the length the same. With A, B, C, D cached and B
        // replaced by X, the walk keeps A's record and rebuilds from index 1. Records before `i`
        // were already compared in this pass, and a visitor that stops early leaves later ones to
        // be compared by a later walk.
        if (valueOf(entries[i]).heap() != cache[i].key) rebuildFrom(cache, entries, valueOf, i);
        if (visit(cache[i])) return true;
    }
    return false;
}

const Value& itself(const Value& v) { return v; }
const Value& itemOfEntry(const std::pair<std::string, Value>& e) { return e.second; }
// Walked in place of a null list or map, so the queries find nothing instead of dereferencing
// null.
const std::vector<Value> noEntries;
const std::vector<std::pair<std::string, Value>> noSlots;
}  // namespace

template <class Visit>
bool InventoryComponent::anyCarried(Visit visit) const {
    return walk(carried_, items ? items->items : noEntries, itself, visit);
}

template <class Visit>
bool InventoryComponent::anyEquipped(Visit visit) const {
    return walk(equipped_, equippedItems ? equippedItems->map.entries() : noSlots, itemOfEntry, visit);
}

// The visitor never stops the walk, so every record is current on return. The reference is to the
// cache itself: a later walk may rebuild it, so a loop over it must not change `items` and then
// start another carried query.
const std::vector<InventoryComponent::Held>& InventoryComponent::carried() const {
    anyCarried([](const Held&) { return false; });
    return carried_;
}

const std::vector<InventoryComponent::Held>& InventoryComponent::equipped() const {
    anyEquipped([](const Held&) { return false; });
    return equipped_;
}

// `match` runs only for entries with an item component, so it may use `h.item` unchecked. It runs
// in the middle of a walk and must not alter the carried list. The comma expression stores the
// entity and then yields true, which ends the walk.
template <class Match>
Entity* InventoryComponent::firstCarried(Match match) {
    Entity* found = nullptr;
    anyCarried([&](const Held& h) { return h.item && match(h) && (found = h.entity, true); });
    return found;
}

template <class Match>
Entity* InventoryComponent::firstEquipped(Match match) {
    Entity* found = nullptr;
    anyEquipped([&](const Held& h) { return h.item && match(h) && (found = h.entity, true); });
    return found;
}

template <class Match>
runtime::Ref<runtime::Array> InventoryComponent::allCarried(Match match) {
    auto out = runtime::newArray();
    for (const Held& h : carried())
        if (h.item && match(h)) out->push(Value(h.entity));
    return out;
}

namespace {
// Captures the text by reference, so the returned test must be used before the caller's string
// goes away. The generic parameter avoids naming the private Held type.
auto ofType(const std::string& type) {
    return [&type](const auto& h) { return h.item->type == type; };
}
auto withName(const std::string& name) {
    return [&name](const auto& h) { return h.item->name == name; };
}
}  // namespace

// --- Queries ---------------------------------------------------------------------------------

bool InventoryComponent::get_isFull() {
    // Only items with `showInInventory` use up capacity. With `maxSize` 8, seven shown and three
    // hidden items leave room for one more; an eighth shown item makes it full.
    int shown = 0;
    for (const Held& h : carried())
        if (h.item && h.item->showInInventory) ++shown;
    return shown >= maxSize;
}

bool InventoryComponent::hasItemOfType(const std::string& type) { return getItemOfType(type) != nullptr; }
Entity* InventoryComponent::getItemOfType(const std::string& type) { return firstCarried(ofType(type)); }
runtime::Ref<runtime::Array> InventoryComponent::getItemsOfType(const std::string& type) {
    return allCarried(ofType(type));
}
Entity* InventoryComponent::getUnequippedItemOfType(const std::string& type) {
    // hasItemEquipped reads the equipped map and not the carried cache, so calling it inside this
    // walk does not disturb the records being visited.
    return firstCarried([&](const Held& h) { return h.item->type == type && !hasItemEquipped(h.entity); });
}

Entity* InventoryComponent::getDefaultItemForSlot(std::optional<EquipmentSlot> slot) {
    // Two empty optionals compare equal, so passing no slot finds a default item that has no slot
    // itself.
    return firstCarried([&](const Held& h) { return h.item->equipByDefault && h.item->equipSlot == slot; });
}

int InventoryComponent::getTotalAmountOfType(const std::string& type) {
    int total = 0;
    for (const Held& h : carried())
        if (h.item && h.item->type == type) total += h.item->amount;
    return total;
}

void InventoryComponent::depleteType(const std::string& type, int amount) {
    // Dispatched before the walk because listeners may change the list. The loop below dispatches
    // nothing, so the cache it iterates stays in place.
    dispatchChanged();
    int remaining = amount;
    for (const Held& h : carried()) {
        ItemComponent* item = h.item.get();
        if (!item || item->type != type || item->amount == 0) continue;
        // With stacks of 3 and 5 and 4 to consume, the first goes to 0 and leaves 1 to take, then
        // the second drops to 4. If the stacks hold too little, they all end at 0 and the shortage
        // is not reported.
        if (item->amount < remaining) {
            remaining -= item->amount;
            item->amount = 0;
            if (remaining < 1) return;
        } else {
            item->amount -= remaining;
            return;
        }
    }
}

double InventoryComponent::getTotalSuspiciousnessOfEquippedItems() {
    double total = 0.0;
    anyEquipped([&total](const Held& h) {
        const Value* s = h.item ? &h.item->suspiciousness : nullptr;
        // Null values and numbers of 0 or less add nothing, so a negative value cannot offset
        // another item: 2, null and -1 total 2. Other values are converted to a number first.
        if (s && !s->isNull() && !(s->isNumber() && s->asNumber() <= 0))
            total += s->isNumber() ? s->asNumber() : runtime::toNumber(*s);
        return false;
    });
    return total;
}

double InventoryComponent::getDisguiseSuspiciousnessMultiplier() {
    for (const Held& h : carried()) {
        // Looked up on the entity at each call, since the cache keeps only item components. An
        // entity without an ItemComponent can therefore still count as a disguise.
        auto* disguise = h.entity ? h.entity->get<DisguiseComponent>() : nullptr;
        if (disguise && disguise->inDisguise) return disguise->suspiciousnessMultiplier;
    }
    return 1.0;
}

bool InventoryComponent::hasItemWithName(const std::string& name) { return getItemWithName(name) != nullptr; }
Entity* InventoryComponent::getItemWithName(const std::string& name) { return firstCarried(withName(name)); }
runtime::Ref<runtime::Array> InventoryComponent::getItemsWithName(const std::string& name) {
    return allCarried(withName(name));
}
Entity* InventoryComponent::getUnequippedItemWithName(const std::string& name) {
    return firstCarried([&](const Held& h) { return h.item->name == name && !hasItemEquipped(h.entity); });
}

Entity* InventoryComponent::getItemWithNameOrOfType(const std::string& name, const std::string& type) {
    Entity* e = getItemWithName(name);
    return e ? e : getItemOfType(type);
}
Entity* InventoryComponent::getUnequippedItemWithNameOrOfType(const std::string& name, const std::string& type) {
    Entity* e = getUnequippedItemWithName(name);
    return e ? e : getUnequippedItemOfType(type);
}

bool InventoryComponent::hasItem(Entity* item) {
    // Entries that are not entities are cached with a null pointer, which a null argument would
    // otherwise match.
    if (!item) return false;
    for (const Held& h : carried())
        if (h.entity == item) return true;
    return false;
}

// --- Changes ---------------------------------------------------------------------------------

bool InventoryComponent::addItem(Entity* item) {
    ItemComponent* incoming = itemOf(item);
    // A carried item is refused first: merging a stack into itself would double its units.
    if (!incoming || hasItem(item)) return false;
    if (incoming->stackable && incoming->amount > 0) {
        // Holding references keeps the components alive while the listeners run, and copying them
        // out avoids iterating a cache that a listener's query could rebuild.
        std::vector<runtime::Ref<ItemComponent>> stacks;  // listeners may change `items` meanwhile
        for (const Held& h : carried())
            if (h.item && h.item->type == incoming->type) stacks.push_back(h.item);
        for (const auto& stack : stacks) {
            if (!stack->stackable) continue;
            // A `maxStack` of 0 means no limit, so such a stack takes the whole amount here and
            // never reaches the room calculation below.
            if (incoming->amount + stack->amount <= stack->maxStack || stack->maxStack == 0) {
                stack->amount += incoming->amount;
                dispatchChanged();
                return true;
            }
            if (stack->amount >= stack->maxStack) continue;
            // With a limit of 10, a stack of 8 and 5 incoming units, 2 move over and 3 stay in the
            // incoming item for the next stack.
            const int moved = std::min(stack->maxStack - stack->amount, incoming->amount);
            incoming->amount -= moved;
            stack->amount += moved;
            dispatchChanged();
            if (incoming->amount <= 0) return true;
        }
    }
    // Checked after merging, because units that fit into existing stacks need no new place. Only
    // the entity that is about to be appended does.
    if (get_isFull()) return false;
    items->push(Value(item));
    dispatchChanged();
    return true;
}

bool InventoryComponent::removeItem(Entity* item) {
    ItemComponent* removed = itemOf(item);
    if (!removed || !hasItem(item)) return false;
    // Unequipping comes first so that the slot does not go on naming an item that is no longer
    // carried.
    if (hasItemEquipped(item)) removeEquippedItem(removed->equipSlot);
    auto& list = items->items;
    // The hasItem test above ensures that the search finds an entry; erasing at the end position
    // would be undefined. Only the first matching entry goes.
    list.erase(std::find_if(list.begin(), list.end(), [item](const Value& v) { return v.heap() == item; }));
    dispatchChanged();
    return true;
}

void InventoryComponent::removeAllItems() {
    // Stops at the first entry that removeItem refuses, such as one without an ItemComponent. That
    // entry would stay at the front and the loop would never end.
    while (!items->items.empty())
        if (!removeItem(items->items.front().as<Entity>())) return;
}

namespace {
// The fallback text is not the name of a slot, and `equip` refuses items without a slot, so it
// never stores under this key.
std::string slotKey(std::optional<EquipmentSlot> slot) { return slot ? std::string(slotName(*slot)) : "null"; }
}  // namespace

bool InventoryComponent::equip(Entity* item) {
    ItemComponent* it = itemOf(item);
    if (!it || !it->equippable || !it->equipSlot) return false;
    const std::string key = slotKey(it->equipSlot);
    const Value* current = equippedItems->map.find(key);
    if (current && current->heap() == item) return false;
    // Taken before the map is written, since `current` points into the map. The counted reference
    // keeps the replaced item alive while listeners run.
    runtime::Ref<Entity> previous(current ? current->as<Entity>() : nullptr);
    equippedItems->map.set(key, Value(item));
    dispatchChanged();
    // The first unequipped item is kept while the latest equipped one wins. Going from A to B to C
    // in a slot before the records are cleared leaves A as unequipped and C as equipped. Listeners
    // were called above, so they see the new map but not yet these records.
    if (!unequippedThisFrame) unequippedThisFrame = previous;
    equippedThisFrame = runtime::Ref<Entity>(item);
    return true;
}

runtime::Ref<runtime::Array> InventoryComponent::getEquippedItems() {
    auto out = runtime::newArray();
    for (const auto& [slot, item] : equippedItems->map.entries()) out->push(item);
    return out;
}

bool InventoryComponent::hasItemEquipped(Entity* item) {
    ItemComponent* it = itemOf(item);
    // Looks only in the slot the item names now, so changing `equipSlot` while the item is
    // equipped makes this answer false.
    return it && getEquippedItem(it->equipSlot) == item;
}

bool InventoryComponent::hasItemOfTypeEquipped(const std::string& type) { return getEquippedItemOfType(type); }

bool InventoryComponent::hasItemOfAnyTypeEquipped(const runtime::Value& types) {
    auto* list = types.as<runtime::Array>();
    if (!list) return false;
    return firstEquipped([list](const Held& h) {
        return std::any_of(list->items.begin(), list->items.end(), [&h](const Value& t) {
            // A null in the list matches an item whose type is unset, because an empty type reads
            // as null by name.
            return t.isString() ? t.asString() == h.item->type : t.isNull() && h.item->type.empty();
        });
    });
}

Entity* InventoryComponent::getEquippedItemWithNameOrOfType(const std::string& name, const std::string& type) {
    Entity* e = getEquippedItemByName(name);
    return e ? e : getEquippedItemOfType(type);
}
Entity* InventoryComponent::getEquippedItemOfType(const std::string& type) { return firstEquipped(ofType(type)); }
Entity* InventoryComponent::getEquippedItemByName(const std::string& name) { return firstEquipped(withName(name)); }

Entity* InventoryComponent::getAnyEquippedItem() {
    const auto& entries = equippedItems->map.entries();
    return entries.empty() ? nullptr : entries.front().second.as<Entity>();
}

Entity* InventoryComponent::getEquippedItem(std::optional<EquipmentSlot> slot) {
    const Value* v = equippedItems->map.find(slotKey(slot));
    return v ? v->as<Entity>() : nullptr;
}

runtime::Ref<Entity> InventoryComponent::removeEquippedItem(std::optional<EquipmentSlot> slot) {
    const std::string key = slotKey(slot);
    const Value* v = equippedItems->map.find(key);
    // The reference is taken before the map entry goes, so the item survives the removal and can
    // be handed to the caller.
    runtime::Ref<Entity> item(v ? v->as<Entity>() : nullptr);
    if (!item) return nullptr;
    if (!unequippedThisFrame) unequippedThisFrame = item;
    equippedItems->map.remove(key);
    return item;
}

void InventoryComponent::removeAllEquippedItems() {
    // Copied because each removal changes the map's own entries. Of several items taken off here,
    // only the first is recorded, and none if a record is already set.
    const auto entries = equippedItems->map.entries();  // a snapshot of the keys
    for (const auto& [key, item] : entries) {
        if (!unequippedThisFrame) unequippedThisFrame = runtime::Ref<Entity>(item.as<Entity>());
        equippedItems->map.remove(key);
    }
}

int InventoryComponent::getTotalAmountOfLootables() {
    int total = 0;
    for (const Held& h : carried())
        if (h.item && h.item->lootable && h.item->amount > 0) total += h.item->amount;
    return total;
}

std::string InventoryComponent::getLootableNames() {
    std::string out;
    for (const Held& h : carried()) {
        // Amount is not tested here, so a lootable item at 0 is still named although
        // getTotalAmountOfLootables adds nothing for it.
        if (!h.item || !h.item->lootable) continue;
        if (!out.empty()) out += ", ";
        out += printed(h.item->name);
    }
    return out;
}

bool InventoryComponent::hasSomethingToLoot() { return firstCarried([](const Held& h) { return h.item->lootable; }); }

std::string InventoryComponent::namesOf(const std::vector<Held>& held) const {
    std::string out;
    for (std::size_t i = 0; i < held.size(); ++i) {
        // Tests the index and not the text so far, so the separators depend only on position. An
        // entry that is no item still takes its place, as in "Key, null, Rope".
        if (i) out += separatorString;
        out += held[i].item ? printed(held[i].item->name) : "null";
    }
    return out;
}

std::string InventoryComponent::toString() const {
    return inventoryString + emptyString + namesOf(carried()) + emptyString + equippedString + emptyString +
           namesOf(equipped());
}

}  // namespace vesker::components
