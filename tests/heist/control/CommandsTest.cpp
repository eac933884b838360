// The command system on a small walking level: what it registers and how its handlers answer
// once it has left; how orders enter the queue; the order node's handler and the step
// "userCommand"; possible actions; group moves; facing.
#include <cmath>
#include <numbers>

#include "CommandsFixture.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/game/PauseSystem.h"
#include "engine/navigation/NavigationNodes.h"
#include "heist/components/CharacterComponents.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/navigation/EntranceComponent.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "support/testlevel/HandDrivenPointers.h"

namespace commands_testing {
namespace {

using tarnwick::engine::ai::CheckStateAINode;

// Plan nodes by class name, " " between them.
std::string describe(const Plan& plan) {
    // Keeps the part of each class name behind the last dot. For a name without a dot rfind
    // returns npos, and npos + 1 wraps to 0, which keeps the whole name. An empty plan gives an
    // empty string.
    std::string out;
    for (const auto& n : plan.steps) out += (out.empty() ? "" : " ") + n->getClass()->name().substr(n->getClass()->name().rfind('.') + 1);
    return out;
}

using Commands = CommandsFixture;

TEST_F(Commands, RegistersItsVocabularyAndItsHandlersGoQuietOnceItHasLeft) {
    ASSERT_TRUE(ai->stepHandler("userCommand"));
    Entity* e = crew(2, 2);
    auto order = runtime::make<UserCommandAINode>(e, action(definition({{"name", Value("move")}})), nullptr);
    ASSERT_TRUE(ai->nodeHandler(*order));
    EXPECT_TRUE(ai->triggerCallbacks.contains("userCommandFailed"));
    EXPECT_TRUE(ai->triggerCallbacks.contains("userCommandSucceed"));

    // The same params are used before and after the system leaves, so the different answers can
    // only come from its leaving.
    const Value params = runtime::getField(order->toStep(), "params");
    EXPECT_TRUE((*ai->stepHandler("userCommand"))(params, e, nullptr)) << "toStep's params build the node again";
    // The handlers stay registered with the AI system after this, so they are still called and
    // have to cope with a command system that is no longer in the engine. The step handler answers
    // with no solution; the node handler reports the node as finished, since anything else would
    // leave the executor stuck on it.
    engine->removeSystem(commands.get());
    EXPECT_FALSE((*ai->stepHandler("userCommand"))(params, e, nullptr)) << "no solution after leaving";
    // Gives the executor a node to stand on, so that the lack of one is not the reason why nothing
    // is queued.
    aiOf(e).currentNode = Ref<AINode>(waypoint(2, 2));
    EXPECT_TRUE((*ai->nodeHandler(*order))(*order, *aiNode(e), 0.1)) << "finished";
    EXPECT_FALSE(queue(e)) << "and nothing spliced into a queue";
}

TEST_F(Commands, TheStepRebuildsTheOrderForItsExecutorOrTracesAMissingAction) {
    grid(5, 5);
    Entity* e = crew(1, 1);
    const auto order = runtime::make<UserCommandAINode>(e, action(definition({{"name", Value("steal")}})), nullptr, "pick");
    const Value params = runtime::getField(order->toStep(), "params");
    EXPECT_EQ(runtime::toString(runtime::getField(params, "equip")), "pick");
    // The params were written for an order of `e`. Run by `other`, the rebuilt node must name
    // `other`, while the action and the item to equip are carried over as they were.
    Entity* other = crew(3, 3);
    auto answer = (*ai->stepHandler("userCommand"))(params, other, nullptr);
    ASSERT_TRUE(answer);
    auto* rebuilt = dynamic_cast<UserCommandAINode*>(answer->nodes.front().get());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->entity.get(), other) << "the step's executing entity";
    EXPECT_EQ(rebuilt->action, order->action);
    EXPECT_EQ(rebuilt->equip, "pick");

    runtime::trace::Capture capture;
    // The number 3 stands where an action record is expected. The handler gives no solution and
    // traces the reason instead of building a node without an action.
    EXPECT_FALSE((*ai->stepHandler("userCommand"))(Value(record({{"action", Value(3)}})), other, nullptr));
    EXPECT_TRUE(capture.contains("no action record")) << capture.text();
}

TEST_F(Commands, InsertingStepsKeepsTheRunningNodeFirstAndChecksTheStateAfter) {
    auto a = runtime::make<AINode>();
    auto b = runtime::make<AINode>();
    auto running = runtime::make<AINode>();
    const Plan two({a, b});
    // A null plan is allowed and gives a new one: the two steps, then a state check at the end.
    EXPECT_EQ(describe(*UserCommandSystem::insertStepsToPlan(two, nullptr)), "AINode AINode CheckStateAINode");
    auto plan = runtime::make<Plan>(std::vector<Ref<AINode>>{running});
    // The running node keeps index 0 because it is the one being carried out; the new steps go in
    // right behind it. That gives 1 + 2 steps + 1 check = 4.
    plan = UserCommandSystem::insertStepsToPlan(two, plan);
    ASSERT_EQ(plan->length(), 4);
    EXPECT_EQ(plan->steps[0], running);
    EXPECT_EQ(plan->steps[1], a);
    EXPECT_EQ(plan->steps[2], b);
    EXPECT_TRUE(dynamic_cast<CheckStateAINode*>(plan->steps[3].get()));
    // With no steps to insert even the state check is left out, or a plan would grow by one node
    // for nothing.
    auto unchanged = runtime::make<Plan>(std::vector<Ref<AINode>>{running});
    EXPECT_EQ(UserCommandSystem::insertStepsToPlan(Plan(), unchanged)->length(), 1) << "no steps, no check";
}

TEST_F(Commands, OrdersReplaceQueueOrJumpTheQueue) {
    grid(6, 6);
    Entity* e = crew(1, 1);
    UserCommandNode& n = node(e);
    const Value walk = definition({{"name", Value("walk")}});
    const Value now = definition({{"name", Value("now")}, {"executeImmediately", Value(true)}});
    const Value fromWaypoint = definition({{"name", Value("door")}, {"gotoWaypoint", Value(true)}});

    // Cleared first, so that finding it true afterwards shows that a refused order also asks the
    // AI to check its state again.
    aiOf(e).checkState = false;
    // The action asks for a waypoint and the third argument, the waypoint, is null. The order is
    // dropped before it reaches the queue or gets a marker.
    EXPECT_FALSE(commands->giveCommand(n, action(fromWaypoint), nullptr)) << "refused without a waypoint";
    EXPECT_FALSE(queue(e));
    EXPECT_TRUE(aiOf(e).checkState);
    EXPECT_EQ(markers(e), 0);

    commands->giveCommand(n, action(walk, nullptr, {2, 2}), nullptr);
    // Replaces the order to (2, 2) together with its marker, so one of each is left and not two.
    commands->giveCommand(n, action(walk, nullptr, {3, 3}), nullptr);
    EXPECT_EQ(queue(e)->length(), 1) << "without Shift a fresh queue";
    EXPECT_EQ(markers(e), 1);
    // The fourth argument stands for the Shift key.
    commands->giveCommand(n, action(walk, nullptr, {4, 4}), nullptr, true);
    EXPECT_EQ(queue(e)->length(), 2) << "with Shift at the end";
    EXPECT_EQ(markers(e), 2);
    // Held by a Ref so that the node can be compared after the queue has been rearranged.
    auto first = queue(e)->steps[0];
    // Given without Shift, which for `walk` would empty the queue. An order marked
    // executeImmediately keeps the waiting ones and goes in front, so the length rises from 2 to
    // 3.
    commands->giveCommand(n, action(now), nullptr, false);
    ASSERT_EQ(queue(e)->length(), 3);
    EXPECT_EQ(queue(e)->steps[1], first) << "put first, the others behind it";
    EXPECT_EQ(static_cast<UserCommandAINode&>(*queue(e)->steps[0]).toString(), "UC: now");
    EXPECT_EQ(markers(e), 2) << "no marker for an order put first";

    // Put into the queue directly, since here it only has to be present when the next order comes.
    queue(e)->push(runtime::make<vesker::systems::UseWeaponOnTargetAINode>());
    auto stop = definition({{"name", Value("flee")},
                            {"shouldStopAggression", Value(runtime::newFunction([](runtime::Args) { return Value(true); }))}});
    // With Shift the order would normally become the fifth entry. Since shouldStopAggression
    // answers true and a weapon use is queued, the four entries are thrown out first and the new
    // order is left alone.
    commands->giveCommand(n, action(stop), nullptr, true);
    EXPECT_EQ(queue(e)->length(), 1) << "a weapon use in the queue empties it";
}

TEST_F(Commands, ASnappingOrderFollowsItsTargetAndKeepsTheLastPlaceOnceItIsGone) {
    Entity* e = crew(1, 1);
    Entity* safe = place({3, 3}, record({{"isDynamic", Value(false)}}), record({{"radius", Value(0.3)}}));
    // The click at (9, 9) is far from the target on purpose: a snapping action must report the
    // target's place and not the click. `fixed` has the same target but no snap flag, and so keeps
    // its own (2, 2).
    auto snap = action(definition({{"name", Value("steal")}, {"snapIndicatorToTargetPosition", Value(true)}}), safe, {9, 9});
    auto fixed = action(definition({{"name", Value("walk")}}), safe, {2, 2});
    commands->giveCommand(node(e), snap, nullptr);
    commands->giveCommand(node(e), fixed, nullptr, true);
    // Moves the target after the orders were given, so the position can't have been copied when
    // the action was made.
    safe->get<TransformComponent>()->localPositionFromValues(4, 3);
    EXPECT_EQ(snap->currentPosition(), Vec2(4, 3));
    EXPECT_EQ(*queue(e)->steps[0]->getPosition(), Vec2(4, 3)) << "the order's node too";
    EXPECT_EQ(fixed->currentPosition(), Vec2(2, 2));
    // From here on the target's transform no longer counts. It is moved once more to (7, 7), and
    // the action has to stay at (4, 3), which was read while the target was still in the engine.
    engine->removeEntity(safe);
    safe->get<TransformComponent>()->localPositionFromValues(7, 7);
    EXPECT_EQ(snap->currentPosition(), Vec2(4, 3)) << "the last place read";
}

// The handler's prefixes: a walk to the coordinates when far and free, a walk to the waypoint
// when it is not where the executor stands.
TEST_F(Commands, TheHandlerPrefixesTheWalksAndReportsTheOutcome) {
    grid(6, 6);
    struct Case {
        const char* what;
        Vec2 executor, target;
        bool coordinates, waypoint;
        const char* expected;  // the queue after the handler, by class
    };
    // The squared distance decides about the walk to coordinates: from (1, 1) to (4, 4) it is 9 +
    // 9 = 18, to (1.2, 1.2) it is 0.04 + 0.04 = 0.08 and so under 0.1. In the last row the
    // waypoint node itself is put in front, which is why a plain AINode appears. The definitions
    // have no steps, so without a walk nothing is queued at all.
    const Case cases[] = {
        {"far: walks to the coordinates", {1, 1}, {4, 4}, true, false, "GotoCoordinatesAINode CheckStateAINode"},
        {"within 0.1 squared: no walk", {1, 1}, {1.2, 1.2}, true, false, ""},
        {"a waypoint elsewhere", {1, 1}, {4, 4}, false, true, "AINode CheckStateAINode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* e = crew(c.executor.x, c.executor.y);
        frame();
        // Set by hand so that the executor has a known start: node (1, 1) differs from the
        // waypoint (4, 4) in the last row.
        aiOf(e).currentNode = Ref<AINode>(at(1, 1));
        auto d = definition({{"name", Value("go")}, {"gotoCoordinates", Value(c.coordinates)}, {"gotoWaypoint", Value(c.waypoint)}});
        auto order = runtime::make<UserCommandAINode>(e, action(d, nullptr, c.target), c.waypoint ? at(4, 4) : nullptr);
        EXPECT_TRUE(commands->handleUserCommandAINode(*order, *aiNode(e), 0.1));
        Plan* q = queue(e);
        // The second row leaves no queue behind, so the plan may be null here.
        std::string got = q ? describe(*q) : "";
        EXPECT_EQ(got, c.expected);
        ASSERT_FALSE(ai->triggerQueue.empty());
        // The trigger follows from whether anything was put into the queue. The handler returns
        // true in both cases, because its node is finished either way; the outcome is known from
        // the trigger alone.
        EXPECT_EQ(ai->triggerQueue.back().name, got.empty() ? "userCommandFailed" : "userCommandSucceed");
        EXPECT_EQ(ai->triggerQueue.back().entities->front().get(), e) << "to the executing entity alone";
        // Takes the crew member out so that the next row begins with one executor in the level.
        engine->removeEntity(e);
    }
}

// A door order names the gate, a child of the door entity: it is carried out from an
// ordinary waypoint beside the door, never from the door's own node in the doorway, where the
// executor would hold the leaf. Here the door's node is the only waypoint within the first
// radius, and a plain waypoint lies 1 unit away.
TEST_F(Commands, ADoorIsWorkedFromAWaypointBesideItNotFromItsOwnNode) {
    // Makes the door's node count as a waypoint, so that it is a real candidate in the search.
    // Without this the test would pass simply because the node is unknown.
    ai->registerWaypointNodeType(vesker::navigation::EntranceNode::nodeClass());
    AINode* w0 = waypoint(0, 0);
    AINode* beside = waypoint(1, 0);
    arcs.emplace_back(w0, beside);
    auto door = Entity::construct({}, nullptr, false, "door");
    auto place = Component::create<TransformComponent>();
    place->localPositionFromValues(2, 0);
    door->add(place.get());
    door->add(Component::create<vesker::navigation::EntranceComponent>().get());
    engine->addEntity(door.get());
    AINode* doorNode = door->get<vesker::navigation::EntranceComponent>()->aiNode.get();
    // The graph is w0, beside, door node in one line, so the door's node is reachable and isn't
    // left out for want of a path.
    arcs.emplace_back(beside, doorNode);
    auto gate = Entity::construct({}, nullptr, false, "gate");
    // The gate's local position stays at its default, so it lies at the door's place, (2, 0), and
    // the door's node is the nearest for both targets.
    gate->add(Component::create<TransformComponent>().get());
    gate->set_parent(door.get());
    engine->addEntity(gate.get());
    Entity* e = crew(0, 0);
    frame();
    // The door can be named directly or through its child, so the search has to recognise the
    // door's own node in both cases. The executor stands at w0, but `beside` is the plain waypoint
    // nearer to the target.
    for (Entity* target : {gate.get(), door.get()}) {
        SCOPED_TRACE(*target->name);
        EXPECT_EQ(commands->findNearestWaypointOfTargetToExecutorPosition(target, {0, 0}, e), beside);
    }
}

TEST_F(Commands, AnOrderNamingAnUnknownStepFailsWithThePlannersWarning) {
    grid(4, 4);
    Entity* e = crew(1, 1);
    frame();
    aiOf(e).currentNode = Ref<AINode>(at(1, 1));
    // No handler is registered for the step "tango", so the planner can't solve the plan. The
    // handler still finishes its node and reports the failure by trigger, with no queue made.
    auto d = definition({{"name", Value("dance")}, {"steps", list({Value(record({{"name", Value("tango")}}))})}});
    auto order = runtime::make<UserCommandAINode>(e, action(d, nullptr, {3, 3}), nullptr);
    runtime::trace::Capture capture;
    EXPECT_TRUE(commands->handleUserCommandAINode(*order, *aiNode(e), 0.1));
    EXPECT_TRUE(capture.contains("WARNING: Could not find step: tango for state: solvabilityCheck")) << capture.text();
    EXPECT_EQ(ai->triggerQueue.back().name, "userCommandFailed");
    EXPECT_FALSE(queue(e));
}

TEST_F(Commands, PossibleActionsAreOfferedOnceSortedWithinReachAndBadEntriesAreSkipped) {
    Entity* e = crew(0, 0);
    Entity* near = place({0.2, 0}, record({{"isDynamic", Value(false)}}), record({{"radius", Value(0.1)}}));
    Entity* far = place({0.5, 0}, record({{"isDynamic", Value(false)}}), record({{"radius", Value(0.1)}}));
    auto named = [](const char* name, int priority) {
        return definition({{"name", Value(name)}, {"priority", Value(priority)}});
    };
    // Holds a repeated name and a null entry, so that dropping duplicates and skipping bad entries
    // are tested on one entity.
    near->add(Component::create<ActionableComponent>(Value(record(
                  {{"actionDefinitions", list({named("use", 4), named("use", 4), named("shoot", 0), Value()})}})))
                  .get());
    far->add(Component::create<ActionableComponent>(Value(record({{"actionDefinitions", list({named("use", 4), named("go", 8)})}})))
                 .get());
    runtime::trace::Capture capture;
    // The farther entity comes first, so that the order expected below can only come from sorting.
    // The priorities are shoot 0, use 4 from each target and go 8, which makes four actions in
    // all.
    commands->possiblyActionableEntities = {far, near};
    auto all = commands->getAllPossibleActions({0, 0});
    std::string order;
    for (auto& a : all) order += runtime::toString(runtime::getField(a->definition, "name")) + " ";
    EXPECT_EQ(order, "shoot use use go ") << "each target offers a name once; lowest priority first";
    EXPECT_TRUE(commands->possiblyActionableEntities.empty());
    // The call above emptied the list, so it has to be filled again. The second pass meets the
    // same null entry and must not trace it a second time.
    commands->possiblyActionableEntities = {near};
    (void)commands->getAllPossibleActions({0, 0});
    EXPECT_EQ(capture.lines().size(), 1u) << "traced once per entity: " << capture.text();
    EXPECT_TRUE(capture.contains("not an action record"));

    auto mine = commands->getPossibleActionsForEntity({0, 0}, node(e), all, nullptr);
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->size(), 4u);
    EXPECT_EQ((*mine)[1]->target.get(), near) << "equal priorities: the nearer target first";

    // The target lies at x = 0.2 and the pointer at distance + 0.2, so `distance` is the gap
    // between them. The limit of 1 is exclusive: 1.0 is refused and 0.99 is kept.
    for (const auto& [distance, kept] : {std::pair{1.0, false}, std::pair{0.99, true}}) {
        auto reach = definition({{"name", Value("r")}, {"targetPositionMustBeWithinReach", Value(true)}});
        auto found = commands->getPossibleActionsForEntity({distance + 0.2, 0}, node(e), {action(reach, near)}, nullptr);
        EXPECT_EQ(found.has_value(), kept) << distance;
    }
    // Callers have to tell two kinds of "nothing" apart: no value when there was no action left to
    // consider, and an empty list when there were some but isPossibleForEntity refused them all.
    EXPECT_FALSE(commands->getPossibleActionsForEntity({0, 0}, node(e), {}, nullptr)) << "nothing to consider";
    auto refused = definition({{"name", Value("no")}, {"isPossibleForEntity",
                                                        Value(runtime::newFunction([](runtime::Args) { return Value(false); }))}});
    auto none = commands->getPossibleActionsForEntity({0, 0}, node(e), {action(refused, near)}, nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty()) << "all refused: an empty list";
}

TEST_F(Commands, CrewAndObstacleChecksRejectActionsAtThePointer) {
    Entity* e = crew(0, 0);
    solidWall(1.5, 0, 1, 4);  // its face at x = 1
    auto move = definition({{"name", Value("move")}, {"checkForUserCommandedCharacters", Value(true)},
                            {"checkForStaticObstacles", Value(true)}});
    // An action of the character's own needs no target under the pointer, so the calls below pass
    // an empty list and still get a result.
    e->get<UserCommandComponent>()->ownActionDefinitions = runtime::newArray({move});
    frame();
    struct Case {
        Vec2 at;
        bool offered;
    };
    // At 0.2 the pointer is too close to the crew member at the origin, at 0.5 it is clear of
    // both. At 0.75 it is 0.25 from the wall's face and refused, at 0.7 it is 0.3 away and
    // allowed, so the clearance needed lies between these. The last point is at y = -1, still
    // beside the wall, which reaches from -2 to 2.
    for (const Case& c : {Case{{0.2, 0}, false}, Case{{0.5, 0}, true}, Case{{0.75, 0}, false}, Case{{0.7, -1}, true}}) {
        SCOPED_TRACE(c.at.toString());
        auto found = commands->getPossibleActionsForEntity(c.at, node(e), {}, nullptr);
        ASSERT_TRUE(found);
        EXPECT_EQ(!found->empty(), c.offered) << c.at.toString();
    }
}

TEST_F(Commands, AGroupMoveSpreadsAroundTheClickAndPullsBackFromAWall) {
    Entity* a = crew(1, 2);
    Entity* b = crew(5, 2);
    frame();
    auto move = definition({{"name", Value("move")}});
    auto ma = action(move), mb = action(move);
    // The click lies halfway between the two movers, so each should be given the destination on
    // its own side. Each is 0.375 from the click, which puts them 0.75 apart, and the tolerance
    // allows for rounding.
    commands->worldPosition = {3, 2};
    commands->placeGroupMove({{&node(a), ma}, {&node(b), mb}});
    EXPECT_NEAR((ma->currentPosition() - Vec2(3, 2)).length(), 0.375, 1e-9);
    EXPECT_LT(ma->currentPosition().x, 3) << "on its mover's side";
    EXPECT_GE((mb->currentPosition() - ma->currentPosition()).length(), 0.75 - 1e-9);

    solidWall(4.5, 0, 1, 10);  // faces at x = 4 and 5
    frame();
    // One destination on the click itself and two behind the wall, all on one line, so that the
    // shifts can be followed along x. The order in the list matters, because the first hit moves
    // the whole formation.
    auto centre = action(move, nullptr, {3, 0}), through = action(move, nullptr, {6, 0});
    auto also = action(move, nullptr, {7, 0});
    commands->worldPosition = {3, 0};
    commands->raytracePositions({centre.get(), through.get(), also.get()});
    // The direction from the click to this destination has length zero; normalising it would give
    // NaN, which would then spread into the position.
    EXPECT_TRUE(std::isfinite(centre->currentPosition().y)) << "a destination at the click has no direction: skipped";
    // The ray from x = 3 towards 6 meets the face at 4. The overshoot is 6 - 4 = 2, and a tenth is
    // added to keep clear of the wall, so the shift is 2.2 and the destination 3.8.
    EXPECT_NEAR(through->currentPosition().x, 3.8, 1e-6) << "overshoot 2, back 2.2";
    EXPECT_NEAR(centre->currentPosition().x, 0.8, 1e-6) << "the whole formation moves with the first hit";
    // First moves with the formation from 7 to 4.8. Its own ray then still hits the face at 4 with
    // an overshoot of 0.8, which gives a shift of 0.88 and ends at 3.92.
    EXPECT_NEAR(also->currentPosition().x, 4.8 - 0.88, 1e-6) << "a later hit moves only its own destination";
}

TEST_F(Commands, ARightDragFromTheCharacterTurnsIt) {
    Entity* e = crew(2, 2);
    auto& uc = *e->get<UserCommandComponent>();
    PointerTrackerComponent pointer;
    // Stands in for what the pointer is over. The drag handling reads this list without emptying
    // it, so it serves both rounds below.
    commands->possiblyActionableEntities = {e};
    // The press has to be closer than 0.25 to the character; exactly 0.25 doesn't count. The press
    // alone is not yet a drag, so the handler returns false even when it arms one.
    for (const auto& [distance, armed] : {std::pair{0.25, false}, std::pair{0.24, true}}) {
        SCOPED_TRACE(::testing::Message() << "at " << distance);
        uc.canStartDragging = false;
        pointer.secondaryPressed = true;
        EXPECT_FALSE(commands->handleRightDragLookAt(pointer, {2 + distance, 2}));
        EXPECT_EQ(uc.canStartDragging, armed) << distance;
    }
    pointer.secondaryPressed = false;
    pointer.secondaryDown = true;
    pointer.offset = {25, 0};
    EXPECT_FALSE(commands->handleRightDragLookAt(pointer, {4, 2})) << "exactly 25: no drag";
    pointer.offset = {25.01, 0};
    // True tells the caller that the pointer is in use for turning, so that the same press isn't
    // taken for an order as well.
    EXPECT_TRUE(commands->handleRightDragLookAt(pointer, {4, 2}));
    EXPECT_TRUE(uc.dragging);
    // The threshold of 25 applies to the start of a drag only. Were it tested on every frame, the
    // turning would stop whenever the pointer came back near its starting point.
    pointer.offset = {1, 0};
    EXPECT_TRUE(commands->handleRightDragLookAt(pointer, {4, 2})) << "back within 25: still dragging";
    pointer.secondaryDown = false;
    pointer.secondaryUp = true;
    // Still true although the drag ends in this call, so that the release isn't handled as a
    // click.
    EXPECT_TRUE(commands->handleRightDragLookAt(pointer, {4, 2})) << "the release frame";
    EXPECT_FALSE(uc.dragging);
    pointer.down = true;
    pointer.secondaryUp = false;
    pointer.secondaryPressed = true;
    // The point is 0.1 from the character and within arming range, so the distance is not what
    // prevents it.
    commands->handleRightDragLookAt(pointer, {2.1, 2});
    EXPECT_FALSE(uc.canStartDragging) << "not while the primary button is held";
}

TEST_F(Commands, CancellingEmptiesTheCurrentPlanAndTheMarkersButNotTheIdlePlan) {
    grid(4, 4);
    Entity* e = crew(1, 1);
    commands->giveCommand(node(e), action(definition({{"name", Value("walk")}}), nullptr, {2, 2}), nullptr);
    // One plan object is used under both states, so the state's name alone decides whether it is
    // emptied.
    auto plan = runtime::make<Plan>(std::vector<Ref<AINode>>{runtime::make<AINode>()});
    aiOf(e).forceNewState(plan, "waitingForOrders");
    commands->cancelCurrentCommands(node(e));
    EXPECT_EQ(plan->length(), 1) << "the idle state's plan stays";
    // The markers go in any state, even where the running plan is spared.
    EXPECT_EQ(markers(e), 0);
    aiOf(e).forceNewState(plan, "userCommands");
    commands->cancelCurrentCommands(node(e));
    // The plan is emptied in place: the test's own reference sees the change, and so does anything
    // else that holds it.
    EXPECT_TRUE(plan->empty());
}

TEST_F(Commands, ACharacterLeavingTakesItsTooltipAndMarkersWithIt) {
    grid(4, 4);
    Entity* e = crew(1, 1);
    auto walk = definition({{"name", Value("walk")}});
    commands->giveCommand(node(e), action(walk, nullptr, {2, 2}), nullptr);
    commands->giveCommand(node(e), action(walk, nullptr, {3, 2}), nullptr, true);
    // The component holds the first marker and each marker the next, so the second indicator is
    // reached through the first.
    auto* first = e->get<UserCommandComponent>()->nextActionVisualization.as<vesker::control::ActionVisualization>();
    ASSERT_TRUE(first && first->next.as<vesker::control::ActionVisualization>());
    // The Refs keep both indicators valid after the chain is gone; without them `alive` would be
    // read from entities that may have been given up.
    Ref<Entity> a = first->indicator, b = first->next.as<vesker::control::ActionVisualization>()->indicator;
    EXPECT_TRUE(a->alive && b->alive);
    // Removes just the component and leaves the entity in the engine, which is enough to take the
    // command system's node away and trigger the clean-up.
    e->remove<UserCommandComponent>();
    EXPECT_FALSE(a->alive);
    EXPECT_FALSE(b->alive);
}

}  // namespace
}  // namespace commands_testing

namespace commands_testing {
namespace {

// Without a pause system the game is never paused (every test above); with one, idle
// characters' selection indicators show their facing while paused and are put back on resuming.
TEST_F(Commands, WhilePausedIdleIndicatorsShowTheFacingAndResumingPutsThemBack) {
    auto pause = runtime::make<tarnwick::engine::game::PauseSystem>();
    // The fixture has already added the command system, so it is taken out and added again behind
    // the pause system, which it then keeps as `pauseSystem`.
    engine->removeSystem(commands.get());
    engine->addSystem(pause.get(), pause->getSystemPriority(), &game);
    engine->addSystem(commands.get(), commands->getSystemPriority(), &game);
    commands->init();
    grid(6, 6);
    Entity* idle = crew(2, 2);
    Entity* here = crew(3, 3);
    Entity* busy = crew(4, 4);
    auto indicator = [&](Entity* e) {
        auto mark = Entity::construct();
        mark->add(Component::create<TransformComponent>().get());
        engine->addEntity(mark.get());
        e->get<SelectableComponent>()->indicator = mark;
        return mark->get<TransformComponent>();
    };
    TransformComponent* idleMark = indicator(idle);
    TransformComponent* hereMark = indicator(here);
    TransformComponent* busyMark = indicator(busy);
    steer(idle).face({5, 2});  // straight along +x
    // Facing its own position gives a direction of length zero, for which no angle can be read off
    // and 0 has to be used.
    steer(here).face({3, 3});  // on the character itself
    steer(busy).face({5, 4});
    commands->giveCommand(node(busy), action(definition({{"name", Value("walk")}}), nullptr, {1, 1}), nullptr);
    // Puts the busy character's indicator into the state that a pause leaves behind, so that the
    // reset further down has something to undo.
    busyMark->ignoreParentRotation = true;
    busyMark->set_localRotation(1);

    PointerTrackerComponent pointer;
    // Nothing is pressed on this pointer. The indicators are updated in the same call as the drag,
    // so they follow the facing without any drag going on.
    commands->handleRightDragLookAt(pointer, {0, 0});
    EXPECT_EQ(idleMark->get_localRotation(), 0) << "not paused";
    pause->isPaused = true;
    commands->handleRightDragLookAt(pointer, {0, 0});
    // Both directions have angle 0, straight along +x and the fallback, so just the constant part
    // remains: -1.5 pi, about -4.712.
    const double expected = -std::numbers::pi - std::numbers::pi * 0.5;
    EXPECT_DOUBLE_EQ(idleMark->get_localRotation(), expected);
    EXPECT_DOUBLE_EQ(hereMark->get_localRotation(), expected) << "a target on the character: angle 0";
    // The indicator has to turn by itself; otherwise the rotation of the character it belongs to
    // would be added on top.
    EXPECT_TRUE(idleMark->ignoreParentRotation);
    EXPECT_FALSE(busyMark->ignoreParentRotation) << "orders queued: the indicator goes back";
    EXPECT_EQ(busyMark->get_localRotation(), 0);
    // Sent by hand while isPaused is still true, so the reset must come from the signal and not
    // from a look at the flag.
    pause->resumed.dispatch();
    for (TransformComponent* t : {idleMark, hereMark}) {
        SCOPED_TRACE(t == idleMark ? "idleMark" : "hereMark");
        EXPECT_EQ(t->get_localRotation(), 0);
        EXPECT_FALSE(t->ignoreParentRotation);
    }
    engine->removeSystem(commands.get());
    // A value that the handler would overwrite with 0, so finding 2 afterwards proves that it did
    // not run.
    idleMark->set_localRotation(2);
    pause->resumed.dispatch();
    EXPECT_EQ(idleMark->get_localRotation(), 2) << "the signals no longer reach a system that left";
    EXPECT_EQ(commands->pauseSystem, pause.get()) << "kept";
}

}  // namespace
}  // namespace commands_testing

namespace commands_testing {
namespace {

// The frame update with a pointer of its own: a right press over a target offering a
// single-user action gives it to the nearer of two selected crew members only, and nothing
// is given while a character's menu is open.
TEST_F(Commands, ARightPressGivesASingleUserActionToTheNearerCrewMemberOnly) {
    auto pointers = runtime::make<test_support::HandDrivenPointers>();  // the tracker below is set by hand
    auto trackers = runtime::make<tarnwick::engine::control::PointerTrackerSystem>();
    engine->addSystem(pointers.get(), pointers->getSystemPriority(), &game);
    engine->addSystem(trackers.get(), trackers->getSystemPriority(), &game);
    trackers->init();
    // SetUp ran init before the pointer and tracker systems existed, so it is run again now that
    // they are in the engine.
    commands->init();
    auto tracker = Entity::construct();
    tracker->add(Component::create<TransformComponent>().get());
    auto pointer = Component::create<PointerTrackerComponent>();
    pointer->hasPointer = true;
    pointer->worldPosition = {5, 1};
    tracker->add(pointer.get());
    engine->addEntity(tracker.get());
    // Both crew members are selected; one stands 4 units from the target and the other 1, so the
    // single-user action has a clear winner.
    Entity* far = crew(1, 1);
    Entity* near = crew(4, 1);
    Entity* safe = place({5, 1}, record({{"isDynamic", Value(false)}}), record({{"radius", Value(0.2)}}));
    auto grab = definition({{"name", Value("grab")}, {"priority", Value(1)}, {"singleUser", Value(true)}});
    safe->add(Component::create<ActionableComponent>(Value(record({{"actionDefinitions", list({grab})}}))).get());
    frame();

    auto menu = Component::create<vesker::components::CharacterMenuComponent>();
    // The menu belongs to the farther member, yet the nearer one gets no order either: an open
    // menu on one character holds back the orders of all.
    far->add(menu.get());
    pointer->secondaryPressed = true;
    commands->update(0.016);
    EXPECT_FALSE(queue(near)) << "a menu is open: no order";
    far->remove<vesker::components::CharacterMenuComponent>();
    // The update is called directly and not through a frame, so the tracker keeps the press set
    // above and the same press now leads to an order.
    commands->update(0.016);
    ASSERT_TRUE(queue(near));
    EXPECT_EQ(queue(near)->length(), 1);
    EXPECT_FALSE(queue(far)) << "the farther member gets no order";
    // Compares the printed records, which shows that the current action kept for the tooltip
    // carries the definition offered by the target.
    EXPECT_EQ(runtime::toString(runtime::getField(near->get<UserCommandComponent>()->currentAction, "definition")),
              runtime::toString(grab)) << "its tooltip offers the action";
}

}  // namespace
}  // namespace commands_testing
