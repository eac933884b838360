/*
 * Makes action records for a single item entity, one generator for each thing its carrier can do
 * with it. A generator captures the item with its component, passes a test and a step function to
 * a shared builder, and finishes with the requirement lists. Names and icons are fixed when the
 * record is made, while the tests read the item and the acting entity's inventory at each call.
 * The entity passed in must have an item component, because the generators read it immediately.
 */
#include "heist/tables/ItemActions.h"

#include "ecs/core/Entity.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/tables/ActionDefinition.h"

namespace vesker::actions {

using components::InventoryComponent;
using components::ItemComponent;
using ecs::core::Entity;
using runtime::Args;
using runtime::Ref;
using runtime::Value;

namespace {

Value text(const std::string& s) { return runtime::TextOrNull::to(s); }

// The item and its component, as the closures hold them.
struct Item {
    Ref<Entity> entity;
    Ref<ItemComponent> c;
    // Matches by name, so another item with the same name also counts as carried. Dropping asks
    // for the exact entity instead.
    bool carriedBy(InventoryComponent& inventory) const { return inventory.hasItemWithName(c->name); }
    // Only loot can run out: a "loot" item with amount 0 is depleted, while an item of another
    // type with amount 0 is not.
    bool depleted() const { return c->type == "loot" && c->amount == 0; }
};

// The inventory of the acting entity when the target is that entity itself, else null.
InventoryComponent* ownInventory(Args a) {
    Entity* entity = entityOf(runtime::argAt(a, 1));
    // The null check comes first because two missing arguments would otherwise compare equal and
    // be dereferenced.
    return entity && entity == entityOf(runtime::argAt(a, 2)) ? entity->get<InventoryComponent>() : nullptr;
}

using Test = bool (*)(const Item&, InventoryComponent&);
using Steps = Value (*)(const Item&, Entity* executor);

// A record of an item action: the common keys, then "generateSteps" (its own test, the
// possibility test unless given, then the steps; null when the test fails) and
// "isPossibleForEntity" over (position, entity, target).
Ref<runtime::Record> itemRecord(const Item& item, const Value& name, const Value& icon, Test test, Steps steps,
                                Test stepsTest = nullptr) {
    // One icon fills all three icon slots. The item's name goes into the slot that the built-in
    // action records leave null.
    auto r = newDefinition(2, name, text(item.c->name), icon, icon, icon,
                           withinReach | snapIndicator | singleUser | executeImmediately);
    // Disguising is the one action that passes a separate test for its steps; the others share one
    // for both functions.
    if (!stepsTest) stepsTest = test;
    // The closures copy the item and the function pointers, since they run long after the
    // generator has returned.
    r->set("generateSteps", Value(runtime::newFunction([item, stepsTest, steps](Args a) {
               InventoryComponent* inventory = ownInventory(a);
               return inventory && stepsTest(item, *inventory) ? steps(item, entityOf(runtime::argAt(a, 1))) : Value();
           })));
    r->set("isPossibleForEntity", Value(runtime::newFunction([item, test](Args a) {
               InventoryComponent* inventory = ownInventory(a);
               return Value(inventory && test(item, *inventory));
           })));
    return r;
}

void finish(runtime::Record& r) {
    r.set("itemsRequired", strings({}));
    r.set("skillsRequired", strings({}));
}

// "shouldStopAggression" over the executor: false without an inventory, else the answer.
void addStopAggression(runtime::Record& r, const Item& item, bool (*answer)(const Item&, InventoryComponent&)) {
    r.set("shouldStopAggression", Value(runtime::newFunction([item, answer](Args a) {
              // The executor is argument 0 here, not argument 1 as in the two functions above.
              Entity* entity = entityOf(runtime::argAt(a, 0));
              InventoryComponent* inventory = entity ? entity->get<InventoryComponent>() : nullptr;
              return Value(inventory && answer(item, *inventory));
          })));
}

Item itemOf(Entity* entity) { return {Ref<Entity>(entity), Ref<ItemComponent>(entity->get<ItemComponent>())}; }

Value done(Ref<runtime::Record> r) {
    finish(*r);
    return Value(r);
}

Value one(Value step) { return Value(runtime::newArray({std::move(step)})); }

}  // namespace

Value generateDoNothingItemAction(Entity* entity) {
    const Item item = itemOf(entity);
    return done(itemRecord(
        item, Value(), text(item.c->inventorySpriteName),
        [](const Item& i, InventoryComponent& inv) { return i.c->showInInventory && i.carriedBy(inv); },
        [](const Item&, Entity*) { return Value(); }));
}

Value generateEquipItem(Entity* entity) {
    const Item item = itemOf(entity);
    auto r = itemRecord(
        item, Value("equip"), text(item.c->inventorySpriteName),
        [](const Item& i, InventoryComponent& inv) {
            // Carrying is judged by name but being equipped by entity, so a second item of the
            // same name can be offered while its twin is in use.
            return i.carriedBy(inv) && i.c->equippable && !inv.hasItemEquipped(i.entity.get());
        },
        [](const Item& i, Entity*) {
            return one(step("equipInventoryItem",
                            {{"itemEntity", entityValue(i.entity.get())}, {"name", text(i.c->name)}, {"type", text(i.c->type)}}));
        });
    // Swapping one item for another of the same type answers false; equipping a type not yet in
    // hand answers true.
    addStopAggression(*r, item, [](const Item& i, InventoryComponent& inv) { return !inv.hasItemOfTypeEquipped(i.c->type); });
    return done(r);
}

Value generateRemoveEquippedItem(Entity* entity) {
    const Item item = itemOf(entity);
    auto r = itemRecord(
        item, Value("unequip"), text(item.c->inventorySpriteName),
        [](const Item& i, InventoryComponent& inv) {
            // Items that are equipped by default or must be held are never offered for putting
            // away.
            return i.carriedBy(inv) && !i.c->equipByDefault && i.c->equippable && inv.hasItemEquipped(i.entity.get()) &&
                   !i.c->mustBeEquipped;
        },
        [](const Item& i, Entity*) { return one(step("removeEquippedInventoryItem", {{"name", text(i.c->name)}})); });
    // Putting the item away stops a fight unless the slot falls back to an item of its type.
    addStopAggression(*r, item, [](const Item& i, InventoryComponent& inv) {
        Entity* fallback = inv.getDefaultItemForSlot(i.c->equipSlot);
        auto* c = fallback ? fallback->get<ItemComponent>() : nullptr;
        // No fallback, or one without an item component, answers true. A "melee" item whose slot
        // falls back to another "melee" item answers false.
        return !c || c->type != i.c->type;
    });
    return done(r);
}

namespace {
bool worn(Entity* item) {
    auto* d = item ? item->get<components::DisguiseComponent>() : nullptr;
    return d && d->inDisguise;
}
}  // namespace

Value generateDisguiseItem(Entity* entity) {
    const Item item = itemOf(entity);
    // The word is fixed now: "remove" is possible while some carried disguise is worn, "wear"
    // whether or not another one is.
    const bool remove = worn(entity);
    // The explicit conversions to Test are needed because the two lambdas have different types,
    // which the conditional could not otherwise combine.
    Test test = remove ? Test([](const Item& i, InventoryComponent& inv) {
        if (i.c->type != "disguise") return false;
        // The worn disguise may be any carried item, not necessarily the one this record was made
        // for.
        for (const Value& v : inv.items->items)
            if (worn(entityOf(v))) return true;
        return false;
    })
                       : Test([](const Item& i, InventoryComponent&) { return i.c->type == "disguise"; });
    // The steps ask for the item being carried, which the test does not.
    return done(itemRecord(
        item, Value(remove ? "remove" : "wear"), Value("ui-base-icon-incognito"), test,
        [](const Item& i, Entity* executor) {
            // Both words issue the same step, so whoever handles it has to tell putting on from
            // taking off.
            return one(step("disguise", {{"targetDisguise", entityValue(i.entity.get())}, {"disguiser", entityValue(executor)}}));
        },
        [](const Item& i, InventoryComponent& inv) { return i.carriedBy(inv) && i.c->type == "disguise"; }));
}

Value generateDropItem(Entity* entity) {
    const Item item = itemOf(entity);
    return done(itemRecord(
        item, Value("drop"), Value("ui-base-icon-arrow-down"),
        [](const Item& i, InventoryComponent& inv) {
            // An item that must be held can be dropped even when it is not lootable, but depleted
            // loot cannot be dropped in either case.
            return inv.hasItem(i.entity.get()) && (i.c->lootable || i.c->mustBeEquipped) && !i.depleted();
        },
        [](const Item& i, Entity*) {
            // Identifies the item by entity id. The angle and radius are extras that the built-in
            // drop action does not send.
            return one(step("dropInventoryItem", {{"itemEntityID", Value(i.entity->id)},
                                                  {"dropItemsWithinAngle", Value(30)},
                                                  {"dropItemsWithinRadius", Value(5)}}));
        }));
}

Value generateDeployItem(Entity* entity) {
    const Item item = itemOf(entity);
    return done(itemRecord(
        item, Value("deploy"), text(item.c->inventorySpriteName),
        [](const Item& i, InventoryComponent& inv) {
            // An item with no definition to deploy is never offered. The step passes only the
            // name, in line with the name-based carrying test.
            return i.carriedBy(inv) && !i.c->deployableEntityDefinition.isNull() && !i.depleted();
        },
        [](const Item& i, Entity*) { return one(step("deployInventoryItem", {{"name", text(i.c->name)}})); }));
}

}  // namespace vesker::actions
