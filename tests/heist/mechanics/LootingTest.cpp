// Looting and picking up: the spliced plan, the move of the contents with its money text, two
// looters, a refusing inventory, inventory records, health givers, the pickup step and the
// touch pickup.
#include <gtest/gtest.h>

#include "HeistFixture.h"
#include "engine/core/GarbageComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "runtime/Trace.h"

namespace heist_test {
namespace {

using tarnwick::engine::core::GarbageComponent;

// The floating text's component as the money notification knows it: by its class's name.
class PixelTextComponent : public Component {
    QUENDREL_CLASS(PixelTextComponent)
public:
    std::string text;
};

// The shape is that of an entity definition: a "components" array whose entries hold the class
// under "c" and the field values under "d". The text starts empty, so whatever a test reads there
// later was written by the code under test.
Value definitionOfText() {
    auto entry = record({{"c", Value(runtime::ClassValue::of(PixelTextComponent::staticClass()))},
                         {"d", Value(record({{"text", Value("")}}))}});
    return Value(record({{"components", Value(runtime::newArray({Value(entry)}))}}));
}

// Each helper builds one kind of participant: the looter, the container with its contents, the
// cash, and the item lying in the world. The tests then put a step on the looter's plan and call
// it forward with runHead, or with runPlan to the end.
class Looting : public HeistFixture {
protected:
    void SetUp() override {
        HeistFixture::SetUp();
        // These two names are what the first test's safe gives as replaceWith and spawnWhenLooted.
        // Empty component lists are enough, as that test checks the spawn steps in the plan and
        // stops before running them.
        define("brokenSafe", Value(record({{"components", Value(runtime::newArray())}})));
        define("coins", Value(record({{"components", Value(runtime::newArray())}})));
    }
    // The "steal" entry is an empty record, so it brings no duration of its own and the looting
    // time of the target decides. A carrier without this entry takes the path of
    // ALootWithoutTheStealActionGoesOnWithATrace.
    Ref<Entity> looter(Vec2 at, Fields inventory = {}) {
        auto e = carrier(at, inventory);
        e->add(Component::create<hc::SpecialActionComponent>(record({{"actions", Value(record({{"steal", Value(record({}))}}))}})));
        return e;
    }
    // The inventory is filled and attached before the entity goes to the engine. Loot sits inside
    // the container's inventory here, whereas worldItem makes an entity that is itself the loot.
    Ref<Entity> container(Vec2 at, Fields lootable, std::vector<Ref<Entity>> contents) {
        auto e = placed(at);
        e->name = "safe";
        e->add(Component::create<hc::LootableComponent>(record(lootable)));
        auto inventory = Component::create<hc::InventoryComponent>();
        for (const auto& c : contents) inventory->addItem(c.get());
        e->add(inventory);
        engine->addEntity(e.get());
        return e;
    }
    // No inventoryEntityDefinition is given, so this very entity ends up in the receiver's
    // inventory and a test can look for it by pointer.
    static Ref<Entity> cash(int amount) {
        return item({{"type", Value("loot")}, {"amount", Value(amount)}, {"lootable", Value(true)}});
    }
    // Item and lootable sit on the same entity, which is what the "pickup" step and the touch
    // pickup take as their target.
    Ref<Entity> worldItem(Vec2 at, Fields itemFields, Fields lootable) {
        auto e = placed(at);
        e->add(Component::create<hc::ItemComponent>(record(itemFields)));
        e->add(Component::create<hc::LootableComponent>(record(lootable)));
        engine->addEntity(e.get());
        return e;
    }
};

TEST_F(Looting, ALootSplicesStealMoveReplaceAndSpawnAndMovesTheMoney) {
    auto crew = looter({0, 0});
    crew->add(Component::create<vesker::control::UserCommandComponent>());
    auto notice = definitionOfText();
    crew->get<vesker::control::UserCommandComponent>()->textNotificationDefinition = notice;
    // The key is marked as not lootable. It must not keep the safe from counting as emptied: after
    // the move the safe has no inventory component left, although the key was in it.
    auto key = item({{"type", Value("key")}, {"lootable", Value(false)}});
    auto money = cash(250);
    auto safe = container({0, 0.5}, {{"lootingTime", Value(3.0)}, {"replaceWith", Value("brokenSafe")},
                                     {"spawnWhenLooted", Value("coins")}},
                          {money, key});
    auto objective = Component::create<hc::ObjectiveComponent>();
    safe->add(objective.get());
    planStep(crew, "loot", Value(record({{"target", Value(safe)}})));
    // A step already waiting behind the loot shows where the splice lands: the new steps must come
    // before it, and it must stay last.
    plan(crew).push(runtime::make<ai::CheckStateAINode>());
    // The first call moves nothing. It returns false and turns the single loot step into the
    // steal, the loot node, the move and one spawn step each for replaceWith and spawnWhenLooted.
    EXPECT_FALSE(runHead(crew));
    EXPECT_EQ(steps(crew), (std::vector<std::string>{"SpecialActionAINode", "LootAINode", "MoveStuffAINode",
                                                     "SpawnEntityDefinitionAINode", "SpawnEntityDefinitionAINode",
                                                     "CheckStateAINode"}));
    // The 3.0 is the safe's lootingTime, handed to the steal step as its duration.
    EXPECT_DOUBLE_EQ(static_cast<hs::SpecialActionAINode*>(plan(crew).first())->duration, 3.0);
    while (plan(crew).first()->getClass() != &hs::MoveStuffAINode::staticClass()) runHead(crew);
    // Drops what the steal raised on the way here, so that the events compared below come from the
    // one call that moves the contents.
    ai->triggerQueue.clear();
    runHead(crew);
    EXPECT_TRUE(inv(crew).hasItem(money.get()));
    EXPECT_FALSE(safe->has<hc::InventoryComponent>());
    EXPECT_TRUE(safe->get<hc::LootableComponent>()->looted);
    EXPECT_TRUE(objective->wasCompleted) << "the emptied container's objective";
    EXPECT_EQ(events({crew, safe}, {"crew", "safe"}), (std::vector<std::string>{"loot all crew"}));
    EXPECT_EQ(ai->triggerQueue.size(), 0u);
    // The amount is written into the definition record itself, so it is read back along the same
    // path: first component, its "d" data, then "text". The 250 of the cash becomes "$250".
    const Value d = runtime::content::get(runtime::content::at(runtime::content::get(notice, "components"), 0), "d");
    EXPECT_EQ(runtime::content::text(runtime::content::get(d, "text")), "$250");
}

TEST_F(Looting, TheSecondLooterFindsNothingAndTakesItsStepsOut) {
    auto first = looter({0, 0});
    auto second = looter({0, 0});
    auto safe = container({0, 0}, {{"lootingTime", Value(0.0)}, {"replaceWithNothing", Value(false)}}, {cash(10)});
    // Both looters expand their plans while the safe is still full, so both hold the full set of
    // steps before either has taken anything. With replaceWithNothing among the fields, the last
    // step is a removal and not a spawn.
    for (const auto& who : {first, second}) {
        SCOPED_TRACE(who == first ? "first" : "second");
        planStep(who, "loot", Value(record({{"target", Value(safe)}})));
        runHead(who);
        EXPECT_EQ(steps(who), (std::vector<std::string>{"SpecialActionAINode", "LootAINode", "MoveStuffAINode",
                                                        "RemoveEntityAINode"}));
    }
    runPlan(first);
    // The first looter's run leaves the second's plan alone. The second learns that the safe is
    // empty when its own loot node runs.
    ASSERT_EQ(steps(second).front(), "SpecialActionAINode");
    runHead(second), runHead(second);  // the steal starts and ends
    // Returning true ends the loot node, and it also takes out the move and removal steps it had
    // brought in. Otherwise they would still run for a safe that has nothing to give.
    EXPECT_TRUE(runHead(second));      // the loot node finds the safe emptied
    EXPECT_TRUE(plan(second).empty());
    EXPECT_EQ(inv(second).items->length(), 0);
}

TEST_F(Looting, WhatTheReceiverRefusesStaysWithTheSource) {
    // One slot, filled by the tool on the next line. The gold has another type, so it cannot stack
    // and needs a slot that is not there.
    auto crew = looter({0, 0}, {{"maxSize", Value(1)}});
    inv(crew).addItem(item({{"type", Value("tool")}}).get());
    auto gold = item({{"type", Value("gold")}, {"lootable", Value(true)}});
    auto safe = container({0, 0}, {{"lootingTime", Value(0.0)}}, {gold});
    auto objective = Component::create<hc::ObjectiveComponent>();
    safe->add(objective.get());
    // The move step is planned by itself with explicit "from" and "to", so no steal or loot node
    // runs before it.
    planStep(crew, "moveStuff", Value(record({{"from", Value(safe)}, {"to", Value(crew)}})));
    runHead(crew);
    // A complete move removes this component, as the first test shows. It has to stay here, and
    // the check is an ASSERT because the next line reads the inventory.
    ASSERT_TRUE(safe->has<hc::InventoryComponent>());
    EXPECT_TRUE(inv(safe).hasItem(gold.get()));
    EXPECT_FALSE(safe->get<hc::LootableComponent>()->looted);
    EXPECT_FALSE(objective->wasCompleted) << "the container still holds loot";
}

TEST_F(Looting, ALootWithoutTheStealActionGoesOnWithATrace) {
    // The capture has to exist before the plan runs, since the message is raised on the way.
    runtime::trace::Capture trace;
    auto crew = carrier({0, 0});
    crew->name = "crew";
    // The component is there but its table knows just "call". The case tested is therefore a
    // missing action, not a missing component.
    crew->add(Component::create<hc::SpecialActionComponent>(record({{"actions", Value(record({{"call", Value(record({}))}}))}})));
    auto safe = container({0, 0}, {{"lootingTime", Value(2.0)}}, {cash(5)});
    planStep(crew, "loot", Value(record({{"target", Value(safe)}})));
    runPlan(crew);
    EXPECT_EQ(inv(crew).getTotalAmountOfType("loot"), 5);
    EXPECT_TRUE(trace.contains("crew cannot perform the special action \"steal\"")) << trace.text();
}

TEST_F(Looting, AddItemStacksOrTakesTheInventoryRecord) {
    define("keyRecord", Value(record({{"components", Value(runtime::newArray())}})));
    define("noteRecord", Value(record({{"components", Value(runtime::newArray({Value(record(
                                        {{"c", Value(runtime::ClassValue::of(hc::ItemComponent::staticClass()))}, {"d", Value(record({{"name", Value("note")}}))}}))}))}})));
    auto crew = looter({0, 0});
    // Same type and both stackable, so the second joins the first: 2 + 3 = 5 in one entry.
    // Stacking comes before the inventory record, which is why the second's "keyRecord" adds no
    // entity.
    auto first = item({{"type", Value("loot")}, {"amount", Value(2)}, {"stackable", Value(true)}});
    auto second = item({{"type", Value("loot")}, {"amount", Value(3)}, {"stackable", Value(true)},
                        {"inventoryEntityDefinition", Value("keyRecord")}});
    EXPECT_TRUE(looting->addItem(&inv(crew), first.get()));
    EXPECT_TRUE(looting->addItem(&inv(crew), second.get()));
    EXPECT_EQ(inv(crew).items->length(), 1);
    EXPECT_EQ(first->get<hc::ItemComponent>()->amount, 5);
    // A record without an item takes the world entity's; one with an item gets its amount.
    auto key = item({{"type", Value("key")}, {"inventoryEntityDefinition", Value("keyRecord")}});
    auto note = item({{"type", Value("note")}, {"amount", Value(4)}, {"inventoryEntityDefinition", Value("noteRecord")}});
    EXPECT_TRUE(looting->addItem(&inv(crew), key.get()));
    EXPECT_TRUE(looting->addItem(&inv(crew), note.get()));
    // "keyRecord" has no components, so the item component itself went over to the record's entity
    // and the world entity is left without one.
    EXPECT_FALSE(key->has<hc::ItemComponent>());
    // The name "note" stands in the record's data and not on the world item, so this lookup finds
    // the entity made from "noteRecord". That one keeps its own item component and receives the
    // amount of 4.
    Entity* noteRecord = inv(crew).getItemWithName("note");
    ASSERT_TRUE(noteRecord && noteRecord != note.get());
    EXPECT_EQ(noteRecord->get<hc::ItemComponent>()->amount, 4);
    EXPECT_TRUE(noteRecord->get<hc::ItemComponent>()->_lootCounted);
}

TEST_F(Looting, APickupHealsTakesAndRemovesTheItem) {
    auto crew = looter({0, 0});
    crew->get<HealthComponent>()->set_currentHealth(60);
    // With a looting time of zero two calls are enough: the first returns false, the second takes
    // the item.
    auto kit = worldItem({0, 0}, {{"type", Value("health")}}, {{"pickable", Value(true)}, {"lootingTime", Value(0.0)}});
    kit->add(Component::create<HealthGiverComponent>(record({{"amount", Value(25.0)}})));
    kit->add(Component::create<hc::ObjectiveComponent>());
    planStep(crew, "pickup", Value(record({{"target", Value(kit)}})));
    EXPECT_FALSE(runHead(crew));
    EXPECT_TRUE(runHead(crew));
    // 60 + 25 = 85, below the limit of 100 that the touch pickup test reaches.
    EXPECT_EQ(crew->get<HealthComponent>()->currentHealth, 85);
    EXPECT_TRUE(inv(crew).hasItem(kit.get()));
    // The step marks the entity for removal while the inventory goes on holding it. It leaves the
    // world in a later frame.
    EXPECT_TRUE(kit->has<GarbageComponent>());
    EXPECT_TRUE(kit->get<hc::ObjectiveComponent>()->wasCompleted);
}

TEST_F(Looting, AFullInventoryRefusesThePickup) {
    auto crew = looter({0, 0}, {{"maxSize", Value(1)}});
    inv(crew).addItem(item({{"type", Value("tool")}}).get());
    // mustBeEquipped adds the equip step behind the pickup. That gives the refusal something to
    // clean up, as an item that was not taken cannot be equipped.
    auto thing = worldItem({0, 0}, {{"type", Value("gem")}, {"mustBeEquipped", Value(true)}, {"name", Value("gem")}},
                           {{"pickable", Value(true)}, {"lootingTime", Value(1.0)}});
    planStep(crew, "pickup", Value(record({{"target", Value(thing)}})));
    runHead(crew);
    EXPECT_EQ(steps(crew), (std::vector<std::string>{"SpecialActionAINode", "PickupAINode", "EquipInventoryItemAINode"}));
    ai->triggerQueue.clear();
    while (plan(crew).first()->getClass() != &hs::PickupAINode::staticClass()) runHead(crew);
    // Cleared once more after the steal has run, so that the pickup call's events stand alone.
    ai->triggerQueue.clear();
    // A refusal also returns true. The step is finished, the equip step goes with it, and the item
    // stays in the world without a garbage mark.
    EXPECT_TRUE(runHead(crew));
    EXPECT_TRUE(plan(crew).empty());
    EXPECT_EQ(events({crew}, {"crew"}), (std::vector<std::string>{"inventoryFull crew -"}));
    EXPECT_FALSE(thing->has<GarbageComponent>());
}

TEST_F(Looting, TheTouchPickupTakesWhatTheColliderTouches) {
    auto crew = looter({0, 0});
    crew->get<HealthComponent>()->set_currentHealth(90);
    auto collider = Component::create<tarnwick::engine::physics::ColliderComponent>();
    crew->add(collider);
    inv(crew).autoPickupTouchedItems = true;
    // 90 + 25 would be 115, but health stops at 100.
    auto kit = worldItem({0, 0}, {{"type", Value("health")}}, {{"pickable", Value(true)}});
    kit->add(Component::create<HealthGiverComponent>(record({{"amount", Value(25.0)}})));
    // The rock has neither item nor lootable component and comes first in the list, so it must be
    // passed over without ending the search before the kit.
    auto rock = placed({0, 0});
    engine->addEntity(rock.get());
    // The contacts are set by hand, so no physics contact has to come about. One frame then lets
    // the touch pickup read them.
    collider->collidingWithEntities = {rock.get(), kit.get()};
    frame();
    EXPECT_EQ(crew->get<HealthComponent>()->currentHealth, 100);
    EXPECT_TRUE(inv(crew).hasItem(kit.get()));
    EXPECT_FALSE(kit->alive);
    collider->collidingWithEntities.clear();
}

// An item a level made from its pool (a knocked-out guard's pistol, a body) and then picked
// up is held by its carrier: its pool does not hand it out again while it is carried, by the
// pickup step or by touch, so the next one made of that definition is another entity.
TEST_F(Looting, APickedUpItemIsNotHandedOutAgainByItsPool) {
    auto params = [](Fields fields) { return Value(record(fields)); };
    define("pooledGem", Value(record({{"components", Value(runtime::newArray(
            {Value(record({{"c", Value(runtime::ClassValue::of(TransformComponent::staticClass()))}})),
             Value(record({{"c", Value(runtime::ClassValue::of(hc::ItemComponent::staticClass()))},
                           {"d", params({{"type", Value("gem")}, {"name", Value("gem")}})}})),
             Value(record({{"c", Value(runtime::ClassValue::of(hc::LootableComponent::staticClass()))},
                           {"d", params({{"pickable", Value(true)}, {"lootingTime", Value(0.0)}})}}))}))}})));
    // The same definition value serves every creation below, so a gem returned to the pool could
    // come back as the next one.
    const Value definition = game.definitions->get("pooledGem");
    for (const bool byTouch : {false, true}) {
        SCOPED_TRACE(byTouch ? "by touch" : "by the pickup step");
        auto crew = looter({0, 0});
        auto collider = Component::create<tarnwick::engine::physics::ColliderComponent>();
        crew->add(collider);
        Ref<Entity> gem = Entity::create(definition, nullptr, true);
        engine->addEntity(gem.get());
        if (byTouch) {
            inv(crew).autoPickupTouchedItems = true;
            collider->collidingWithEntities = {gem.get()};
            frame();
            // Cleared before the next frame, so the gem is not seen as touched a second time.
            collider->collidingWithEntities.clear();
        } else {
            planStep(crew, "pickup", Value(record({{"target", Value(gem)}})));
            runHead(crew);
            runHead(crew);
        }
        frame();  // the picked-up item leaves the world
        ASSERT_TRUE(inv(crew).hasItem(gem.get()));
        EXPECT_FALSE(gem->alive);
        // Created with the same arguments as the gem, so comparing the two pointers tells whether
        // the pool reused the carried entity.
        const Ref<Entity> next = Entity::create(definition, nullptr, true);
        EXPECT_NE(next.get(), gem.get()) << "the carried item handed out as a new one";
        EXPECT_TRUE(inv(crew).hasItem(gem.get()));
    }
}

}  // namespace
}  // namespace heist_test

// The definition stands outside the namespaces and so spells out heist_test::. The class lives in
// an unnamed namespace, which is still reachable this way within the same source file.
QUENDREL_DEFINE_CLASS(heist_test::PixelTextComponent, "heist_test.PixelTextComponent", &tarnwick::engine::Component::staticClass(),
                      [](runtime::ClassBuilder<heist_test::PixelTextComponent>& b) {
                          QUENDREL_FIELDS(b, text);
                          b.constructor(tarnwick::engine::componentConstructor<heist_test::PixelTextComponent>());
                      })
