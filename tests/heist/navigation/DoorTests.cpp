// Doors: their data, spawning into a gate on joints, the cost a door adds for whoever plans,
// the locked-door reaction, the open/closed rule of the gate's angle, the close step and the
// lock steps, on the headless navigation level.
#include <cmath>
#include <limits>
#include <numbers>

#include "DoorFixture.h"
#include "engine/ai/AINode.h"
#include "runtime/Reflect.h"

namespace navigation_test {
namespace {

constexpr double kPi = std::numbers::pi;
// The width of the closed band depends on the frame time, so the tests pass this step explicitly
// and compute the bound from the same value.
constexpr double kFrame = 1.0 / 60;

// The special actions of a level, as the lock steps see them: each call answers one plain
// node, or nothing with `refuse`.
struct Fiddler : ecs::core::System, nav::LockFiddling {
    // The duration is noted before the refusal is decided, so a refused request appears in the
    // list too. The node in the answer is a bare one that stands for the special action in the
    // plan.
    std::optional<tarnwick::engine::ai::StepResult> fiddleWithLock(double duration, Vec2, Entity*) override {
        durations.push_back(duration);
        if (refuse) return std::nullopt;
        return tarnwick::engine::ai::AISystem::stepResultForNode(runtime::make<AINode>(), false);
    }
    std::vector<double> durations;
    bool refuse = false;
};

using DoorData = DoorFixture;

// The component is only created here and never added to an engine, so these are the values before
// any spawning has taken place.
TEST_F(DoorData, DefaultsTextAndNames) {
    auto e = Component::create<EntranceComponent>(parse(R"({"cost": 7})"));
    EXPECT_FALSE(e->locked || e->jammed || e->destroyed || e->open);
    EXPECT_TRUE(e->canBeLockpicked);
    EXPECT_EQ(runtime::getField(Value(e), "keyName"), Value());
    EXPECT_EQ(e->iconTint, -1);
    // The four durations are checked by their sum only; a change that moves time from one to
    // another would pass.
    EXPECT_EQ(e->lockPickTime + e->unlockTime + e->lockTime + e->jamTime, 4.0);
    EXPECT_EQ(e->aiNode->getClass(), &nav::EntranceAINode::staticClass());
    EXPECT_EQ(e->aiNode->cost, 0) << "a door's own cost does not reach its node";
    EXPECT_EQ(e->getCurrentDoorAngle(), 0) << "not spawned";
    // rfind with position 0 tests for a prefix, because the text of the node that follows is not
    // fixed here.
    EXPECT_EQ(e->toString().rfind("Entrance locked: false, jammed: false, orientation: horizontal, aiNode: ", 0), 0u)
        << e->toString();
    runtime::setField(Value(e), "orientation", Value("vertical"));
    EXPECT_EQ(e->orientation, nav::EntranceOrientation::vertical);
    // The field is set through its text, and a word outside the enumeration must throw and not
    // fall back to a default. The message names the enumeration, so that whoever wrote the level
    // data can find the wrong entry.
    EXPECT_THROW(runtime::setField(Value(e), "orientation", Value("diagonal")), runtime::Failure);
    try {
        runtime::setField(Value(e), "orientation", Value("diagonal"));
    } catch (const runtime::Failure& f) {
        EXPECT_NE(std::string(f.what()).find("EntranceOrientation"), std::string::npos) << f.what();
    }
}

// The rules apply in a fixed order. A destroyed door costs 0 whatever else is set; a jammed one is
// closed even to the key, -1. A key gives 15 and is preferred to picking, 20, which needs a
// lockpick, the skill and a door that allows it. A locked door with none of these is -1, no way
// through.
TEST_F(DoorData, CostsByWhoPlans) {
    auto door = Component::create<EntranceComponent>(parse(R"({"locked": true, "keyName": "red"})"));
    struct Case {
        const char* what;
        bool destroyed, jammed, locked, pickable;
        std::initializer_list<std::pair<const char*, const char*>> items;
        bool skilled;
        int cost;
    };
    const Case cases[] = {
        {"destroyed and locked", true, false, true, true, {}, false, 0},
        {"jammed, with the key", false, true, true, true, {{"key", "red"}}, false, -1},
        {"locked, with the key", false, false, true, true, {{"key", "red"}}, false, 15},
        {"locked, key and lockpick", false, false, true, true, {{"key", "red"}, {"lockpick", "p"}}, true, 15},
        {"locked, lockpick and skill", false, false, true, true, {{"lockpick", "p"}}, true, 20},
        {"locked, lockpick, no skill", false, false, true, true, {{"lockpick", "p"}}, false, -1},
        {"not pickable, lockpick and skill", false, false, true, false, {{"lockpick", "p"}}, true, -1},
        {"locked, nothing", false, false, true, true, {}, false, -1},
        {"unlocked, nothing", false, false, false, true, {}, false, 0},
    };
    for (const Case& c : cases) {
        // One door component serves all the cases, so each of the four flags is written each time
        // and nothing carries over from the case before.
        door->destroyed = c.destroyed, door->jammed = c.jammed, door->locked = c.locked, door->canBeLockpicked = c.pickable;
        auto who = character({0, 0}, c.items, c.skilled);
        EXPECT_EQ(EntranceSystem::entranceCost(who.get(), *door), c.cost) << c.what;
    }
}

using DoorSpawning = DoorFixture;

TEST_F(DoorSpawning, SplitsTheDoorIntoAGateOnJoints) {
    // The shapes have fixed roles by position: the second one becomes the gate and the third a
    // child of the gate. The body and the collider of the door entity itself are taken away,
    // leaving it as the frame that the gate hangs in.
    auto door = makeDoor({3, -3});
    EntranceComponent& e = entrance(door.get());
    ASSERT_TRUE(e.gateEntity);
    Entity* gate = e.gateEntity.get();
    EXPECT_EQ(gate->parent(), door.get());
    EXPECT_FALSE(door->has<RigidBodyComponent>() || door->has<ColliderComponent>());
    ASSERT_EQ(gate->get<ColliderComponent>()->shapes.size(), 1u) << "the outer door";
    auto* outer = dynamic_cast<kit::Polygon*>(gate->get<ColliderComponent>()->shapes[0].get());
    ASSERT_TRUE(outer);
    // Four corners tell the outer door from the small box, which has three.
    EXPECT_EQ(outer->outline().size(), 4u) << "B";
    ASSERT_FALSE(gate->children().empty());
    Entity* inner = gate->children().front().get();
    ASSERT_EQ(inner->get<ColliderComponent>()->shapes.size(), 1u);
    EXPECT_EQ(dynamic_cast<kit::Polygon*>(inner->get<ColliderComponent>()->shapes[0].get())->outline()[0].x, 1.5) << "C";
    // The hinge and the closing spring sit at opposite ends of the gate, mirrored about the door's
    // origin.
    EXPECT_EQ(*e.hingeOffset, Vec2(256, 0));
    EXPECT_EQ(*e.springOffset, Vec2(-256, 0));
    // The first corner of the outer door is (2, 0.5); |x| is larger than |y|, which makes the door
    // horizontal.
    EXPECT_EQ(e.orientation, nav::EntranceOrientation::horizontal);
    EXPECT_TRUE(e.aiNode->dynamicCost) << "the door's cost is the system's";
    std::vector<Vec2> extras;
    // The door has children of several kinds; those with a waypoint and no EntranceComponent are
    // the two extra waypoints, 0.4 to either side of the door, so that a path can lead up to it
    // and away from it.
    for (const Ref<Entity>& c : door->children())
        if (c->has<AIWaypointComponent>() && !c->has<EntranceComponent>())
            extras.push_back(c->get<TransformComponent>()->get_localPosition());
    EXPECT_EQ(extras, (std::vector<Vec2>{{0, 0.4}, {0, -0.4}}));
    // At rest an unlocked door hangs on its hinge and is drawn shut by the closing spring. The two
    // springs that hold it open and the lock joint exist from the start but stay inactive until
    // the state calls for them.
    EXPECT_TRUE(e.hinge->active() && e.spring->active() && e.hinge->simulated() && e.spring->simulated());
    EXPECT_FALSE(e.openSpringPositive->active() || e.openSpringNegative->active() || e.lock->active());
    EXPECT_FALSE(e.angleLimit->space()) << "never in a space";
    // The lock entity is made together with the door and enters the engine only while the door is
    // locked.
    EXPECT_FALSE(e.lockEntity->alive);
    // The kick has a fixed size and either sign, hence the absolute value.
    EXPECT_NEAR(std::abs(gateBody(door.get()).angularVel()), 0.7, 1e-5) << "ajar, one way or the other";
    // The closed position is an angle of π and not 0, and it is not wrapped into a range around
    // zero; the band of the opening tests is therefore centred on π.
    EXPECT_NEAR(e.getCurrentDoorAngle(), kPi, 1e-6) << "closed, unwrapped";

    engine->removeEntity(door.get());
    // Joints connect bodies in the physics space, so they have to go with the door; one left
    // behind would hold on to a body that no longer exists.
    EXPECT_FALSE(e.hinge || e.spring || e.openSpringPositive || e.openSpringNegative || e.lock || e.lockEntity);
    EXPECT_TRUE(physics->worldSpace->bodies().size() <= 1u) << "at most the world body is left";
}

TEST_F(DoorSpawning, OrientationLockedStartAndIconTint) {
    // The first corner of the outer door is (0.5, 0.5) here, the tie between |x| and |y|, and a
    // tie counts as vertical.
    const std::string square =
        R"([[{"x": 0, "y": 0}, {"x": 0.1, "y": 0}, {"x": 0, "y": 0.1}],
            [{"x": 0.5, "y": 0.5}, {"x": 0.5, "y": -0.5}, {"x": 0.3, "y": -0.5}, {"x": 0.3, "y": 0.5}],
            [{"x": 0.45, "y": 0.4}, {"x": 0.45, "y": -0.4}, {"x": 0.35, "y": -0.4}]])";
    // The sprite is on a child of the icon and not on the icon itself, so tint and visibility have
    // to reach down into the children.
    Value icon = def({entry(TransformComponent::staticClass(), "{}")});
    icon.as<runtime::Record>()->set(
        "children", Value(runtime::newArray({def({entry(TransformComponent::staticClass(), "{}"),
                                                  entry(tarnwick::engine::rendering::SpriteComponent::staticClass(), "{}")})})));
    auto door = makeDoor({3, -3}, R"({"locked": true, "iconTint": 255})", square, false);
    // Spawning reads the icon definition, so makeDoor was told not to add the door and the engine
    // gets it only after the field is set.
    entrance(door.get()).lockedDoorIconDefinition = icon;
    engine->addEntity(door.get());
    EntranceComponent& e = entrance(door.get());
    EXPECT_EQ(e.orientation, nav::EntranceOrientation::vertical) << "|x| = |y|";
    // A door that starts out locked has its lock joint and its lock entity from the first moment,
    // without a lock step having run.
    EXPECT_TRUE(e.lock->active() && e.lock->simulated());
    EXPECT_TRUE(e.lockEntity->alive);
    EXPECT_EQ(e.lockEntity->parent(), door.get());
    EXPECT_EQ(gateBody(door.get()).angularVel(), 0) << "a locked door is not kicked";
    auto icons = door->getChildEntitiesByTag("lockedDoorIcon");
    ASSERT_EQ(icons.size(), 1u);
    auto* sprite = icons[0]->children().front()->get<tarnwick::engine::rendering::SpriteComponent>();
    // The tint from the door's parameters replaces the default of -1.
    EXPECT_EQ(sprite->get_tint(), 255);
    EXPECT_FALSE(sprite->get_visible()) << "hidden after spawning, locked or not";
}

TEST_F(DoorSpawning, AMalformedDoorIsRefusedAndTheRestLoads) {
    // The capture has to exist before the doors are made, since the message is written while they
    // are being added.
    runtime::trace::Capture capture;
    // Too few shapes in two ways, one and none. Either door stays without a gate, and the refusal
    // must not stop the door that comes after it from being built.
    auto single = makeDoor({1, -1}, "{}", R"([[{"x": 2, "y": 0.5}, {"x": 2, "y": -0.5}, {"x": 0, "y": 0}]])");
    auto circle = makeDoor({2, -1}, "{}", "[]");
    circle->get<ColliderComponent>();  // no shapes at all
    auto good = makeDoor({3, -3});
    EXPECT_FALSE(entrance(single.get()).gateEntity || entrance(circle.get()).gateEntity);
    EXPECT_TRUE(entrance(good.get()).gateEntity);
    EXPECT_TRUE(capture.contains("EntranceSystem: the door door has a collider of fewer than two shapes; it is not built"))
        << capture.text();
    // This door never received joints or a gate, so its removal has to cope with all of them being
    // null.
    engine->removeEntity(single.get());  // nothing to clean up
}

using DoorOpening = DoorFixture;

TEST_F(DoorOpening, TheClosedBandAtAFrameOfOneSixtieth) {
    auto door = makeDoor({3, -3});
    EntranceComponent& e = entrance(door.get());
    // The node is fetched so that updateNode can be called directly: no physics step runs between
    // setting an angle and reading the flags.
    EntranceNode* node = entrances->getEntranceNode(&e);
    ASSERT_TRUE(node);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The band is π ± (0.2π + frame time). At one sixtieth that is 0.6283 + 0.0167 = 0.645 to each
    // side, so an offset of 0.62 is inside and 0.66 is outside.
    const double upper = kPi + 0.2 * kPi + kFrame;
    struct Case {
        const char* what;
        double angle, dt;
        bool open, forceOpen, forceClose;
        bool openAfter, forceOpenAfter, forceCloseAfter;
    };
    // Inside the band an open door closes unless forceOpen is set, and forceClose is cleared.
    // Outside it a closed door opens unless forceClose is set, and opening clears forceOpen. The
    // bound itself does not count as inside, so forceClose survives there. An angle that is not a
    // number fails each comparison and a frame time of 0 skips the update, so both leave the flags
    // alone.
    const Case cases[] = {
        {"pi + 0.62 closes an open door", kPi + 0.62, kFrame, true, false, false, false, false, false},
        {"pi + 0.62 with forceOpen stays open", kPi + 0.62, kFrame, true, true, false, true, true, false},
        {"pi clears forceClose", kPi, kFrame, false, false, true, false, false, false},
        {"pi + 0.66 opens a closed door", kPi + 0.66, kFrame, false, true, false, true, false, false},
        {"pi - 0.66 opens to the other side", kPi - 0.66, kFrame, false, false, false, true, false, false},
        {"pushed out with forceClose stays closed", kPi + 0.66, kFrame, false, false, true, false, false, true},
        {"exactly on the bound", upper, kFrame, false, true, true, false, true, true},
        {"not a number", nan, kFrame, true, true, true, true, true, true},
        {"a paused frame", kPi + 2, 0, false, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        e.open = c.open, e.forceOpen = c.forceOpen, e.forceClose = c.forceClose;
        // Sets the gate's angle directly on the body, as if it had swung there.
        gateBody(door.get()).setRotation(c.angle);
        openClose->updateNode(node, c.dt);
        EXPECT_EQ(e.open, c.openAfter) << c.what;
        EXPECT_EQ(e.forceOpen, c.forceOpenAfter) << c.what;
        EXPECT_EQ(e.forceClose, c.forceCloseAfter) << c.what;
    }
    e.open = false, e.forceClose = false;
    gateBody(door.get()).setRotation(kPi - 0.66);
    openClose->updateNode(node, kFrame);
    // Opening exchanges the springs: the closing spring is switched off, and of the two others
    // only the one for the side the gate went to is switched on, so it holds the gate there.
    EXPECT_TRUE(e.openSpringNegative->active() && !e.openSpringPositive->active() && !e.spring->active());
    e.locked = true;
    e.open = false;
    // The gate is still at π - 0.66, outside the band, so only the lock can be what keeps the door
    // from opening.
    openClose->updateNode(node, kFrame);
    EXPECT_FALSE(e.open) << "a locked door stands still";
}

TEST_F(DoorOpening, AGateSwungOpenIsHeldThenSwingsShut) {
    auto door = makeDoor({3, -3});
    EntranceComponent& e = entrance(door.get());
    bool opened = false;
    for (int i = 0; i < 60 && !opened; ++i) {
        // The speed is set anew in each frame, since the closing spring works against a single
        // push.
        gateBody(door.get()).setAngularVel(3);  // pushed by someone walking through
        frame(), opened = e.open;
    }
    EXPECT_TRUE(opened) << "pushed out of the band: " << e.getCurrentDoorAngle();
    // On two bools the inequality means exactly one: the gate is held on one side, never pulled to
    // both.
    EXPECT_TRUE(e.openSpringPositive->active() != e.openSpringNegative->active());
    openClose->closeDoor(e);
    // The gate is still outside the band when the closing spring takes over. Without forceClose
    // the next update would see it there and open the door again; the flag is dropped when the
    // gate is back inside, which is what the loop waits for.
    e.forceClose = true;
    bool shut = false;
    for (int i = 0; i < 600 && !shut; ++i) frame(), shut = !e.forceClose;
    EXPECT_TRUE(shut) << "the closing spring brought the gate back into the band: " << e.getCurrentDoorAngle();
    EXPECT_FALSE(e.open);
}

TEST_F(DoorOpening, TheCloseStepWalksToTheGateAndShutsTheDoor) {
    auto door = makeDoor({3, -3});
    EntranceComponent& e = entrance(door.get());
    Entity* gate = e.gateEntity.get();
    const Vec2 gateAt = gate->get<TransformComponent>()->get_position();
    // The step refers to the gate and not to the door, because the gate is the part that moves and
    // that has to be reached.
    auto result = openClose->close(nav::EntranceStep{Ref<Entity>(gate)}, nullptr, nullptr);
    ASSERT_TRUE(result);
    auto* step = static_cast<nav::CloseAINode*>(result->nodes.front().get());
    EXPECT_EQ(runtime::getField(step->toStep(), "name"), Value("close"));
    // Turned back into plain step data, the node must keep its name and its gate, so that the same
    // step could be made from it again.
    EXPECT_EQ(runtime::getField(runtime::getField(step->toStep(), "params"), "entranceEntity"), Value(Ref<Entity>(gate)));
    auto far = character(gateAt + Vec2(1.2, 0));
    AIComponentNode n = executor(far.get());
    // Opened by hand, so that the change to closed can be credited to the step.
    e.open = true;
    EXPECT_FALSE(openClose->handleCloseNode(*step, n, kFrame)) << "1.2 away: seeks the gate";
    // The reach lies between 1.09 and 1.2: from 1.2 the step keeps walking and returns false, from
    // 1.09 it does its work and reports that it is finished.
    auto near = character(gateAt + Vec2(1.09, 0));
    n = executor(near.get());
    EXPECT_TRUE(openClose->handleCloseNode(*step, n, kFrame));
    EXPECT_TRUE(bool(step->killme));
    EXPECT_FALSE(e.open);
    // The step only starts the closing. The flag keeps the door counted as closed while the gate
    // is still on its way back.
    EXPECT_TRUE(e.forceClose);
    EXPECT_TRUE(e.spring->active());
}

using DoorLocks = DoorFixture;

TEST_F(DoorLocks, FiddleFirstThenChangeTheDoor) {
    auto fiddlerRef = runtime::make<Fiddler>();
    Fiddler& fiddler = *fiddlerRef;
    engine->addSystem(&fiddler, 6, &game);
    // Run a second time because the fiddler joined the engine after SetUp had already initialised
    // the system.
    entrances->init();
    auto door = makeDoor({3, -3}, R"({"keyName": "red", "lockTime": 2.5})");
    EntranceComponent& e = entrance(door.get());
    auto holder = character({0, 0}, {{"key", "red"}});
    AIComponentNode n = executor(holder.get());
    auto lock = runtime::make<nav::LockAINode>(e.gateEntity.get());
    plan(holder.get()).push(lock);
    // The first call does not touch the door. It asks for the special action with the door's
    // lockTime and puts the answered node in front of the lock step, which moves to index 1; the
    // lock step gets its second call when that action is over.
    EXPECT_FALSE(entrances->handleLockNode(*lock, n, kFrame)) << "the special action goes first";
    EXPECT_EQ(fiddler.durations, std::vector<double>{2.5});
    EXPECT_EQ(plan(holder.get()).length(), 2);
    EXPECT_EQ(plan(holder.get()).steps[1], lock);
    EXPECT_FALSE(e.locked);
    EXPECT_TRUE(entrances->handleLockNode(*lock, n, kFrame));
    // Locking exchanges the joints as well: the lock joint holds the gate, while hinge and spring
    // are switched off so that they do not work against it.
    EXPECT_TRUE(e.locked && !e.open && e.lock->active() && !e.hinge->active() && !e.spring->active());
    EXPECT_TRUE(e.lockEntity->alive);
    EXPECT_TRUE(bool(lock->killme));

    auto unlock = runtime::make<nav::UnlockAINode>(e.gateEntity.get());
    fiddler.refuse = true;
    runtime::trace::Capture capture;
    // A refusal must not leave the character stuck at the door: the missing action is reported,
    // and the door is unlocked in the same call.
    EXPECT_TRUE(entrances->handleUnlockAINode(*unlock, n, kFrame)) << "no fiddling: it finishes at once";
    EXPECT_TRUE(capture.contains("cannot perform the special action \"fiddleWithLock\"")) << capture.text();
    EXPECT_FALSE(e.locked);
    EXPECT_FALSE(e.lockEntity->alive);
    EXPECT_TRUE(e.hinge->active() && e.spring->active() && !e.lock->active());
    // Taken out of the engine before the test's own reference to it ends.
    engine->removeSystem(&fiddler);
}

TEST_F(DoorLocks, AGroupChangesTogether) {
    // Three doors share a group but not a key: the second wants a blue one and the third names
    // none. The holder has only the red key for the first.
    auto a = makeDoor({1, -3}, R"({"keyName": "red", "group": "vault", "locked": true})");
    auto b = makeDoor({5, -3}, R"({"keyName": "blue", "group": "vault", "locked": true})");
    auto c = makeDoor({9, -3}, R"({"group": "vault", "locked": true})");
    auto alone = makeDoor({9, -7}, R"({"group": "", "locked": true})");
    auto holder = character({0, 0}, {{"key", "red"}});
    AIComponentNode n = executor(holder.get());
    auto unlock = runtime::make<nav::UnlockAINode>(entrance(a.get()).gateEntity.get());
    // No system for special actions is in the engine here, so a single call unlocks the door. The
    // change then goes to each door of the group, whatever key it names, while the fourth door,
    // outside the group, stays locked.
    EXPECT_TRUE(entrances->handleUnlockAINode(*unlock, n, kFrame));
    EXPECT_FALSE(entrance(a.get()).locked || entrance(b.get()).locked || entrance(c.get()).locked);
    EXPECT_TRUE(entrance(alone.get()).locked);
}

TEST_F(DoorLocks, PickingSpendsTheLastLockpickFound) {
    auto door = makeDoor({3, -3}, R"({"keyName": "grayKey", "locked": true})");
    EntranceComponent& e = entrance(door.get());
    auto picker = character({0, 0}, {}, true);
    give(picker.get(), "lockpick", "first", 1);
    // The stack is added after the single lockpick, so being the last one found makes it the one
    // that pays: 3 becomes 2.
    Entity* stack = give(picker.get(), "lockpick", "stack", 3);
    EXPECT_TRUE(EntranceSystem::canPickLock(picker.get(), door.get()));
    AIComponentNode n = executor(picker.get());
    auto pick = runtime::make<nav::PickLockAINode>(e.gateEntity.get());
    EXPECT_TRUE(entrances->handlePickLockNode(*pick, n, kFrame));
    EXPECT_FALSE(e.locked);
    EXPECT_EQ(stack->get<vesker::components::ItemComponent>()->amount, 2);
    auto* inventory = picker->get<vesker::components::InventoryComponent>();
    // With the stack gone, only the single lockpick is left for the second attempt.
    inventory->removeItem(stack);
    entrances->lockEntrance(e, nullptr);
    // A fresh step, since the earlier one is already finished.
    pick = runtime::make<nav::PickLockAINode>(e.gateEntity.get());
    EXPECT_TRUE(entrances->handlePickLockNode(*pick, n, kFrame));
    // Spending the only lockpick takes the item out of the inventory and does not leave it there
    // with an amount of 0.
    EXPECT_FALSE(inventory->hasItemOfType("lockpick")) << "the last one is gone";

    auto loose = runtime::make<nav::PickLockAINode>(picker.get());  // no door parent
    // The step's entity is a character and has no door above it. The handler returns true at once,
    // so the plan moves on, but it does not mark the step as killed.
    EXPECT_TRUE(entrances->handlePickLockNode(*loose, n, kFrame));
    EXPECT_FALSE(bool(loose->killme)) << "ends at once, as unlock and lock do";
}

using DoorReaction = DoorFixture;

TEST_F(DoorReaction, ACrewMemberStopsAndReports) {
    auto door = makeDoor({3, -3}, R"({"keyName": "red", "locked": true})");
    auto crew = character({0, 0});
    // The UserCommandComponent is what makes this character a crew member and leads to a different
    // reaction from that of the guard in the next test.
    crew->add(Component::create<vesker::control::UserCommandComponent>());
    Plan& p = plan(crew.get());
    auto doorStep = Ref<AINode>(entrance(door.get()).aiNode);
    p.push(doorStep);
    p.push(runtime::make<AINode>(nullptr, Vec2(5, -3)));
    p.push(runtime::make<AINode>(nullptr, Vec2(7, -3)));
    AIComponentNode n = executor(crew.get());
    EXPECT_TRUE(entrances->entranceAINodeHandler(static_cast<nav::EntranceAINode&>(*doorStep), n, kFrame));
    // The steps behind the door cannot be reached and are dropped, while the door step itself
    // stays.
    EXPECT_EQ(p.length(), 1) << "[door, A, B] becomes [door]";
    EXPECT_TRUE(crew->get<AIComponent>()->checkState);
    auto icons = door->getChildEntitiesByTag("lockedDoorIcon");
    ASSERT_EQ(icons.size(), 1u);
    // back() needs a queue that is not empty, so this check has to stop the test.
    ASSERT_FALSE(ai->triggerQueue.empty());
    EXPECT_EQ(ai->triggerQueue.back().name, "doorIsLocked");

    // Running into the gate: the whole plan goes, and not again for 2 s.
    auto goerRef = Component::create<nav::EntranceGoerComponent>();
    auto* goer = goerRef.get();
    crew->add(goer);
    // Set to 0 so that the first contact is reacted to at once.
    goer->ranOnLockedDoorCooldown = 0;
    crew->add(Component::create<ColliderComponent>(parse(R"({"radius": 0.3})")));
    crew->add(Component::create<RigidBodyComponent>(parse(R"({"isDynamic": true})")));
    auto* collider = crew->get<ColliderComponent>();
    p.push(runtime::make<AINode>(nullptr, Vec2(5, -3)));
    // The contact is written in by hand, so the reaction can be tested without the physics
    // bringing the two together.
    collider->collidingWithEntities = {entrance(door.get()).gateEntity.get()};
    nav::EntranceGoerNode goerNode;
    goerNode.entity = crew.get(), goerNode.ai = crew->get<AIComponent>(), goerNode.collider = collider,
    goerNode.entranceGoer = goer;
    entrances->updateNode(&goerNode, kFrame);
    EXPECT_TRUE(p.empty());
    // The cool-down keeps a character that still touches the gate from losing each new plan at
    // once. It counts down with the frame time: after an update of 1.0 it stands at 1.0, and the
    // plan given in the meantime survives.
    EXPECT_EQ(goer->ranOnLockedDoorCooldown, 2.0);
    p.push(runtime::make<AINode>(nullptr, Vec2(5, -3)));
    entrances->updateNode(&goerNode, 1.0);
    EXPECT_EQ(p.length(), 1) << "cooling down";
    EXPECT_EQ(goer->ranOnLockedDoorCooldown, 1.0);
    entrances->updateNode(&goerNode, 0);
    EXPECT_EQ(goer->ranOnLockedDoorCooldown, 1.0) << "a paused frame";
    collider->collidingWithEntities.clear();  // the contact was the test's, not the physics system's
}

TEST_F(DoorReaction, AKeyHolderUnlocksAndAGuardWithoutIsSurprised) {
    auto door = makeDoor({3, -3}, R"({"keyName": "red", "locked": true})");
    // Both characters get the same node, the one that belongs to the door, just as paths through
    // one door would share it.
    auto doorStep = Ref<AINode>(entrance(door.get()).aiNode);
    auto keyHolder = character({0, 0}, {{"key", "red"}});
    auto guard = character({0, 0});
    for (Entity* who : {keyHolder.get(), guard.get()}) {
        SCOPED_TRACE(who == keyHolder.get() ? "the key holder" : "the guard");
        plan(who).push(doorStep);
        plan(who).push(runtime::make<AINode>(nullptr, Vec2(5, -3)));
        // Cleared first, so that the flag found afterwards comes from this reaction.
        who->get<AIComponent>()->checkState = false;
        AIComponentNode n = executor(who);
        EXPECT_TRUE(entrances->entranceAINodeHandler(static_cast<nav::EntranceAINode&>(*doorStep), n, kFrame));
    }
    // The plan is now the door, the new unlock step and the walk. The key holder keeps its way and
    // only gains a step, so its state need not be checked again.
    ASSERT_EQ(plan(keyHolder.get()).length(), 3);
    EXPECT_EQ(plan(keyHolder.get()).steps[1]->getClass(), &nav::UnlockAINode::staticClass()) << "right after the door";
    EXPECT_FALSE(keyHolder->get<AIComponent>()->checkState);
    EXPECT_TRUE(guard->get<AIComponent>()->checkState);
    std::vector<std::string> events;
    for (const auto& queued : ai->triggerQueue) events.push_back(queued.name);
    // The single event comes from the guard; having the key means no surprise.
    EXPECT_EQ(events, std::vector<std::string>{"doorIsLockedSuprised"});

    // With a lock step in the plan the door only stops the character.
    AIComponentNode n = executor(keyHolder.get());
    // The plan holds an unlock step by now. The handler sees that the lock is being dealt with,
    // ends its step and leaves the door as the current node.
    EXPECT_TRUE(entrances->entranceAINodeHandler(static_cast<nav::EntranceAINode&>(*doorStep), n, kFrame));
    EXPECT_EQ(keyHolder->get<AIComponent>()->currentNode, doorStep);
}

TEST_F(DoorReaction, ADestroyedGateLetsEveryoneThrough) {
    auto door = makeDoor({3, -3}, R"({"locked": true})");
    EntranceComponent& e = entrance(door.get());
    // Only the gate is removed, as when it is shot to pieces; the door entity stays and has to
    // notice the loss in its next update.
    engine->removeEntity(e.gateEntity.get());
    frame(0);
    EXPECT_FALSE(e.destroyed) << "not noticed in a paused frame";
    frame();
    EXPECT_TRUE(e.destroyed);
    // Destruction also takes away the lock and the joints, so nothing of the old state can block
    // the way.
    EXPECT_FALSE(e.locked);
    EXPECT_FALSE(e.hinge || e.gateEntity);
    auto nobody = character({0, 0});
    // The character has neither key nor lockpick. While the door was locked that meant -1; a
    // destroyed door costs 0.
    EXPECT_EQ(EntranceSystem::entranceCost(nobody.get(), e), 0);
}

}  // namespace
}  // namespace navigation_test
