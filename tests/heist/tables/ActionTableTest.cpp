// The action table: its records, the possibility tests (a passing case and one row per failing
// condition, in the order the tests check them), the step lists and the item actions.
#include <functional>

#include "ActionFixture.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/rules/HealthComponent.h"
#include "heist/tables/ItemActions.h"
#include "runtime/GeomValues.h"
#include "runtime/Reflect.h"

namespace tables_testing {
namespace {

using A = ActionDefinitions;
namespace tg = tarnwick::engine::game;
namespace vc = vesker::components;

// Checks the action table from its raw records up to the behaviour of the functions stored in
// them. The first test pins down the keys and order of the records; later ones build a situation
// in which an action is possible and then spoil one condition at a time, expecting a refusal. Step
// lists are compared as text, including the choice of hotspot and of the item to drop. The last
// test covers records generated for a single inventory item, whose answers follow the item's state
// at the time of asking. Several tests keep changing the same entities, so the order of their
// lines matters.
TEST_F(ActionTest, TheSixteenRecordsInDeclaredOrder) {
    struct Row {
        const char* name;
        int priority;
        const char* indicator;
        bool steps, test, stop, suitable;
    };
    // The row index is the action's enum value, so a row must stand where its action is declared.
    // The four flags tell which optional functions the record has a key for, not what they answer.
    const Row rows[] = {
        {"shoot", 0, "ui-action-shoot", true, true, true, false},
        {"attack", 1, "ui-action-melee", true, true, true, false},
        {"drill", 1, "ui-action-drill", true, true, true, false},
        {"steal", 2, "ui-action-steal", true, true, true, false},
        {"pack", 2, "ui-action-use", true, true, true, false},
        {"drop", 3, "ui-action-drop", true, true, false, false},
        {"pickUp", 4, "ui-action-pickup-nocenter", true, true, true, true},
        {"getIn", 4, "ui-action-enter", true, true, true, false},
        {"poop", 4, "ui-action-toilet", true, false, true, false},
        {"callCops", 4, "ui-action-call", true, false, true, false},
        {"useSwitch", 4, "ui-action-use", true, true, true, false},
        {"unlock", 5, "ui-action-unlock", true, true, true, false},
        {"lock", 5, "ui-action-lockdoor", true, true, true, false},
        {"pickLock", 6, "ui-action-lockpick", true, true, true, false},
        {"close", 4, "ui-action-closeDoor", true, true, true, false},
        {"move", 8, "ui-waypoint-mid", false, false, true, false},
    };
    // The lookup relies on SetUp having registered the classes; the reference is taken from the
    // result directly.
    const runtime::Class& cls = *runtime::findClass("vesker.ActionDefinitions");
    for (int a = 0; a < A::actionCount; ++a) {
        const Row& r = rows[a];
        SCOPED_TRACE(r.name);
        const Value d = A::get(static_cast<A::Action>(a));
        // Object identity is compared, not content: the script-visible static and the C++ accessor
        // must hand out the very same record.
        EXPECT_EQ(cls.statics()[a].read().asObject(), d.asObject()) << "the static in declared order";
        EXPECT_EQ(runtime::toString(runtime::getField(d, "name")), r.name);
        EXPECT_EQ(runtime::getField(d, "priority").asInt(), r.priority);
        EXPECT_EQ(runtime::toString(runtime::getField(d, "indicator")), r.indicator);
        // hasField tells a key present with null from a missing key, since reading alone is not
        // enough to show that the key was declared.
        EXPECT_TRUE(runtime::hasField(d, "targetName") && runtime::getField(d, "targetName").isNull());
        EXPECT_EQ(runtime::hasField(d, "generateSteps"), r.steps);
        EXPECT_EQ(runtime::hasField(d, "isPossibleForEntity"), r.test);
        EXPECT_EQ(runtime::hasField(d, "shouldStopAggression"), r.stop);
        EXPECT_EQ(runtime::hasField(d, "suitableForSingleInGroup"), r.suitable);
        // This also covers "drop", which has no such key: a missing function answers false as
        // well. The null executor shows that the answer needs no entity.
        EXPECT_FALSE(vesker::actions::shouldStopAggression(d, nullptr)) << "false in every table record";
    }
    const Value move = A::get(A::move);
    // The move record is driven by flags instead of a step function, so these keys are what sets
    // its behaviour.
    for (const char* flag : {"gotoWaypoint", "gotoCoordinates", "checkForUserCommandedCharacters",
                             "checkForStaticObstacles", "tryToKeepFormation"})
        EXPECT_TRUE(vesker::actions::flag(move, flag)) << flag;
    // A flag that the record does not set reads as false.
    EXPECT_FALSE(vesker::actions::flag(move, "singleUser"));
    EXPECT_EQ(runtime::toString(runtime::getField(A::get(A::pickLock), "itemsRequired")), "[lockpick]");
    std::vector<std::string> functions;
    // The statics after the action records are the helper functions, and their declared order is
    // checked too. Inserting a record without raising actionCount would push its name into this
    // list.
    for (std::size_t i = A::actionCount; i < cls.statics().size(); ++i) functions.push_back(cls.statics()[i].name);
    EXPECT_EQ(functions, (std::vector<std::string>{"getClothes", "generateDoNothingItemAction", "generateEquipItem",
                                                   "generateRemoveEquippedItem", "generateDisguiseItem", "generateDropItem",
                                                   "generateDeployItem", "closestHotspot", "doNotAllowForNonUserCommanded"}));
}

// A crew member armed for `type` with the skill "shooting", and a civilian target that can be
// hurt; each case breaks one condition.
TEST_F(ActionTest, TheWeaponActionsCheckTheirConditionsInOrder) {
    using Breaker = std::function<void(Entity* crew, Entity* target, Entity* weapon)>;
    struct Case {
        const char* what;
        Breaker breakIt;
        bool shoot, attack;  // the crew member has a "weapon" for shoot, a "melee" item for attack
    };
    // The first row is the control: without it, a setup that could never succeed would let the
    // refusing rows pass for the wrong reason.
    const Case cases[] = {
        {"every condition holds", [](Entity*, Entity*, Entity*) {}, true, true},
        {"the target is a commandable crew member",
         [this](Entity*, Entity* t, Entity*) {
             // The target needs both changes to count as one of the crew: the command component,
             // and a team name other than the "civilians" it starts with.
             add<vesker::control::UserCommandComponent>(t);
             t->get<tg::TeamComponent>()->name = "goons";
         },
         false, false},
        {"the target is undiscovered",
         [this](Entity*, Entity* t, Entity*) { add<tg::FogOfWarTargetComponent>(t)->seen = false; }, false,
         false},
        {"the executor has no inventory",
         [](Entity* c, Entity*, Entity*) { c->remove<InventoryComponent>(); }, false, false},
        {"the target cannot be hurt",
         [](Entity*, Entity* t, Entity*) { t->remove<vesker::rules::HealthComponent>(); }, false, false},
        {"nothing of the type is equipped",
         [](Entity* c, Entity*, Entity* w) {
             // The slot is read from the item itself, so the case does not depend on which slot a
             // type is assigned to.
             c->get<InventoryComponent>()->removeEquippedItem(w->get<vc::ItemComponent>()->equipSlot);
         },
         false, false},
        {"no skill \"shooting\"", [](Entity* c, Entity*, Entity*) { c->remove<vc::SkillComponent>(); }, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice, once as shoot with a "weapon" and once as attack with a "melee"
        // item, each with its own expected answer. They differ only in the last row, where the
        // missing skill stops shooting but not the melee attack.
        for (const auto& [action, type, expected] :
             {std::tuple{A::shoot, "weapon", c.shoot}, std::tuple{A::attack, "melee", c.attack}}) {
            SCOPED_TRACE(type);
            // The entities are made anew for each run, so what one breaker removes cannot affect
            // the next case.
            auto crew = at("crew");
            add<vc::SkillComponent>(crew.get(), {{"skills", skills({"shooting"})}});
            // The item is equipped at once, because carrying it is not enough: one of the cases
            // fails on just that.
            Entity* weapon = give(crew.get(), item({{"type", Value(type)}, {"equippable", Value(true)}}), true);
            auto target = at("target");
            add<tg::TeamComponent>(target.get(), {{"name", Value("civilians")}});
            add<vesker::rules::HealthComponent>(target.get());
            // The breaker must come last, as it removes or alters components the lines above have
            // put on.
            c.breakIt(crew.get(), target.get(), weapon);
            EXPECT_EQ(possible(action, crew.get(), target.get()), expected) << type;
            // The same question with a position of (3, 4) must give the same answer as with none.
            EXPECT_EQ(possible(action, crew.get(), target.get(), runtime::toValue(geom::Vec2{3, 4})), expected)
                << "the position is not read";
            // This holds in the unbroken case too, where the executor has the weapon and the
            // skill.
            EXPECT_FALSE(possible(action, crew.get(), crew.get())) << "never on the executor itself";
        }
    }
}

// One crew member goes through looting, picking up, closing and unlocking. Items given along the
// way stay in the inventory, so a refusal further down must come from the newly changed condition
// and not from a missing item.
TEST_F(ActionTest, TheOtherTestsOfTheTable) {
    auto crew = at("crew");
    add<InventoryComponent>(crew.get());
    auto safe = at("safe");
    auto* loot = add<vc::LootableComponent>(safe.get());
    // The safe has no inventory yet, so give() makes one. The loot needs a positive amount and the
    // lootable mark to be worth stealing.
    give(safe.get(), item({{"type", Value("loot")}, {"amount", Value(3)}, {"lootable", Value(true)}}));
    EXPECT_TRUE(possible(A::steal, crew.get(), safe.get()));
    loot->looted = true;
    EXPECT_FALSE(possible(A::steal, crew.get(), safe.get())) << "already looted";
    // The mark is cleared again so that the next refusal can only come from the emptied inventory.
    loot->looted = false;
    safe->get<InventoryComponent>()->removeAllItems();
    EXPECT_FALSE(possible(A::steal, crew.get(), safe.get())) << "nothing to loot";

    auto bag = at("bag");
    auto* pickable = add<vc::LootableComponent>(bag.get(), {{"pickable", Value(true)}});
    EXPECT_TRUE(possible(A::pickup, crew.get(), bag.get()));
    // The component itself is what brings in the seen check: the bag was possible without one and
    // is refused once it says unseen.
    add<tg::FogOfWarTargetComponent>(bag.get())->seen = false;
    EXPECT_FALSE(possible(A::pickup, crew.get(), bag.get())) << "undiscovered";
    // With the fog component gone, pickable is the one condition left to fail.
    bag->remove<tg::FogOfWarTargetComponent>();
    pickable->pickable = false;
    EXPECT_FALSE(possible(A::pickup, crew.get(), bag.get()));

    auto door = at("door");
    auto* entrance = add<vesker::navigation::EntranceComponent>(door.get());
    auto lock = at("lock");
    // Door actions are aimed at the lock, and the entrance is found on its parent; the lock has no
    // entrance component itself.
    door->addChild(lock.get());
    EXPECT_FALSE(possible(A::close, crew.get(), lock.get())) << "a shut door";
    entrance->open = true;
    EXPECT_TRUE(possible(A::close, crew.get(), lock.get()));
    // The door is still open here, so forceClose alone makes the difference.
    entrance->forceClose = true;
    EXPECT_FALSE(possible(A::close, crew.get(), lock.get()));
    // Both flags go back to false, leaving a shut door for the lock cases.
    entrance->open = entrance->forceClose = false;

    entrance->locked = true;
    entrance->keyName = "grayKey";
    EXPECT_FALSE(possible(A::unlock, crew.get(), lock.get())) << "no key";
    // The key is matched by item name: "grayKey" here equals the keyName set on the entrance.
    give(crew.get(), item({{"name", Value("grayKey")}}));
    EXPECT_TRUE(possible(A::unlock, crew.get(), lock.get()));
    EXPECT_FALSE(possible(A::lock, crew.get(), lock.get())) << "already locked";
    // The door has no parent, so there is no entrance to be found when it is the target, even
    // though it carries one itself.
    EXPECT_FALSE(possible(A::unlock, crew.get(), door.get())) << "the test looks at the lock's parent";
    give(crew.get(), item({{"type", Value("lockpick")}}));
    // The lockpick is in the inventory by now, so the missing skill component is what refuses.
    EXPECT_FALSE(possible(A::pickLock, crew.get(), lock.get())) << "no skills";
    // A skill component without any listed skills is enough for picking a lock.
    add<vc::SkillComponent>(crew.get());
    EXPECT_TRUE(possible(A::pickLock, crew.get(), lock.get()));
    // The lock is still locked and the crew member still has pick and skills; only the key name
    // differs.
    entrance->keyName = "redKey";
    EXPECT_FALSE(possible(A::pickLock, crew.get(), lock.get())) << "only the gray lock";
    entrance->keyName = "grayKey";
    // A jammed lock stops both ways in. The crew member has the right key and the pick, and the
    // joined condition fails the test if either action is still possible.
    entrance->jammed = true;
    EXPECT_FALSE(possible(A::pickLock, crew.get(), lock.get()) || possible(A::unlock, crew.get(), lock.get()));

    // The record has no possibility function, so even a target that is plainly not a toilet is
    // accepted.
    EXPECT_TRUE(possible(A::poop, crew.get(), safe.get())) << "no test";
    EXPECT_FALSE(possible(A::getIn, crew.get(), safe.get()));
    add<vc::CarComponent>(safe.get());
    EXPECT_TRUE(possible(A::getIn, crew.get(), safe.get()));
}

// Null and an empty list mean different things here: null says the action cannot be carried out,
// while an empty list is a valid answer with nothing to do.
TEST_F(ActionTest, StepListsBuildNewRecordsOrNull) {
    auto crew = at("crew");
    add<vc::SkillComponent>(crew.get(), {{"skills", skills({"shooting"})}});
    give(crew.get(), item({{"type", Value("weapon")}, {"equippable", Value(true)}}), true);
    auto guard = at("guard");
    add<vesker::rules::HealthComponent>(guard.get());
    const std::string shot = describe(steps(A::shoot, crew.get(), guard.get()));
    EXPECT_EQ(shot,
              "setAsTarget{targetEntity: entity guard} / followTarget{closeEnoughDistance: Float 0.3, maxDistance: Float "
              "20} / useWeaponOnTarget");
    // A given position changes nothing: the steps follow the target entity, so the text equals the
    // one without a position.
    EXPECT_EQ(describe(steps(A::shoot, crew.get(), guard.get(), runtime::toValue(geom::Vec2{9, 9}))), shot);
    // Two calls give two lists, so a caller that changes its list cannot spoil the one another
    // caller gets.
    EXPECT_NE(steps(A::shoot, crew.get(), guard.get()).asObject(), steps(A::shoot, crew.get(), guard.get()).asObject());
    // The step function checks its conditions as well; the crew member holds a weapon, not a
    // drill.
    EXPECT_EQ(describe(steps(A::drill, crew.get(), guard.get())), "null") << "no drill equipped";
    EXPECT_EQ(describe(steps(A::shoot, crew.get(), crew.get())), "null");

    // The hotspot actions walk to the target's nearest hotspot child below the bound.
    auto toilet = at("toilet", 10, 0);
    // As the toilet's child this hotspot sits at a local x of 410, while the crew member stands at
    // 0. It is the only hotspot so far, so there is none to walk to.
    auto far = at("far", 10 + 400, 0);
    add<tarnwick::engine::navigation::HotspotComponent>(far.get());
    toilet->addChild(far.get());
    EXPECT_EQ(describe(steps(A::poop, crew.get(), toilet.get())), "null") << "beyond 316 units";
    auto nearA = at("nearA", 2, 0), nearB = at("nearB", 2, 0);
    // Both sit at the same spot, so the distance cannot decide; nearA is added first and wins the
    // tie.
    for (Entity* h : {nearA.get(), nearB.get()}) {
        add<tarnwick::engine::navigation::HotspotComponent>(h);
        toilet->addChild(h);
    }
    EXPECT_EQ(describe(steps(A::poop, crew.get(), toilet.get())),
              "gotoHotspot{id: Int " + std::to_string(nearA->id) + "} / specialAction{name: poop}")
        << "the first of equals";
    // The flag is set as the last step, so it comes after the walk and the call; "global" travels
    // with it as a Bool, which prints without a type prefix.
    EXPECT_EQ(describe(steps(A::callPolice, crew.get(), toilet.get())),
              "gotoHotspot{id: Int " + std::to_string(nearA->id) +
                  "} / specialAction{name: call} / setFlag{name: policeCalled, global: true}");
    // nearB carries the hotspot component itself and is used directly, with no search among
    // children. It has no car component, which getIn's test asks for, yet the list is built: a
    // list is no proof that the action is possible.
    EXPECT_EQ(describe(steps(A::getIn, crew.get(), nearB.get())),
              "gotoHotspot{id: Int " + std::to_string(nearB->id) +
                  "} / specialAction{name: use} / getInVehicle{vehicleEntity: entity nearB}")
        << "a hotspot is its own";
    auto ghost = Entity::construct();  // no transform: no position to choose a hotspot from
    EXPECT_EQ(describe(steps(A::poop, ghost.get(), toilet.get())), "null");

    // Drop puts down the first carried item that must be held.
    EXPECT_EQ(describe(steps(A::drop, crew.get(), crew.get())), "null");
    // The body is carried but not equipped, and it is still chosen: the mustBeEquipped mark
    // decides. The weapon given earlier lacks the mark and is passed over.
    Entity* body = give(crew.get(), item({{"name", Value("body")}, {"mustBeEquipped", Value(true)}}));
    // A second marked item shows that the first one found is dropped, not the last and not both.
    give(crew.get(), item({{"name", Value("body2")}, {"mustBeEquipped", Value(true)}}));
    EXPECT_EQ(describe(steps(A::drop, crew.get(), crew.get())), "dropInventoryItem{itemEntityID: Int " +
                                                                    std::to_string(body->id) + "}");
    // Dropping is aimed at the executor itself; any marked item is ignored when the target is
    // someone else.
    EXPECT_EQ(describe(steps(A::drop, crew.get(), guard.get())), "null");
    // Move has no step function, which gives an empty list rather than null.
    EXPECT_TRUE(steps(A::move, crew.get(), guard.get()).as<runtime::Array>()->items.empty());
}

// Pickup's group choice passes over members whose inventory is full, and those without one.
TEST_F(ActionTest, PickupPassesOverMembersWhoCannotCarry) {
    auto member = at("member");
    // The group choice takes a node record that wraps the entity, not the entity itself.
    auto node = test_support::record({{"entity", vesker::actions::entityValue(member.get())}});
    const Value pickup = A::get(A::pickup);
    EXPECT_FALSE(vesker::actions::suitableForSingleInGroup(pickup, Value(node))) << "no inventory";
    // A capacity of 1 lets a single item fill the inventory.
    auto* inventory = add<InventoryComponent>(member.get(), {{"maxSize", Value(1)}});
    EXPECT_TRUE(vesker::actions::suitableForSingleInGroup(pickup, Value(node)));
    // An item without any fields still takes up a place.
    inventory->addItem(item({}).get());
    EXPECT_FALSE(vesker::actions::suitableForSingleInGroup(pickup, Value(node))) << "full";
    // The member is still full here; steal accepts it because a record without the key puts no
    // limit on whom to choose.
    EXPECT_TRUE(vesker::actions::suitableForSingleInGroup(A::get(A::steal), Value(node))) << "no key: suitable";
}

TEST_F(ActionTest, TheWaypointCostForNonCommandedEntities) {
    auto crew = at("crew");
    add<vesker::control::UserCommandComponent>(crew.get());
    // The crew member shares the civilians' team but gets 0 instead of -1, so the command
    // component outweighs the team.
    add<tg::TeamComponent>(crew.get(), {{"name", Value("civilians")}});
    auto cop = at("cop");
    add<tg::TeamComponent>(cop.get(), {{"name", Value("cops")}});
    auto civilian = at("civilian");
    add<tg::TeamComponent>(civilian.get(), {{"name", Value("civilians")}});
    // With neither team nor command component the answer is the same -1 a civilian gets.
    auto stray = at("stray");
    EXPECT_EQ(A::doNotAllowForNonUserCommanded(crew.get()), 0);
    EXPECT_EQ(A::doNotAllowForNonUserCommanded(cop.get()), 3);
    EXPECT_EQ(A::doNotAllowForNonUserCommanded(civilian.get()), -1);
    EXPECT_EQ(A::doNotAllowForNonUserCommanded(stray.get()), -1);
}

TEST_F(ActionTest, ItemActions) {
    namespace act = vesker::actions;
    auto crew = at("crew");
    auto pistol = item({{"name", Value("pistol")}, {"type", Value("weapon")}, {"equippable", Value(true)},
                        {"inventorySpriteName", Value("icon-pistol")}});
    give(crew.get(), pistol);
    auto other = at("other");
    // Ties the two functions together: the steps must be null exactly when the action is refused.
    // Each action is asked with the crew member as both executor and target, and must be refused
    // when aimed at another entity.
    auto check = [&](const Value& d, bool expected, const char* what) {
        EXPECT_EQ(act::isPossible(d, Value(), crew.get(), crew.get()), expected) << what;
        EXPECT_EQ(act::steps(d, Value(), crew.get(), crew.get()).isNull(), !expected) << what;
        EXPECT_FALSE(act::isPossible(d, Value(), crew.get(), other.get())) << what << ": only on itself";
    };
    const Value equip = act::generateEquipItem(pistol.get());
    EXPECT_EQ(runtime::toString(runtime::getField(equip, "targetName")), "pistol");
    EXPECT_EQ(runtime::toString(runtime::getField(equip, "menuItem")), "icon-pistol");
    check(equip, true, "equip");
    // The entity prints as "?" because it has no name of its own; "pistol" comes from the item
    // component.
    EXPECT_EQ(describe(act::steps(equip, Value(), crew.get(), crew.get())),
              "equipInventoryItem{itemEntity: entity ?, name: pistol, type: weapon}");
    EXPECT_TRUE(act::shouldStopAggression(equip, crew.get())) << "no weapon of the type held yet";
    EXPECT_NE(act::generateEquipItem(pistol.get()).asObject(), equip.asObject()) << "a new record per call";
    // The records built above are not rebuilt: their functions look at the inventory when called,
    // so the same equip record now refuses.
    crew->get<InventoryComponent>()->equip(pistol.get());
    check(equip, false, "equip when equipped");
    const Value unequip = act::generateRemoveEquippedItem(pistol.get());
    check(unequip, true, "unequip");
    EXPECT_TRUE(act::shouldStopAggression(unequip, crew.get())) << "no default item in the slot";
    EXPECT_FALSE(act::shouldStopAggression(unequip, other.get())) << "no inventory";
    const Value show = act::generateDoNothingItemAction(pistol.get());
    // The null name marks a record that is only displayed. It is possible but has no steps, which
    // breaks the rule in check(), so it is tested by hand.
    EXPECT_TRUE(runtime::getField(show, "name").isNull());
    EXPECT_TRUE(act::isPossible(show, Value(), crew.get(), crew.get()));
    EXPECT_TRUE(act::steps(show, Value(), crew.get(), crew.get()).isNull()) << "shows only";

    auto gold = item({{"name", Value("gold")}, {"type", Value("loot")}, {"amount", Value(2)}, {"lootable", Value(true)}});
    give(crew.get(), gold);
    const Value drop = act::generateDropItem(gold.get());
    check(drop, true, "drop");
    EXPECT_EQ(describe(act::steps(drop, Value(), crew.get(), crew.get())),
              "dropInventoryItem{itemEntityID: Int " + std::to_string(gold->id) +
                  ", dropItemsWithinAngle: Int 30, dropItemsWithinRadius: Int 5}");
    // The drop record was built while the amount was 2. It refuses now because its function reads
    // the item again on each call instead of keeping the amount.
    gold->get<vc::ItemComponent>()->amount = 0;
    check(drop, false, "drop of spent loot: the closure sees the amount now");
    check(act::generateDeployItem(pistol.get()), false, "deploy without a definition");

    auto suit = item({{"name", Value("suit")}, {"type", Value("disguise")}});
    auto* disguise = add<vc::DisguiseComponent>(suit.get());
    auto cap = item({{"name", Value("cap")}, {"type", Value("disguise")}});
    add<vc::DisguiseComponent>(cap.get());
    give(crew.get(), suit);
    give(crew.get(), cap);
    // Built while the suit is not worn, so its name is "wear"; the one built after the flag
    // changes is called "remove".
    const Value wear = act::generateDisguiseItem(suit.get());
    EXPECT_EQ(runtime::toString(runtime::getField(wear, "name")), "wear");
    disguise->inDisguise = true;
    const Value remove = act::generateDisguiseItem(suit.get());
    EXPECT_EQ(runtime::toString(runtime::getField(remove, "name")), "remove");
    EXPECT_EQ(runtime::toString(runtime::getField(wear, "name")), "wear") << "the word is fixed when built";
    // The suit is worn at this point, which does not stop the cap from being offered.
    check(act::generateDisguiseItem(cap.get()), true, "wear while another disguise is worn");
    check(remove, true, "remove while worn");
    disguise->inDisguise = false;
    // Taking the flag away makes the existing "remove" record refuse: the name is fixed, but the
    // test follows the current state.
    EXPECT_FALSE(act::isPossible(remove, Value(), crew.get(), crew.get())) << "nothing worn";
    check(act::generateDisguiseItem(pistol.get()), false, "not a disguise");
    // Both disguises are carried and neither is worn now; the suit was added before the cap.
    EXPECT_EQ(A::getClothes(crew.get()), suit.get());
}

}  // namespace
}  // namespace tables_testing
