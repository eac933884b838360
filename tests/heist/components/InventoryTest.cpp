// The inventory as the looting, weapon and inventory systems drive it: stacking, capacity,
// equipping with its frame records, depletion, the searches and what `changed` listeners see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "ecs/core/Entity.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "runtime/Reflect.h"
#include "support/Values.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using vesker::components::EquipmentSlot;
using vesker::components::InventoryComponent;
using vesker::components::ItemComponent;

// Builds an entity that carries one ItemComponent, its fields read from the record; keys left out
// keep the component's defaults. The returned Ref owns the entity. Where a test passes
// `item({}).get()` straight to addItem, that Ref is gone at the end of the statement, so the
// entity lives on only through what the inventory holds.
Ref<Entity> item(test_support::Fields fields) {
    auto e = Entity::construct();
    e->add(Component::create<ItemComponent>(Value(test_support::record(fields))));
    return e;
}
// Returns the component itself and not a copy, so a test can read the amount again after each
// inventory call. There is no null check: the entity must carry an ItemComponent, as everything
// made by `item` does.
ItemComponent& of(const Ref<Entity>& e) { return *e->get<ItemComponent>(); }

// Counts the dispatches of `changed` and notes what the listener saw.
struct Listener {
    int calls = 0;
    std::vector<int> itemCounts;
    std::vector<int> firstAmounts;
    // Runs inside the dispatch, so it records the inventory as it stands at that moment, which is
    // how the tests tell whether a change was made before or after the signal. An empty inventory
    // is noted as -1, which keeps it apart from a first item whose amount is 0.
    void onChanged(InventoryComponent* inventory) {
        ++calls;
        itemCounts.push_back(inventory->items->length());
        auto* first = inventory->items->items.empty() ? nullptr : inventory->items->items[0].as<Entity>();
        firstAmounts.push_back(first ? first->get<ItemComponent>()->amount : -1);
    }
};

class Inventory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ecs::registerEcsClasses();
        vesker::components::registerComponentsClasses();
    }
    // The signal is bound to the address of the fixture's listener. Tests that put a new component
    // into `inventory` lose this subscription and have to register a listener of their own.
    void SetUp() override { inventory->changed.add<&Listener::onChanged>(&listener); }
    Ref<InventoryComponent> inventory = Component::create<InventoryComponent>();
    Listener listener;
};

TEST_F(Inventory, StacksMergeByTypeIntoTheReceivingStacksLimit) {
    struct Case {
        int maxStack, stackAmount, incomingAmount, maxSize;
        bool added;
        int stackAfter, incomingAfter, itemsAfter, dispatches;
    };
    // Merging and appending dispatch separately. With maxStack 6 and 3 units held there is room
    // for 6 - 3 = 3 of the 5 incoming: one dispatch for the merge, a second when the remaining 2
    // are appended. In the last row the append is refused, so addItem returns false although 3
    // units have already moved and one dispatch has gone out. A caller can't read false as
    // "nothing happened".
    const Case cases[] = {
        {10, 3, 5, 8, true, 8, 5, 1, 1},        // all merges; the incoming entity keeps its amount
        {6, 3, 5, 8, true, 6, 2, 2, 2},         // 3 move, the rest is appended
        {0, 3, 500, 8, true, 503, 500, 1, 1},   // no limit
        {10, 3, 0, 8, true, 3, 0, 2, 1},        // no units: appended as a plain item
        {3, 3, 2, 8, true, 3, 2, 2, 1},         // a full stack is passed over
        {6, 3, 5, 1, false, 6, 2, 1, 1},        // the rest does not fit a full inventory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "maxStack " << c.maxStack << ", incoming " << c.incomingAmount);
        // A new inventory for each row, so neither items nor the dispatch count carry over.
        inventory = Component::create<InventoryComponent>();
        inventory->maxSize = c.maxSize;
        Listener counts;
        inventory->changed.add<&Listener::onChanged>(&counts);
        auto stack = item({{"type", Value("ammo")}, {"stackable", Value(true)}, {"amount", Value(c.stackAmount)},
                           {"maxStack", Value(c.maxStack)}});
        // Pushed straight into the array, past addItem, so that the listener counts just the
        // dispatches of the call under test.
        inventory->items->push(Value(stack));
        // Differs from the stack in name and has a maxStack of 1. The units merge all the same,
        // which shows that the type decides what stacks together and that the incoming item's own
        // limit plays no part.
        auto incoming = item({{"type", Value("ammo")}, {"name", Value("other")}, {"stackable", Value(true)},
                              {"amount", Value(c.incomingAmount)}, {"maxStack", Value(1)}});
        EXPECT_EQ(inventory->addItem(incoming.get()), c.added);
        EXPECT_EQ(of(stack).amount, c.stackAfter);
        EXPECT_EQ(of(incoming).amount, c.incomingAfter);
        EXPECT_EQ(inventory->items->length(), c.itemsAfter);
        EXPECT_EQ(counts.calls, c.dispatches);
    }
}

TEST_F(Inventory, RefusesWhatIsNoItemOrIsCarriedAlreadyWithoutAChange) {
    auto stack = item({{"type", Value("loot")}, {"stackable", Value(true)}, {"amount", Value(4)}});
    ASSERT_TRUE(inventory->addItem(stack.get()));
    // The same entity is a stackable item of the right type, so a search for a stack to merge with
    // would find the entity itself. The amount has to stay 4 and not become 8 or 0.
    EXPECT_FALSE(inventory->addItem(stack.get()));  // would merge into itself
    EXPECT_EQ(of(stack).amount, 4);
    auto bare = Entity::construct();
    // The cast gives both elements the type Entity*, without which the braced list has no common
    // type to deduce. Both kinds of bad argument must be answered with false by all four
    // operations.
    for (Entity* e : {static_cast<Entity*>(nullptr), bare.get()}) {
        SCOPED_TRACE(e ? "an entity with no item" : "no entity");
        EXPECT_FALSE(inventory->addItem(e));
        EXPECT_FALSE(inventory->equip(e));
        EXPECT_FALSE(inventory->removeItem(e));
        EXPECT_FALSE(inventory->hasItemEquipped(e));
    }
    EXPECT_EQ(inventory->items->length(), 1);
    // The one dispatch is that of the first addItem; none of the refused calls adds to it.
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(Inventory, OnlyItemsShownInTheInventoryFillIt) {
    // Goes in directly and takes an array place without counting towards the capacity. After seven
    // more items the array holds 8 entries, but only 7 are shown, so there is still room; the
    // eighth shown item fills the inventory at its default size.
    inventory->items->push(Value(item({{"showInInventory", Value(false)}})));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(inventory->addItem(item({}).get()));
    EXPECT_FALSE(inventory->get_isFull());
    ASSERT_TRUE(inventory->addItem(item({}).get()));
    EXPECT_TRUE(inventory->get_isFull());
    // `isFull` is also readable by name through reflection, where it answers with the getter's
    // value. It is computed and has no storage to write, so setField throws a Failure.
    EXPECT_EQ(runtime::toString(runtime::getProperty(Value(inventory), "isFull")), "true");
    EXPECT_FALSE(inventory->addItem(item({}).get()));
    EXPECT_THROW(runtime::setField(Value(inventory), "isFull", Value(false)), runtime::Failure);
}

TEST_F(Inventory, EquipReplacesTheSlotsItemAndRecordsTheFrame) {
    auto pistol = item({{"name", Value("pistol")}, {"equippable", Value(true)}});
    auto rifle = item({{"name", Value("rifle")}, {"equippable", Value(true)}});
    auto hat = item({{"name", Value("hat")}, {"equippable", Value(true)}, {"equipSlot", Value("head")}});
    auto key = item({{"name", Value("key")}});
    for (auto* e : {pistol.get(), rifle.get(), hat.get(), key.get()}) inventory->addItem(e);
    // Clears the counts of the four additions. The assignment keeps the object's address, so the
    // subscription made in SetUp stays valid.
    listener = {};

    // Pistol and rifle name no equipSlot and therefore share the default, the left hand, while the
    // hat goes to the head. Equipping in the order pistol, hat, rifle lets the rifle push out the
    // pistol after another slot has been filled in between.
    EXPECT_TRUE(inventory->equip(pistol.get()));
    EXPECT_EQ(inventory->equippedThisFrame.get(), pistol.get());
    EXPECT_EQ(inventory->unequippedThisFrame.get(), nullptr);
    EXPECT_TRUE(inventory->equip(hat.get()));
    EXPECT_TRUE(inventory->equip(rifle.get()));  // takes the left hand
    EXPECT_EQ(inventory->unequippedThisFrame.get(), pistol.get());
    EXPECT_EQ(inventory->equippedThisFrame.get(), rifle.get());
    EXPECT_FALSE(inventory->equip(rifle.get()));  // already there: nothing recorded
    EXPECT_FALSE(inventory->equip(key.get()));    // not equippable
    // Pistol, hat and rifle give one dispatch each. The repeated rifle and the key change nothing
    // and stay silent.
    EXPECT_EQ(listener.calls, 3);
    // A replaced item loses its slot but remains in the inventory.
    EXPECT_EQ(inventory->items->length(), 4);
    EXPECT_EQ(runtime::toString(Value(inventory->getEquippedItems())).find("pistol"), std::string::npos);
    // Insertion order of the slots: the left hand was filled first and kept its place.
    EXPECT_EQ(inventory->getAnyEquippedItem(), rifle.get());
    // Items are listed in the order they were added, equipped ones in the order their slots were
    // first filled.
    EXPECT_EQ(inventory->toString(), "Inventory: pistol, rifle, hat, key Equipped: rifle, hat");

    // The rifle is carried but equipped, so this search passes it over.
    EXPECT_EQ(inventory->getUnequippedItemWithName("rifle"), nullptr);
    EXPECT_EQ(inventory->getUnequippedItemWithNameOrOfType("pistol", ""), pistol.get());
    // Still holds the pistol from the swap. It is cleared by hand so that the hat found there
    // afterwards can only come from removeEquippedItem.
    inventory->unequippedThisFrame = nullptr;
    EXPECT_EQ(inventory->removeEquippedItem(EquipmentSlot::head).get(), hat.get());
    EXPECT_EQ(inventory->unequippedThisFrame.get(), hat.get());
    EXPECT_EQ(inventory->removeEquippedItem(EquipmentSlot::head).get(), nullptr);
    EXPECT_EQ(listener.calls, 3);  // unequipping does not dispatch
    EXPECT_TRUE(inventory->removeItem(rifle.get()));  // unequips first
    EXPECT_EQ(inventory->getEquippedItem(EquipmentSlot::leftHand), nullptr);
    // The count was 4 before the removal, so 3 means the array was already shortened when the
    // signal went out.
    EXPECT_EQ(listener.itemCounts.back(), 3);  // the listener saw it gone
}

TEST_F(Inventory, DepletionTakesFirstItemsFirstAfterDispatching) {
    struct Case {
        std::vector<int> amounts;
        int take;
        std::vector<int> after;
    };
    // Taking 7 from {3, 0, 5} uses up the 3, gets nothing from the empty stack and takes the
    // remaining 4 from the last, which leaves 1. Taking 20 when 8 are held stops at zero and never
    // makes an amount negative. Taking 0 changes no amount but still dispatches once.
    const Case cases[] = {{{3, 0, 5}, 7, {0, 0, 1}}, {{3, 0, 5}, 20, {0, 0, 0}}, {{4}, 0, {4}}, {{2, 6}, 5, {0, 3}}};
    for (const Case& c : cases) {
        // The index comes from the distance to the first row, which works because `c` is a
        // reference into the array and not a copy.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        inventory = Component::create<InventoryComponent>();
        Listener counts;
        inventory->changed.add<&Listener::onChanged>(&counts);
        std::vector<Ref<Entity>> stacks;
        for (int a : c.amounts) {
            stacks.push_back(item({{"type", Value("ammo")}, {"amount", Value(a)}}));
            inventory->items->push(Value(stacks.back()));
        }
        // An item of another type behind the ammo; its 9 units must survive even the request that
        // asks for more ammo than there is.
        inventory->items->push(Value(item({{"type", Value("loot")}, {"amount", Value(9)}})));
        inventory->depleteType("ammo", c.take);
        std::vector<int> after;
        for (auto& s : stacks) after.push_back(of(s).amount);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(inventory->getTotalAmountOfType("loot"), 9);
        EXPECT_EQ(counts.calls, 1);
        // The listener still sees the full first amount, for example 3 and not 0, so listeners of
        // this signal can't rely on reading the depleted amounts.
        EXPECT_EQ(counts.firstAmounts, std::vector<int>{c.amounts[0]});  // before the amounts changed
    }
}

TEST_F(Inventory, SearchesPreferNamesAndSumWhatIsEquippedOrLootable) {
    auto tool = item({{"type", Value("lockpick")}, {"name", Value("pick")}, {"equippable", Value(true)},
                      {"suspiciousness", Value(2.5)}});
    auto cash = item({{"type", Value("loot")}, {"name", Value("cash")}, {"lootable", Value(true)},
                      {"amount", Value(300)}, {"equippable", Value(true)}, {"equipSlot", Value("torso")},
                      {"suspiciousness", Value(-4)}});
    // Its name equals the type of the tool, which was added earlier. A search by type or by order
    // alone would return the tool, so finding the gem proves that names go first. The amount of -5
    // must not lower the lootable total, which stays 300 and not 295, and the suspiciousness is
    // given as a string that has to be converted to a number.
    auto gem = item({{"type", Value("loot")}, {"name", Value("lockpick")}, {"lootable", Value(true)},
                     {"amount", Value(-5)}, {"equippable", Value(true)}, {"equipSlot", Value("head")},
                     {"suspiciousness", Value("1.5")}});
    for (auto* e : {tool.get(), cash.get(), gem.get()}) inventory->addItem(e);
    EXPECT_EQ(inventory->getItemWithNameOrOfType("lockpick", "lockpick"), gem.get());  // the name wins
    // Compares the printed form of the arrays, since the search returns a new array with the same
    // entities in it.
    EXPECT_EQ(runtime::toString(Value(inventory->getItemsOfType("loot"))), runtime::toString(Value(runtime::newArray({Value(cash), Value(gem)}))));
    EXPECT_EQ(inventory->getTotalAmountOfLootables(), 300);
    EXPECT_EQ(inventory->getLootableNames(), "cash, lockpick");
    EXPECT_TRUE(inventory->hasSomethingToLoot());
    EXPECT_EQ(inventory->getTotalSuspiciousnessOfEquippedItems(), 0.0);
    // The three items use different slots (default, torso, head), so none replaces another and all
    // count in the sum.
    for (auto* e : {tool.get(), cash.get(), gem.get()}) inventory->equip(e);
    EXPECT_EQ(inventory->getTotalSuspiciousnessOfEquippedItems(), 4.0);  // 2.5 + "1.5"; -4 adds nothing
    EXPECT_TRUE(inventory->hasItemOfAnyTypeEquipped(Value(runtime::newArray({Value("drill"), Value("loot")}))));
    EXPECT_FALSE(inventory->hasItemOfAnyTypeEquipped(Value(runtime::newArray({Value("drill")}))));
    EXPECT_EQ(inventory->getDisguiseSuspiciousnessMultiplier(), 1.0);
    // With no items and nothing equipped both lists are empty, which leaves two spaces in a row
    // after the first colon.
    EXPECT_EQ(Component::create<InventoryComponent>()->toString(), "Inventory:  Equipped: ");
}

TEST_F(Inventory, TheDefinitionsItemsAreTheStartingItems) {
    auto starting = runtime::newArray({Value("pistol"), Value("key")});
    auto inv = Component::create<InventoryComponent>(Value(test_support::record({{"items", Value(starting)}})));
    // Compares addresses: the component keeps the very array of the definition in `_items`, while
    // the live `items` list begins empty. Filling the one from the other is not done by create.
    EXPECT_EQ(inv->_items.heap(), starting.get());
    EXPECT_EQ(inv->items->length(), 0);
    EXPECT_EQ(runtime::toString(runtime::getProperty(Value(inv), "dropItemsWithinAngle")), "360");
}

}  // namespace
