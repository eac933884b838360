// The direct control system on a small walking level: numbering and the steering it puts on a
// member, the four keyboard blocks, the controller axes and buttons, camera framing, item
// cycling, firing through the weapon seam, the component's defaults and bad key lists.
#include <cmath>

#include "DirectControlFixture.h"
#include "engine/audio/AudioSourceComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/control/DirectInputSlideKillingFilter.h"
#include "heist/mechanics/InventoryAINodes.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/WeaponSystem.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace direct_testing {

inline constexpr char kPackage[] = "testing.direct";
QUENDREL_DEFINE_CLASS(FiringProbe, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<FiringProbe>&) {})

namespace {

using vesker::components::ItemComponent;
using vesker::components::WeaponComponent;
using vesker::systems::EquipInventoryItemAINode;

using DirectControl = DirectControlFixture;

// An item entity of that type, carried by the inventory.
Entity* carry(InventoryComponent& inventory, const char* name, bool equippable = true,
              const char* type = "tool") {
    // The new entity's only local reference ends on return. The caller gets a raw pointer, so from
    // then on the inventory must keep the entity alive.
    auto e = Entity::construct();
    auto item = Component::create<ItemComponent>();
    item->name = name;
    item->type = type;
    item->equippable = equippable;
    e->add(item.get());
    EXPECT_TRUE(inventory.addItem(e.get()));
    return e.get();
}

// Numbers are handed out in joining order, and the number decides both the controller id and its
// definition. A member that already carries `_initialized` keeps its number when it joins.
TEST_F(DirectControl, NumbersMembersInOrderAndGivesThemTheirSteeringAndController) {
    std::vector<Entity*> members;
    for (int i = 0; i < 7; ++i) members.push_back(member(i, 0));
    // The controller id is the number minus 5: member 1 gets -4, member 5 gets 0 and member 7 gets
    // 2. Members 1 to 4 play by keyboard and so have negative ids. Among these seven only
    // controller 0 gets tovin's definition.
    struct Expect {
        int number, controller;
        const Value* definition;
    } expected[] = {
        {1, -4, &DirectControlSystem::xboxDefinition()}, {2, -3, &DirectControlSystem::xboxDefinition()},
        {3, -2, &DirectControlSystem::xboxDefinition()}, {4, -1, &DirectControlSystem::xboxDefinition()},
        {5, 0, &DirectControlSystem::tovinDefinition()}, {6, 1, &DirectControlSystem::xboxDefinition()},
        {7, 2, &DirectControlSystem::xboxDefinition()}};
    for (std::size_t i = 0; i < members.size(); ++i) {
        Entity* e = members[i];
        SCOPED_TRACE("member " + std::to_string(i + 1));
        EXPECT_EQ(control(e).playerNumber, expected[i].number);
        EXPECT_TRUE(control(e)._initialized);
        EXPECT_EQ(e->get<GamepadComponent>()->id, expected[i].controller);
        EXPECT_EQ(control(e).controllerDefinition, *expected[i].definition);
        ASSERT_TRUE(dynamic_cast<DirectInputBehavior*>(control(e).behavior.get()));
        // The queue and the component must share one object. The tests read flags through
        // `control(e).behavior`, so a second instance in the queue would steer by flags nobody
        // sets.
        EXPECT_EQ(steer(e).getByType<DirectInputBehavior>(), control(e).behavior.get())
            << "in the behaviour queue";
        ASSERT_EQ(steer(e).filters.size(), 1u) << "the walker's filter is dropped";
        EXPECT_EQ((*steer(e).filters.begin())->getClass(),
                  &vesker::control::DirectInputSlideKillingFilter::staticClass());
        EXPECT_EQ((*steer(e).filters.begin())->physicsSystem, physics.get());
    }
    EXPECT_EQ(direct->playerCount, 7);

    // The seventh is never updated: its flags keep what they hold.
    behavior(members[6]).moveForward = true;
    frame();
    EXPECT_TRUE(behavior(members[6]).moveForward);

    // Leaving and joining again keeps the number; the count never goes back.
    engine->removeEntity(members[1]);
    // `_initialized` was set on the first join, so this second join neither assigns a new number
    // nor raises `playerCount`.
    engine->addEntity(members[1]);
    EXPECT_EQ(control(members[1]).playerNumber, 2);
    EXPECT_EQ(direct->playerCount, 7);

    // A preset number is kept only with `_initialized`.
    Entity* kept = member(0, 2, Value(record({{"playerNumber", Value(3)}, {"_initialized", Value(true)}})));
    // This one gets 8, directly after the seven above, so the member that kept its 3 did not use
    // up a number. Kept numbers may also repeat: the third member holds 3 as well.
    Entity* renumbered = member(0, 3, Value(record({{"playerNumber", Value(3)}})));
    EXPECT_EQ(control(kept).playerNumber, 3);
    EXPECT_EQ(control(renumbered).playerNumber, 8);
}

// Presses the sixteen steering keys one at a time and checks all four flags of all four players
// after each. A key must raise its own flag and leave the other fifteen down.
TEST_F(DirectControl, EachKeyboardPlayerSteersWithItsOwnBlockOfKeys) {
    std::vector<Entity*> players;
    // Joining order gives these members numbers 1 to 4, so index p here is player p + 1 and
    // matches row p of `blocks`.
    for (int i = 0; i < 4; ++i) players.push_back(member(i * 2, 0));
    // Per player: left, right, up, down.
    const int blocks[4][4] = {{37, 39, 38, 40}, {65, 68, 87, 83}, {70, 72, 84, 71}, {74, 76, 73, 75}};
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE("player " + std::to_string(p + 1) + ", key " + std::to_string(blocks[p][k]));
            key(blocks[p][k], true);
            frame();
            for (int q = 0; q < 4; ++q) {
                const DirectInputBehavior& b = behavior(players[q]);
                const bool flags[4] = {b.turnLeft, b.turnRight, b.moveForward, b.moveBackward};
                for (int f = 0; f < 4; ++f)
                    EXPECT_EQ(flags[f], q == p && f == k) << "player " << q + 1 << " flag " << f;
            }
            // No frame runs after the release. The next frame sees only the next key, so a flag
            // that was not cleared from this pass would fail there.
            key(blocks[p][k], false);
        }
    // Player 1 holding left and up.
    key(37, true), key(38, true);
    // Both keys are down in one frame, so turning and moving are decided independently and neither
    // key masks the other.
    frame();
    const DirectInputBehavior& b = behavior(players[0]);
    EXPECT_TRUE(b.turnLeft && b.moveForward);
    EXPECT_FALSE(b.turnRight || b.moveBackward);
}

// Drives two controller players through raw axis values. A value counts only when strictly beyond
// the threshold. Negative values mean forward or left, positive ones backward or right.
TEST_F(DirectControl, ControllerAxesCountBeyondTheirThresholdsOnly) {
    // These four take the keyboard numbers 1 to 4, so that the next two members become 5 and 6 and
    // get controllers 0 and 1.
    for (int i = 0; i < 4; ++i) member(i, 0);
    Entity* first = member(5, 0);   // controller 0: tovin's (move: axis 0 y, 0.3; turn: axis 1 z, 0.5)
    Entity* second = member(7, 0);  // controller 1: xbox's (move: axis 0 x, 0.3; turn: axis 1 y, 0.5)
    // `move` goes to axis 0 and `turn` to axis 1, each as x, y, z. In the last case x = -0.5
    // passes 0.3 and gives forward, while y = 0.6 passes 0.5 and gives a right turn.
    struct Case {
        const char* what;
        Entity* who;
        Gamepad::Axis move, turn;
        bool forward, backward, left, right;
    } cases[] = {
        {"at the move threshold", first, {0, -0.3, 0}, {}, false, false, false, false},
        {"beyond it, forward", first, {0, -0.31, 0}, {}, true, false, false, false},
        {"beyond it, backward", first, {0, 0.31, 0}, {}, false, true, false, false},
        {"the other components are not read", first, {-1, 0, 1}, {1, 1, 0}, false, false, false, false},
        {"at the turn threshold", first, {}, {0, 0, 0.5}, false, false, false, false},
        {"turn left", first, {}, {0, 0, -0.51}, false, false, true, false},
        {"turn right", first, {}, {0, 0, 0.51}, false, false, false, true},
        {"xbox: move on x, turn on y", second, {-0.5, 0, 0}, {0, 0.6, 0}, true, false, false, true},
    };
    for (const Case& c : cases) {
        Gamepad& g = pad(c.who);
        // Both axes are written in full for each case, so a `{}` entry resets its axis to zero and
        // nothing carries over from the case before.
        g.setAxis(0, c.move.x, c.move.y, c.move.z);
        g.setAxis(1, c.turn.x, c.turn.y, c.turn.z);
        frame();
        const DirectInputBehavior& b = behavior(c.who);
        EXPECT_EQ(b.moveForward, c.forward) << c.what;
        EXPECT_EQ(b.moveBackward, c.backward) << c.what;
        EXPECT_EQ(b.turnLeft, c.left) << c.what;
        EXPECT_EQ(b.turnRight, c.right) << c.what;
    }
    // A missing axis entry reads 0.
    Gamepad& g = pad(first);
    // Only the move axis loses its entry. The turn axis is still read in the same frame, so one
    // missing entry does not stop the rest of the controller's input.
    g.axes.erase(0);
    g.setAxis(1, 0, 0, -1);
    frame();
    EXPECT_FALSE(behavior(first).moveForward || behavior(first).moveBackward);
    EXPECT_TRUE(behavior(first).turnLeft);
    // Without a controller record that frame's input is skipped: the flags stay.
    first->get<GamepadComponent>()->gamepad = nullptr;
    // `turnLeft` is still true from the frame before. A missing record is therefore not the same
    // as centred sticks, which would have cleared it.
    frame();
    EXPECT_TRUE(behavior(first).turnLeft);
}

TEST_F(DirectControl, AxisValuesFollowTheirDefinition) {
    Gamepad g;
    // The three components differ in size and sign, so reading the wrong one cannot give the
    // expected result.
    g.setAxis(2, 0.25, -0.5, 0.75);
    // Builds an axis definition record like those the system reads. The axis is stored as an enum
    // value, looked up by name, not as a string.
    auto def = [](int index, const char* axis, bool inverse) {
        const int i = vesker::control::axisEnum().indexOf(axis);
        return Value(record({{"index", Value(index)},
                             {"axis", Value(vesker::control::axisEnum().create(i))},
                             {"inverse", Value(inverse)},
                             {"threshold", Value(0.1)}}));
    };
    // The whole component comes back, 0.25 and not the 0.15 beyond the threshold. Comparing it
    // with the threshold is left to the caller.
    EXPECT_EQ(direct->getAxisValue(&g, def(2, "x", false)), 0.25);
    EXPECT_EQ(direct->getAxisValue(&g, def(2, "y", false)), -0.5);
    EXPECT_EQ(direct->getAxisValue(&g, def(2, "z", true)), -0.75) << "inverse negates";
    EXPECT_EQ(direct->getAxisValue(&g, def(3, "x", false)), 0) << "no entry under the index";
    EXPECT_EQ(runtime::toString(Value(vesker::control::axisEnum().create(1))), "Axis.y");
}

// The scale is the smaller of width / (x extent + 8) and height / (y extent + 8), so all members
// fit in both directions. The position eases a tenth of the remaining way to the centre of the
// members on each update.
TEST_F(DirectControl, FramesTheCameraOnAllMembers) {
    ASSERT_EQ(app->stage().stageWidth(), 1280);
    ASSERT_EQ(app->stage().stageHeight(), 800);
    Entity* a = member(0, 0);
    frame();  // no rig yet: nothing to move, and no harm
    EXPECT_FALSE(direct->cameraRig);
    auto rig = Entity::construct({}, nullptr, false, "cameraRig");
    // The transform is added before the rig joins the engine, so it is already there when the
    // system finds the rig by name.
    rig->add(Component::create<TransformComponent>().get());
    auto* t = rig->get<TransformComponent>();
    engine->addEntity(rig.get());
    direct->update(0);
    ASSERT_EQ(direct->cameraTransform.get(), t) << "found by name";
    // A single member has no extent, which leaves 1280 / 8 = 160 and 800 / 8 = 100. The smaller
    // one wins.
    EXPECT_NEAR(t->get_localScale().x, 100, 1e-9) << "one member: min(1280, 800) / 8";

    Entity* b = member(100, 40);
    // The update above may already have moved the rig. Starting again from the origin makes the
    // eased positions below exact.
    t->set_position({0, 0});
    a->get<TransformComponent>()->set_position({0, 0});
    direct->update(0);
    // The extents are 100 and 40, giving 1280 / 108 = 11.85 and 800 / 48 = 16.67. This time the
    // width is the limit.
    EXPECT_NEAR(t->get_localScale().x, 1280.0 / 108, 1e-9) << "11.85…";
    EXPECT_NEAR(t->get_localScale().x, std::min(1280.0 / 108, 800.0 / 48), 1e-9);
    EXPECT_NEAR(t->get_localScale().y, t->get_localScale().x, 0);
    EXPECT_NEAR(t->get_position().x, 5, 1e-9) << "a tenth of the way to (50, 20)";
    EXPECT_NEAR(t->get_position().y, 2, 1e-9);
    direct->update(0);
    // The second step covers a tenth of what is left: 5 + 0.1 × 45 = 9.5, and 2 + 0.1 × 18 = 3.8
    // for y. The frame time passed is 0, so the easing goes by update calls and not by elapsed
    // time.
    EXPECT_NEAR(t->get_position().x, 9.5, 1e-9);
    EXPECT_NEAR(t->get_position().y, 3.8, 1e-9);
    (void)b;
}

// Cycling does not equip anything itself. It puts an equip step at the front of the member's plan,
// and the test reads the chosen item from that step.
TEST_F(DirectControl, CyclingEquipsTheNextEquippableItemAfterTheEquippedOne) {
    auto inventorySystem = runtime::make<vesker::systems::InventorySystem>();
    engine->addSystem(inventorySystem.get(), inventorySystem->getSystemPriority(), &game);
    inventorySystem->init();
    grid(3, 3);
    Entity* e = member(1, 1);
    auto& inventory = *e->get<InventoryComponent>();
    // Returns the item of the plan's first step, or null when that step is not an equip step.
    auto front = [&]() -> Entity* {
        auto* n = dynamic_cast<EquipInventoryItemAINode*>(head(e));
        return n ? n->itemEntity.get() : nullptr;
    };
    Entity* only = carry(inventory, "only");
    direct->cycleInventoryItem(&node(e));
    EXPECT_EQ(steps(e), 0) << "one item: nothing to cycle to";

    Entity* second = carry(inventory, "second");
    Entity* third = carry(inventory, "third");
    inventory.equip(second);
    direct->cycleInventoryItem(&node(e));
    EXPECT_EQ(front(), third) << "the one after the equipped item first";
    // The planned step is dropped before it runs, so `second` stays equipped and the next search
    // starts from the same place.
    aiOf(e).currentPlan->clear();
    third->get<ItemComponent>()->equippable = false;
    direct->cycleInventoryItem(&node(e));
    EXPECT_EQ(front(), only) << "then around to the first; the equipped one is never tried";
    aiOf(e).currentPlan->clear();
    only->get<ItemComponent>()->equippable = false;
    // `second` is still equippable, but it is the item in hand, so the search ends without adding
    // a step.
    direct->cycleInventoryItem(&node(e));
    EXPECT_EQ(steps(e), 0) << "nothing qualifies";
}

// Counts the cycles instead of planning them.
class CountingDirectControl : public DirectControlSystem {
public:
    // Overriding this call keeps the key and button handling under test while leaving inventories
    // and plans out of it.
    void cycleInventoryItem(DirectControlNode*) override { ++cycles; }
    int cycles = 0;
};

TEST_F(DirectControl, TheCycleKeyLatchesButAControllerButtonRepeats) {
    engine->removeSystem(direct.get());
    auto counting = runtime::make<CountingDirectControl>();
    // The fixture's helpers go through `direct`, so it must point to the replacement before `node`
    // or `TearDown` uses it.
    direct = counting;
    engine->addSystem(direct.get(), 5, &game);
    direct->init();
    for (int i = 0; i < 5; ++i) member(i, 0);
    // The key-down event is sent again on every pass with no key-up between, as a held key
    // repeats. Three frames still give one cycle.
    for (int i = 0; i < 3; ++i) key(188, true), frame();  // comma, keyboard player 1
    EXPECT_EQ(counting->cycles, 1) << "once per press";
    // The frame after the release matters: it lets the system see the key up, so that the next
    // press counts as a new one.
    key(188, false), frame();
    key(188, true), frame();
    EXPECT_EQ(counting->cycles, 2);
    // Releases the keyboard player's key so that only the controller adds to the count below, from
    // 2 to 2 + 3 = 5.
    key(188, false);
    Entity* padPlayer = nullptr;
    for (DirectControlNode* n : direct->nodes())
        if (n->control->playerNumber == 5) padPlayer = n->entity;
    pad(padPlayer).setButton(4, true);  // tovin's cycle button
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(counting->cycles, 5) << "every frame the button is held";
}

// Direct control first asks for the weapon entity of the member's inventory and fires only if it
// gets one. The probe records both calls, so the test can check each argument.
TEST_F(DirectControl, ShootingAsksTheWeaponRulesToFireTheEquippedWeapon) {
    auto probe = runtime::make<FiringProbe>();
    engine->addSystem(probe.get(), 6, &game);
    // Takes number 1, so the shooter becomes keyboard player 2. It also shows that a member whose
    // shoot key is up asks nothing.
    member(0, 0);
    Entity* shooter = member(2, 0);  // keyboard player 2: Shift shoots
    shooter->add(Component::create<tarnwick::engine::audio::AudioSourceComponent>().get());
    key(16, true);
    frame();
    ASSERT_EQ(probe->asked.size(), 1u) << "only the shooter asks";
    EXPECT_EQ(probe->asked[0], shooter->get<InventoryComponent>());
    EXPECT_TRUE(probe->shots.empty()) << "no weapon entity: nothing is fired";

    // The gun never joins the engine. This local reference keeps it alive while the probe hands
    // out its raw pointer.
    auto gun = Entity::construct();
    gun->add(Component::create<WeaponComponent>().get());
    probe->armed = gun.get();
    frame();
    frame();
    ASSERT_EQ(probe->shots.size(), 2u) << "every frame the key is held";
    const FiringProbe::Shot& s = probe->shots[0];
    EXPECT_EQ(s.weaponEntity, gun.get());
    EXPECT_EQ(s.entity, shooter);
    EXPECT_EQ(s.weapon, gun->get<WeaponComponent>());
    EXPECT_EQ(s.inventory, shooter->get<InventoryComponent>());
    EXPECT_EQ(s.ai, shooter->get<AIComponent>());
    // A missing component is passed on as null and does not stop the shot, so an implementation of
    // `fireWeapon` must accept a null spriter.
    EXPECT_EQ(s.spriter, nullptr) << "absent";
    EXPECT_EQ(s.audio, shooter->get<tarnwick::engine::audio::AudioSourceComponent>());
    EXPECT_EQ(s.dt, 0) << "no frame time";
}

// Uses the real weapon rules in place of the probe: first the lookup alone, then a whole shot from
// key press to cool-down.
TEST_F(DirectControl, TheWeaponRulesFindTheArmedEntityAndStartTheCoolDown) {
    auto weapons = runtime::make<vesker::systems::WeaponSystem>();
    engine->addSystem(weapons.get(), 6, &game);
    weapons->init();
    Entity* shooter = member(0, 0);
    auto& inventory = *shooter->get<InventoryComponent>();
    // Equips a new item whose `equippedEntity` is a separate entity, and returns that entity. The
    // lookup is expected to answer it and not the item. With `armed` false it has no
    // WeaponComponent.
    auto arm = [&](const char* type, bool armed) {
        Entity* item = carry(inventory, type, true, type);
        auto held = Entity::construct();
        if (armed) held->add(Component::create<WeaponComponent>().get());
        item->get<ItemComponent>()->equippedEntity = held;
        inventory.equip(item);
        return held.get();
    };
    EXPECT_EQ(weapons->getWeaponEntity(&inventory), nullptr) << "nothing equipped";
    Entity* drill = arm("drill", true);
    EXPECT_EQ(weapons->getWeaponEntity(&inventory), drill);
    // Empties the hands first, so the drill cannot answer for the melee item that follows.
    inventory.removeAllEquippedItems();
    Entity* blunt = arm("melee", false);
    EXPECT_EQ(weapons->getWeaponEntity(&inventory), nullptr)
        << "an unarmed melee item hides nothing below it";
    (void)blunt;

    inventory.removeAllEquippedItems();
    Entity* pistol = arm("weapon", true);
    auto* weapon = pistol->get<WeaponComponent>();
    // The interval is set before the shot because it bounds the cool-down that the shot starts:
    // above 0 and at most 0.5.
    weapon->interval = 0.5;
    key(189, true);  // keyboard player 1: minus shoots
    frame();
    EXPECT_GT(weapon->cooldownLeft, 0) << "the shot went to the weapon rules";
    EXPECT_LE(weapon->cooldownLeft, 0.5);
}

TEST_F(DirectControl, TheComponentHasItsDefaultsAndBadKeyListsReadAsCodeZero) {
    auto c = Component::create<DirectControlComponent>();
    EXPECT_EQ(c->toString(), "DirectControlComponent");
    const std::vector<std::string> names = runtime::fieldNames(Value(c));
    ASSERT_EQ(names.size(), 13u) << "the base's two and the eleven";
    // The base class's two fields come first and are skipped. The rest must match in order as well
    // as by name.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
              (std::vector<std::string>{"leftKeyCodes", "rightKeyCodes", "upKeyCodes", "downKeyCodes",
                                        "shootKeyCodes", "inventoryCycleKeyCodes", "behavior",
                                        "controllerDefinition", "playerNumber", "_initialized",
                                        "canCycleInventory"}));
    // Each list holds one code per keyboard player, in player order: 189 for player 1, 16 for
    // player 2 and so on.
    EXPECT_EQ(runtime::toString(c->shootKeyCodes), "[189,16,86,77]");
    EXPECT_EQ(runtime::toString(c->inventoryCycleKeyCodes), "[188,9,67,78]");
    EXPECT_TRUE(c->canCycleInventory);
    EXPECT_FALSE(c->_initialized);
    // The default number is already 1, so only `_initialized` tells whether a number has really
    // been assigned.
    EXPECT_EQ(c->playerNumber, 1);
    // The contents are equal, so this compares identity. With a shared list, changing one
    // component's keys would change them for every other.
    EXPECT_NE(c->leftKeyCodes, Component::create<DirectControlComponent>()->leftKeyCodes)
        << "lists of its own";
    // The four entries have indices 0 to 3. An index past them gives 0 and no failure.
    EXPECT_EQ(DirectControlComponent::keyAt(c->leftKeyCodes, 4), 0) << "past the end";

    // The capture must exist before the member is made, because the message is written while
    // `member` runs.
    runtime::trace::Capture capture;
    // The number 5 stands where a list belongs. The single trace line must name both the entity,
    // by its `definitionVarName`, and the field.
    Entity* e = member(0, 0, Value(record({{"leftKeyCodes", Value(5)}})),
                       Value(record({{"definitionVarName", Value("brokenPlayer")}})));
    ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
    EXPECT_TRUE(capture.contains("brokenPlayer")) << capture.text();
    EXPECT_TRUE(capture.contains("leftKeyCodes")) << capture.text();
    // Both keys are down, but the left key now reads as code 0, so 37 no longer matches. The list
    // for up is intact and 38 still moves the member.
    key(37, true), key(38, true);
    frame();
    EXPECT_FALSE(behavior(e).turnLeft) << "no list: code 0";
    EXPECT_TRUE(behavior(e).moveForward) << "the rest still drives it";
}

// Checks the names, fields and static values that can be looked up at run time. Renaming a member
// in C++ can break such lookups without a compile error.
TEST_F(DirectControl, IsReachableByName) {
    const Value system{Ref<runtime::Object>(direct)};
    EXPECT_EQ(direct->getClass()->name(), "vesker.control.DirectControlSystem");
    EXPECT_EQ(DirectControlNode::nodeClass().name(), "vesker.control.DirectControlNode");
    EXPECT_EQ(vesker::control::axisEnum().name(), "vesker.control.Axis");
    EXPECT_EQ(direct->getSystemPriority(), 5);
    for (const char* f :
         {"playerCount", "maxKeyboardPlayerCount", "maxGamepadPlayerCount", "cameraRig", "cameraTransform"})
        EXPECT_TRUE(runtime::hasField(system, f)) << f;
    // Statics are read through the class value, not through an instance.
    const Value cls(runtime::ClassValue::of(direct->staticClass()));
    EXPECT_EQ(runtime::getField(cls, "MOVEMENT_THRESHOLD_X"), Value(0.5));
    EXPECT_EQ(runtime::getField(cls, "MOVEMENT_THRESHOLD_Y"), Value(0.3));
    // Follows the nested records down to the axis. This is the z component that turns controller
    // 0's player in the axis test above.
    EXPECT_EQ(runtime::toString(runtime::getField(
                  runtime::getField(runtime::getField(cls, "tovinDefinition"), "turnAxis"), "axis")),
              "Axis.z");
    EXPECT_EQ(runtime::getField(runtime::getField(cls, "xboxDefinition"), "fireButton"), Value(5));
}

}  // namespace
}  // namespace direct_testing
