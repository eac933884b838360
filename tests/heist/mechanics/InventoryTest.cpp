// Inventory and equipment: starting items, equipping and its undo, the equip events, the loot
// total, the death drop, dropping and placing, deploying, packing and disguises.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "HeistFixture.h"
#include "engine/core/GarbageComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/physics/kit/Kit.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/mechanics/HeistSupport.h"
#include "runtime/Trace.h"

namespace heist_test {
namespace {

using tarnwick::engine::core::GarbageComponent;

// A definition of one component class with its parameters (classes as values).
Value definition(std::initializer_list<std::pair<const runtime::Class*, Value>> components) {
    // Builds the record a definition is read from: a "components" array with one entry per
    // component, the class under "c" and its parameters under "d". The order of the list is kept.
    std::vector<Value> entries;
    for (const auto& [cls, params] : components)
        entries.emplace_back(record({{"c", Value(runtime::ClassValue::of(*cls))}, {"d", params}}));
    return Value(record({{"components", Value(runtime::newArray(std::move(entries)))}}));
}
Value itemDefinition(Fields fields) { return definition({{&hc::ItemComponent::staticClass(), Value(record(fields))}}); }
// Makes a script array of strings, the form in which item lists and character maps are passed.
Value names(std::initializer_list<const char*> list) {
    std::vector<Value> out;
    for (const char* n : list) out.emplace_back(n);
    return Value(runtime::newArray(std::move(out)));
}

// Tests what happens to items between inventory, hand and world. Carriers mostly get their items
// by definition name or through addItem, and are then driven either by calls to the inventory
// system or by plan steps; both ways must leave the same traces on the slots, the skeleton and the
// look entity. The definitions "gun" and "cash" are shared by several tests.
class Inventories : public HeistFixture {
protected:
    void SetUp() override {
        HeistFixture::SetUp();
        // The look is a separate entity shown while the gun is held. The gun itself stays an item
        // in the inventory.
        define("gunLook", definition({{&TransformComponent::staticClass(), Value(record({}))}}));
        define("gun", itemDefinition({{"type", Value("weapon")}, {"name", Value("gun")}, {"equippable", Value(true)},
                                      {"equipByDefault", Value(true)}, {"equipSlot", Value("rightHand")},
                                      {"equippedDefinition", Value("gunLook")}, {"animationPrefix", Value("pistol")},
                                      {"equipCharacterMaps", names({"armed", "gloves"})}, {"lootable", Value(true)}}));
        // The amount of 250 is the number the loot total is checked against.
        define("cash", itemDefinition({{"type", Value("loot")}, {"name", Value("cash")}, {"amount", Value(250)},
                                       {"lootable", Value(true)}, {"stackable", Value(true)}}));
    }
    static hc::ItemComponent& it(Entity* e) { return *e->get<hc::ItemComponent>(); }
    // Positions count from 0 over the items actually built, so a name without a definition leaves
    // no gap.
    Entity* carried(const Ref<Entity>& e, int i) { return inv(e).items->get(i).as<Entity>(); }
    // item() gives its entities no transform, so a test that wants to turn an item before it is
    // dropped has to go through here.
    static TransformComponent& ensureTransformOf(const Ref<Entity>& e) { return hs::ensureTransform(*e); }
};

TEST_F(Inventories, StartingItemsAreBuiltEquippedAndCountedOnce) {
    runtime::trace::Capture trace;
    // Of the three names the middle one is unknown. It is reported and passed over, which puts the
    // gun at 0 and the cash at 1.
    auto crew = carrier({1, 2}, {{"items", names({"gun", "nothingOfThatName", "cash"})}});
    ASSERT_EQ(inv(crew).items->length(), 2);
    Entity* gun = carried(crew, 0);
    EXPECT_TRUE(inv(crew).hasItemEquipped(gun));
    Entity* look = it(gun).equippedEntity.get();
    ASSERT_TRUE(look);
    EXPECT_EQ(look->parent(), crew.get());
    EXPECT_TRUE(look->alive);
    EXPECT_TRUE(trace.contains("items \"nothingOfThatName\" names no entity definition")) << trace.text();
    EXPECT_EQ(inventories->totalLoot, 250);
    // The same cash in a second inventory and back in the world counts no more.
    auto other = carrier({0, 0});
    // The cash is now listed by two inventories and then added to the world too. The total stays
    // at 250, so it counts each item once rather than each arrival.
    inv(other).addItem(carried(crew, 1));
    engine->addEntity(carried(crew, 1));
    EXPECT_EQ(inventories->totalLoot, 250);
}

TEST_F(Inventories, UnequippingUndoesEveryVisiblePartAndReequippingKeepsTheLook) {
    auto crew = carrier({0, 0}, {{"items", names({"gun"})}});
    auto& spriter = skeleton(crew);
    frame();
    Entity* gun = carried(crew, 0);
    // The gun was equipped when the carrier joined, before there was a skeleton. Taking it off and
    // putting it on again gives the skeleton its prefix and maps.
    inventories->unequip(gun, &inv(crew), crew.get());
    inventories->equip(gun, &inv(crew), crew.get());
    EXPECT_EQ(spriter.animationPrefix, "pistol");
    EXPECT_EQ(spriter.addedCharMaps, (std::vector<std::string>{"armed", "gloves"}));
    // The remove step lets the default item take the slot again: the gun is one.
    planStep(crew, "removeEquippedInventoryItem", Value(record({{"name", Value("gun")}})));
    runHead(crew);
    EXPECT_TRUE(inv(crew).hasItemEquipped(gun));
    // Called directly, without the step's return to the default item, so the slot stays empty this
    // time.
    inventories->unequip(gun, &inv(crew), crew.get());
    Entity* look = it(gun).equippedEntity.get();
    EXPECT_FALSE(inv(crew).hasItemEquipped(gun));
    EXPECT_TRUE(spriter.animationPrefix.empty());
    EXPECT_TRUE(spriter.addedCharMaps.empty());
    // The look is only marked for removal and detached from its parent. No frame has passed yet,
    // which is what allows the next step to rescue it.
    EXPECT_TRUE(look->has<GarbageComponent>());
    EXPECT_EQ(look->parent(), nullptr);
    // Equipped again in the same frame: the pending removal is cancelled, the same look comes back.
    planStep(crew, "equipInventoryItem", Value(record({{"type", Value("weapon")}})));
    runHead(crew);
    // The frame gives the garbage collector its chance, so the checks below show that the mark was
    // really withdrawn.
    frame();
    EXPECT_EQ(it(gun).equippedEntity.get(), look);
    EXPECT_TRUE(look->alive);
    EXPECT_FALSE(look->has<GarbageComponent>());
    // Removing all clears the slots only.
    planStep(crew, "removeAllEquippedInventoryItems");
    runHead(crew);
    EXPECT_FALSE(inv(crew).hasItemEquipped(gun));
    // The prefix and the look stay behind, in contrast to unequip, which undoes both.
    EXPECT_EQ(spriter.animationPrefix, "pistol");
    EXPECT_TRUE(look->alive);
}

// Changes are gathered and reported with the next update, one event for each item that changed.
// Both items name no slot, so they compete for the same one.
TEST_F(Inventories, EquipChangesAreReportedOncePerUpdate) {
    auto crew = carrier({0, 0});
    auto a = item({{"type", Value("weapon")}, {"equippable", Value(true)}});
    auto b = item({{"type", Value("melee")}, {"equippable", Value(true)}});
    inv(crew).addItem(a.get()), inv(crew).addItem(b.get());
    frame();
    // Clears what the earlier frame may have queued, so that only the two equips below are seen.
    ai->triggerQueue.clear();
    inventories->equip(a.get(), &inv(crew), crew.get());
    inventories->equip(b.get(), &inv(crew), crew.get());  // the same slot: a goes
    frame();
    std::vector<std::string> seen;
    for (const auto& ev : ai->triggerQueue)
        seen.push_back(ev.name + (ev.payload.as<Entity>() == a.get() ? " a" : ev.payload.as<Entity>() == b.get() ? " b" : " ?"));
    // The first item was equipped and replaced within one frame, and only its end state is
    // reported: unequipped, with no mention of having been equipped.
    EXPECT_EQ(seen, (std::vector<std::string>{"otherUnequipped a", "otherEquipped b"}));
    const auto& passes = ai->triggerCallbacks.find("otherEquipped")->second;
    // The condition compares the type asked for with that of the item in the event. A wrong type
    // fails, and so does an event without an item.
    EXPECT_TRUE(passes(Value(record({{"type", Value("melee")}})), nullptr, crew.get(), Value(b)));
    EXPECT_FALSE(passes(Value(record({{"type", Value("weapon")}})), nullptr, crew.get(), Value(b)));
    EXPECT_FALSE(passes(Value(record({{"type", Value("melee")}})), nullptr, crew.get(), Value()));
}

TEST_F(Inventories, AMustBeEquippedItemIsDroppedWhenUnequipped) {
    auto crew = carrier({3, 4});
    auto badge = item({{"type", Value("badge")}, {"equippable", Value(true)}, {"mustBeEquipped", Value(true)}});
    inv(crew).addItem(badge.get());
    inventories->equip(badge.get(), &inv(crew), crew.get());
    // For an item marked mustBeEquipped, leaving the slot also means leaving the inventory, so
    // unequipping it drops it into the world.
    inventories->unequip(badge.get(), &inv(crew), crew.get());
    EXPECT_FALSE(inv(crew).hasItem(badge.get()));
    EXPECT_TRUE(badge->alive);
    // No speed: exactly 1 unit straight ahead of the unturned carrier (polar angle π/2).
    EXPECT_NEAR(tf(badge).get_position().x, 3, 1e-9);
    EXPECT_NEAR(tf(badge).get_position().y, 5, 1e-9);
}

TEST_F(Inventories, DropsSpreadAndSpeedAsAsked) {
    struct Case {
        // An empty speed asks for a plain drop at a fixed distance of 1; a given speed makes the
        // distance vary.
        std::optional<double> angle, speed;
        bool absolute;
        double rotation;
        // Expected offset from the holder: exact when `exact`, else its length in [lo, hi].
        bool exact;
        Vec2 offset;
        double lo, hi;
    };
    const double pi = std::numbers::pi;
    // Unturned means facing along +y. A holder turned by π/2 faces +x, so the same relative angle
    // of 0 gives (0, 1) in the first case and (1, 0) in the second. In the third the angle is
    // absolute, so 90 degrees points along +y whatever the holder's rotation.
    const Case cases[] = {
        {0.0, std::nullopt, false, 0, true, {0, 1}, 0, 0},            // straight along the facing
        {0.0, std::nullopt, false, pi / 2, true, {1, 0}, 0, 0},       // a turned holder
        {90.0, std::nullopt, true, pi / 2, true, {0, 1}, 0, 0},       // the polar angle itself
        {360.0, 5.0, false, 0, false, {}, 2.5, 5},                     // any direction, 2.5 to 5
    };
    // The last case draws at random, so the seed is fixed; its check still allows the whole range
    // from half the speed to the full speed.
    runtime::setRandomSeed(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto crew = carrier({0, 0});
        tf(crew).set_localRotation(c.rotation);
        auto thing = item({{"type", Value("key")}});
        // The item gets a rotation that no holder here has, so the check further down shows that
        // it was replaced by the holder's.
        ensureTransformOf(thing).set_localRotation(0.25);
        inv(crew).addItem(thing.get());
        inventories->dropInventoryItem(thing.get(), &inv(crew), crew.get(), c.angle, c.speed, std::nullopt, c.absolute);
        const Vec2 at = tf(thing).get_position();
        if (c.exact) {
            EXPECT_NEAR(at.x, c.offset.x, 1e-9) << c.rotation;
            EXPECT_NEAR(at.y, c.offset.y, 1e-9) << c.rotation;
        } else {
            EXPECT_GE(std::hypot(at.x, at.y), c.lo);
            EXPECT_LE(std::hypot(at.x, at.y), c.hi);
        }
        EXPECT_NEAR(tf(thing).get_rotation(), c.rotation, 1e-9);  // turned like the holder first
        EXPECT_TRUE(thing->alive);
        EXPECT_FALSE(inv(crew).hasItem(thing.get()));
    }
}

// The gun, the cash and the vest leave the dead guard and only the loot worth nothing stays. The
// vest starts out as not lootable because it is being worn; death takes it off and makes it
// lootable.
TEST_F(Inventories, ADyingCarrierShedsWhatCanBeLooted) {
    define("emptyCash", itemDefinition({{"type", Value("loot")}, {"amount", Value(0)}, {"lootable", Value(true)}}));
    define("vest", definition({{&hc::ItemComponent::staticClass(), Value(record({{"type", Value("disguise")}, {"lootable", Value(false)}}))},
                               {&hc::DisguiseComponent::staticClass(), Value(record({{"inDisguise", Value(true)}}))}}));
    auto guard = carrier({0, 0}, {{"items", names({"gun", "emptyCash", "cash", "vest"})}}, "cops");
    // Fetched while all four items are still there, since the inventory shrinks with the drop.
    Entity* vest = carried(guard, 3);
    // Health is brought to zero before the removal, which makes this a death and not just a guard
    // leaving the world.
    guard->get<HealthComponent>()->currentHealth = 0;
    engine->removeEntity(guard.get());
    ASSERT_EQ(inv(guard).items->length(), 1);
    EXPECT_EQ(it(carried(guard, 0)).amount, 0);
    EXPECT_TRUE(it(vest).lootable);
    EXPECT_FALSE(vest->get<hc::DisguiseComponent>()->inDisguise);
    EXPECT_TRUE(vest->alive);
}

TEST_F(Inventories, ADeployThatBuildsNothingKeepsTheItem) {
    runtime::trace::Capture trace;
    auto crew = carrier({0, 0});
    // The first item names a definition that does not exist and the second one that does. Only the
    // deploy that built something may use up its item.
    auto mine = item({{"name", Value("mine")}, {"deployableEntityDefinition", Value("noSuchThing")}});
    auto charge = item({{"name", Value("charge")}, {"deployableEntityDefinition", Value("gunLook")}});
    inv(crew).addItem(mine.get()), inv(crew).addItem(charge.get());
    for (const char* name : {"mine", "charge"}) {
        planStep(crew, "deployInventoryItem", Value(record({{"name", Value(name)}})));
        runHead(crew);
    }
    EXPECT_TRUE(inv(crew).hasItem(mine.get()));
    EXPECT_TRUE(trace.contains("item ? of ?: deployableEntityDefinition \"noSuchThing\" names no entity definition")) << trace.text();
    EXPECT_FALSE(inv(crew).hasItem(charge.get()));
}

TEST_F(Inventories, PackingWaitsForItsActionAndLeavesThePackedFormAhead) {
    define("bag", itemDefinition({{"type", Value("loot")}, {"name", Value("bag")}}));
    auto crew = carrier({1, 1});
    // The carrier offers an action called "pack", so the packing can be timed by it and has to
    // wait.
    crew->add(Component::create<hc::SpecialActionComponent>(record({{"actions", Value(record({{"pack", Value(record({}))}}))}})));
    auto gold = placed({1, 3});
    gold->add(Component::create<hc::PackableComponent>(record({{"duration", Value(0.1)}, {"replaceWith", Value("bag")}})));
    gold->add(Component::create<hc::ItemComponent>(record({{"amount", Value(900)}})));
    gold->add(Component::create<hc::ObjectiveComponent>());
    engine->addEntity(gold.get());
    planStep(crew, "pack", Value(record({{"target", Value(gold)}})));
    // The first call does not pack anything. It puts the special action in front of the packing
    // node, and the packing follows once that action is done.
    EXPECT_FALSE(runHead(crew));
    EXPECT_EQ(steps(crew), (std::vector<std::string>{"SpecialActionAINode", "PackItemAINode"}));
    runPlan(crew);
    EXPECT_FALSE(gold->alive);
    Entity* bag = nullptr;
    // The packed form is a new entity that no variable here refers to, so it is looked up by its
    // item name.
    for (Entity* e = engine->entities().head; e; e = e->next)
        if (auto* i = e->get<hc::ItemComponent>(); i && i->name == "bag") bag = e;
    ASSERT_TRUE(bag);
    // The definition of the bag sets no amount and has no objective component, so the 900 and the
    // completed objective must have come from the gold.
    EXPECT_EQ(it(bag).amount, 900);
    EXPECT_TRUE(bag->get<hc::ObjectiveComponent>()->wasCompleted);
    EXPECT_NEAR(bag->get<TransformComponent>()->get_position().x, 1, 1e-9);
    // Half a unit ahead of the packer at (1, 1), not where the gold lay at (1, 3).
    EXPECT_NEAR(bag->get<TransformComponent>()->get_position().y, 1.5, 1e-9);
}

TEST_F(Inventories, AStepThePerformerCannotTimeGoesOnAtOnce) {
    runtime::trace::Capture trace;
    define("bag", itemDefinition({{"name", Value("bag")}}));
    auto crew = carrier({0, 0});
    crew->name = "crew";
    // The only action offered is "call", so "pack" cannot be performed. The step then finishes in
    // its first call despite the duration of 2 seconds, and the gold is packed all the same.
    crew->add(Component::create<hc::SpecialActionComponent>(record({{"actions", Value(record({{"call", Value(record({}))}}))}})));
    auto gold = placed({0, 0});
    gold->add(Component::create<hc::PackableComponent>(record({{"duration", Value(2.0)}, {"replaceWith", Value("bag")}})));
    engine->addEntity(gold.get());
    planStep(crew, "pack", Value(record({{"target", Value(gold)}})));
    EXPECT_TRUE(runHead(crew));
    EXPECT_FALSE(gold->alive);
    EXPECT_TRUE(trace.contains("crew cannot perform the special action \"pack\"")) << trace.text();
}

TEST_F(Inventories, ADisguiseGoesOnAndComesOff) {
    auto crew = carrier({0, 0});
    auto& spriter = skeleton(crew);
    frame();
    // A map that was there before the disguise, to show that taking the disguise off removes
    // nothing but its own maps.
    spriter.applyCharacterMap("hat", false);
    auto suit = item({{"type", Value("disguise")}, {"lootable", Value(true)}});
    suit->add(Component::create<hc::DisguiseComponent>(record({{"disguiseCharMaps", names({"cop", "copHat"})}})));
    inv(crew).addItem(suit.get());
    // The same parameters serve both steps: the first puts the disguise on and the second, finding
    // it worn, takes it off.
    const Value params = Value(record({{"targetDisguise", Value(suit)}, {"disguiser", Value(crew)}}));
    planStep(crew, "disguise", params);
    EXPECT_TRUE(runHead(crew));
    // Each map goes to the front of the list, so "cop" followed by "copHat" ends up in reverse
    // order ahead of "hat".
    EXPECT_EQ(spriter.addedCharMaps, (std::vector<std::string>{"copHat", "cop", "hat"}));
    EXPECT_TRUE(suit->get<hc::DisguiseComponent>()->inDisguise);
    EXPECT_FALSE(it(suit.get()).lootable);
    planStep(crew, "disguise", params);
    runHead(crew);
    EXPECT_EQ(spriter.addedCharMaps, (std::vector<std::string>{"hat"}));
    EXPECT_TRUE(it(suit.get()).lootable);
}

// With the physics of a level, for the self-equipped item's weld.
class PhysicalInventories : public Inventories {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which keeps layers that are already set.
        game.layers = test_support::physicsLayers({{0, "world"}});
        Inventories::SetUp();
    }
    std::vector<ecs::core::System*> systems() override {
        auto list = Inventories::systems();
        return list;
    }
    // Makes an entity with a small round collider but does not add it to the engine, so that the
    // test can attach the other components first.
    Ref<Entity> body(Vec2 at, bool dynamic = true) {
        auto e = placed(at);
        e->add(Component::create<tarnwick::engine::physics::RigidBodyComponent>(record({{"isDynamic", Value(dynamic)}})));
        e->add(Component::create<tarnwick::engine::physics::ColliderComponent>(record({{"radius", Value(0.1)}})));
        return e;
    }
};

// A self-equipped item has no separate look: it is its own equipped entity and is held to the
// carrier by a joint. While it is held its lootable component is taken away, and that comes back
// after it is released.
TEST_F(PhysicalInventories, ASelfEquippedItemIsWeldedAndCannotBeLootedWhileHeld) {
    auto crew = body({0, 0});
    crew->add(Component::create<AIComponent>());
    crew->add(Component::create<hc::InventoryComponent>());
    engine->addEntity(crew.get());
    auto torch = body({2, 0});
    torch->add(Component::create<hc::ItemComponent>(record({{"type", Value("tool")}, {"equippable", Value(true)},
                                                             {"selfEquip", Value(true)}})));
    torch->add(Component::create<hc::LootableComponent>(record({{"pickable", Value(true)}})));
    engine->addEntity(torch.get());
    ASSERT_TRUE(looting->addItem(&inv(crew), torch.get()));
    EXPECT_EQ(it(torch.get()).equippedEntity.get(), torch.get());
    inventories->equip(torch.get(), &inv(crew), crew.get());
    auto* joint = it(torch.get()).selfEquipJoint.as<tarnwick::engine::physics::kit::WeldJoint>();
    ASSERT_TRUE(joint);
    EXPECT_EQ(joint->space(), physics->worldSpace.get());
    // The anchor lies a quarter of a unit from the carrier's centre. The physics space is scaled
    // by 128, so that makes -32.
    EXPECT_EQ(joint->anchor1(), (Vec2{0, -0.25 * 128}));
    EXPECT_FALSE(torch->has<hc::LootableComponent>());
    // The torch started 2 units away, so after thirty frames the joint must have drawn it in to
    // less than half a unit.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_LT(Vec2::distance(tf(torch).get_position(), tf(crew).get_position()), 0.5);
    inventories->unequip(torch.get(), &inv(crew), crew.get());
    EXPECT_TRUE(it(torch.get()).selfEquipJoint.isNull()) << "the joint is gone, out of the space first";
    frame();  // a joint left in the space would be stepped after it was freed
    EXPECT_TRUE(torch->has<hc::LootableComponent>());
    EXPECT_TRUE(torch->alive);
}

}  // namespace
}  // namespace heist_test
