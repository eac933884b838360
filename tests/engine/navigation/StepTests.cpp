// The movement, turning, wandering and remembered-place steps: what each step handler
// plans, and the node handlers that carry the steps out.
#include <numbers>

#include "WalkFixture.h"

namespace navtest {
namespace {

using tarnwick::engine::navigation::ClearRememberedWaypointAINode;
using tarnwick::engine::navigation::GotoCoordinatesAINode;
using tarnwick::engine::navigation::RememberWaypointAINode;
using tarnwick::engine::navigation::TurnInPlaceAINode;
using tarnwick::engine::navigation::WanderAINode;

class Steps : public WalkFixture {
protected:
    // Open ground without walls: waypoints at 0 to 4 on both axes, so every neighbouring pair has
    // an arc.
    void SetUp() override {
        WalkFixture::SetUp();
        grid(5, 5);
    }
    // Calls the registered handler directly, bypassing the planner, so a test sees the raw result.
    // An empty optional is the handler's way of saying that the step has no solution; an
    // unregistered name fails the test and also returns empty, so that nothing dereferences null.
    std::optional<StepResult> step(const char* name, Value params, Entity* e = nullptr, Entity* t = nullptr) {
        const auto* handler = ai->stepHandler(name);
        EXPECT_TRUE(handler) << name;
        return handler ? (*handler)(params, e, t) : std::nullopt;
    }
    // The one node of a result, kept alive for the test.
    AINode* only(const std::optional<StepResult>& r) {
        // Null stands for no result as well as for zero or several nodes, so a preplanned walk
        // also yields null here.
        if (!r || r->nodes.size() != 1) return nullptr;
        kept.push_back(r->nodes[0]);
        return kept.back().get();
    }
    // Results are often temporaries; without this reference the raw pointer handed out by only()
    // could dangle once the result is gone.
    std::vector<Ref<AINode>> kept;
    static std::string text(const Value& v) { return runtime::toString(v); }
};

TEST_F(Steps, NearestWaypointSearches) {
    Entity* trigger = walker(3.2, 1.1);
    struct Case {
        const char* what;
        Value params;
        Entity* triggering;
        AINode* expected;
    };
    // The distance limit is strict: (-1, 0) lies exactly 1 from (0, 0) and (-5, 0) exactly 5.0,
    // and neither finds a waypoint. A missing x or y counts as 0, while missing params altogether
    // switch the search to the triggering entity, here at (3.2, 1.1) and so nearest to (3, 1).
    const Case cases[] = {
        {"the nearest to x, y", record({{"x", Value(1.4)}, {"y", Value(2.2)}}), nullptr, at(1, 2)},
        {"only maxDistance: around (0, 0)", record({{"maxDistance", Value(2)}}), nullptr, at(0, 0)},
        {"exactly at maxDistance is not found", record({{"x", Value(-1)}, {"y", Value(0)}, {"maxDistance", Value(1)}}),
         nullptr, nullptr},
        {"equally near: the first in the list", record({{"x", Value(0.5)}, {"y", Value(0)}}), nullptr, at(0, 0)},
        {"5.0 by default", record({{"x", Value(-5)}, {"y", Value(0)}}), nullptr, nullptr},
        {"no params: the triggering entity", Value(), trigger, at(3, 1)},
        {"no params, no triggering entity", Value(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto r = step("gotoNearestWaypoint", c.params, nullptr, c.triggering);
        // A row expecting nullptr passes through the empty result, which only() turns into null.
        EXPECT_EQ(only(r), c.expected) << c.what;
        if (r) {
            EXPECT_TRUE(r->needsPhysicalNode) << c.what;
        }
    }
}

TEST_F(Steps, WaypointAndRandomWaypoint) {
    EXPECT_EQ(only(step("gotoWaypoint", record({{"waypoint", Value(at(2, 2))}}))), at(2, 2));
    // The fixture does give the waypoint's entity this very name, but the handler accepts a node
    // and does not look names up.
    EXPECT_FALSE(step("gotoWaypoint", record({{"waypoint", Value("w2_2")}}))) << "a name is no node";
    EXPECT_FALSE(step("gotoWaypoint", record({})));

    auto box = [](double x0, double y0, double x1, double y1) {
        return record({{"minX", Value(x0)}, {"minY", Value(y0)}, {"maxX", Value(x1)}, {"maxY", Value(y1)}});
    };
    EXPECT_EQ(only(step("gotoRandomWaypoint", box(2, 3, 2, 3))), at(2, 3)) << "the box's edges count as inside";
    // This box lies between the cells and contains no waypoint, which gives no solution instead of
    // the nearest one.
    EXPECT_FALSE(step("gotoRandomWaypoint", box(0.2, 0.2, 0.8, 0.8)));
    std::set<AINode*> seen;
    // Forty draws over four candidates; the fixture seeds the random generator with a fixed
    // number, so the outcome repeats from run to run.
    for (int i = 0; i < 40; ++i) seen.insert(only(step("gotoRandomWaypoint", box(0, 0, 1, 1))));
    EXPECT_EQ(seen, (std::set<AINode*>{at(0, 0), at(1, 0), at(0, 1), at(1, 1)}));
    // Only the walk to somewhere close is expected to record its destinations; a random waypoint
    // leaves the list alone.
    EXPECT_TRUE(follower->recentlyUsedRandomNodes.empty());
}

TEST_F(Steps, CoordinatesGoToARememberedPlaceOrToXY) {
    Entity* e = walker(1, 1);
    e->get<PathFollowerComponent>()->rememberLocation("door", {3.5, 2.5});
    // NAN compares unequal to everything, itself included, so a missing node fails the caller's
    // comparison instead of crashing it.
    auto target = [&](Value params) {
        auto r = step("gotoCoordinates", params, e);
        EXPECT_TRUE(r && !r->needsPhysicalNode);
        auto* n = dynamic_cast<GotoCoordinatesAINode*>(only(r));
        return n ? *n->getPosition() : Vec2{NAN, NAN};
    };
    // A remembered name wins over x and y; an unknown one falls back to them, and whatever is
    // missing there counts as 0.
    EXPECT_EQ(target(record({{"name", Value("door")}, {"x", Value(1)}})), Vec2(3.5, 2.5));
    EXPECT_EQ(target(record({{"name", Value("window")}, {"x", Value(1)}, {"y", Value(2)}})), Vec2(1, 2));
    EXPECT_EQ(target(record({})), Vec2(0, 0));
    auto n = runtime::make<GotoCoordinatesAINode>(1.5, -2);
    EXPECT_EQ(text(n->toStep()), text(record({{"name", Value("gotoCoordinates")},
                                           {"params", record({{"x", Value(1.5)}, {"y", Value(-2.0)}})}})));
}

TEST_F(Steps, SomewhereCloseWalksAlongArcsAndAvoidsRecentDestinations) {
    Entity* e = walker(2, 2);
    // The walk starts from the current node. No frame runs during the loop, so this node stays (2,
    // 2) and no recent destination expires between rounds.
    aiOf(e).currentNode = Ref<AINode>(at(2, 2));
    for (int i = 0; i < 30; ++i) {
        auto r = step("gotoSomewhereClose", Value(), e);
        // The handler returns a finished walk in preplannedNodes, so the ordinary node list must
        // stay empty.
        ASSERT_TRUE(r && r->preplannedNodes && r->nodes.empty() && !r->needsPhysicalNode);
        const auto& walk = r->preplannedNodes->steps;
        ASSERT_GE(walk.size(), 1u);
        // The start counts as a step, so three steps mean two arcs at most.
        ASSERT_LE(walk.size(), 3u);
        EXPECT_EQ(walk[0].get(), at(2, 2));
        for (std::size_t k = 1; k < walk.size(); ++k) {
            const Vec2 a = *walk[k - 1]->getPosition(), b = *walk[k]->getPosition();
            EXPECT_LE(Vec2::distance(a, b), std::sqrt(2.0) + 1e-9) << "one arc per step";
            for (std::size_t j = 0; j < k; ++j) EXPECT_NE(walk[j], walk[k]) << "no node twice";
        }
        EXPECT_EQ(follower->recentlyUsedRandomNodes.back(), walk.back());
        // The chosen destination was not among the recent ones before it.
        const auto& recent = follower->recentlyUsedRandomNodes;
        // A walk of one step stays at (2, 2), which may already be listed from an earlier round,
        // so only real moves are checked. The search stops before the last entry because that is
        // the one this round has just added.
        if (walk.size() > 1) {
            EXPECT_EQ(std::count(recent.begin(), recent.end() - 1, walk.back()), 0);
        }
    }
    Entity* far = walker(20, 20);
    EXPECT_FALSE(step("gotoSomewhereClose", Value(), far)) << "no waypoint within 5.0";
}

TEST_F(Steps, RecentDestinationsLeaveOneEveryTenSeconds) {
    // The setup has already run a frame, so the timer is zeroed to make the sums below exact.
    follower->sinceLastPoppedFromRecentlyUsed = 0;
    for (int i = 0; i < 3; ++i) follower->recentlyUsedRandomNodes.emplace_back(at(i, 0));
    auto tick = [&](double dt) {
        // Updating the follower alone keeps the other systems out and feeds it the exact time
        // step.
        follower->update(dt);
        return follower->recentlyUsedRandomNodes.size();
    };
    EXPECT_EQ(tick(4), 3u);
    EXPECT_EQ(tick(6), 3u) << "exactly 10.0 s: nothing yet";
    EXPECT_EQ(tick(0.5), 2u);
    // At 10.5 s one entry left and the spare 0.5 s was dropped. Had it been carried over, 0.5 +
    // 9.9 = 10.4 would already remove the next one; from 0 it takes the further 0.2 to reach 10.1.
    EXPECT_EQ(tick(9.9), 2u) << "the timer restarted at 0";
    EXPECT_EQ(tick(0.2), 1u);
}

TEST_F(Steps, TurnInPlacePlansAngles) {
    Entity* e = walker(1, 1);
    Entity* other = walker(1, 3);  // straight along +y: rotation 0
    Entity* right = walker(3, 1);  // along +x: 90°
    auto node = [&](Value params, Entity* t) { return dynamic_cast<TurnInPlaceAINode*>(only(step("turnInPlace", params, e, t))); };
    auto* n = node(record({{"angle", Value(90)}}), nullptr);
    ASSERT_TRUE(n);
    // Params are in degrees and the node keeps radians; toStep() converts back, so 90 comes out as
    // 90.
    EXPECT_DOUBLE_EQ(n->radAngle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(runtime::toNumber(runtime::getField(runtime::getField(n->toStep(), "params"), "angle")), 90);
    n = node(record({{"random", Value(true)}, {"angle", Value(90)}}), nullptr);
    EXPECT_TRUE(n->random);
    EXPECT_GE(n->radAngle, 0);
    EXPECT_LT(n->radAngle, 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(node(Value(), nullptr)->radAngle, 0) << "in a state: rotation 0";
    EXPECT_NEAR(node(Value(), right)->radAngle, std::numbers::pi / 2, 1e-9) << "in a reaction: toward the trigger";
    n = node(record({{"keepLooking", Value(true)}}), other);
    // The node holds the target's transform itself rather than an angle worked out at planning
    // time.
    EXPECT_EQ(n->keepLookingAtTransform.get(), other->get<TransformComponent>());
    n = node(record({{"keepLooking", Value(true)}, {"angle", Value(45)}}), other);
    // An explicit angle takes precedence over keepLooking, so no transform is held and 45 degrees
    // become a quarter of pi.
    EXPECT_FALSE(n->keepLookingAtTransform);
    EXPECT_NEAR(n->radAngle, std::numbers::pi / 4, 1e-12);
}

TEST_F(Steps, ATurnEndsWhenTheBodyFacesTheAngle) {
    Entity* e = walker(2, 2);
    give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{runtime::make<TurnInPlaceAINode>(90.0)}), "turn");
    ASSERT_TRUE(walk(e, 10));
    // From rotation 0 to a quarter turn (within the align tolerance and the turn it still carries).
    const double r = std::remainder(e->get<RigidBodyComponent>()->get_rotation(), 2 * std::numbers::pi);
    EXPECT_NEAR(r, std::numbers::pi / 2, 0.3);
    EXPECT_LT(Vec2::distance(position(e), {2, 2}), 0.05) << "on the spot";
}

TEST_F(Steps, WanderIgnoresStrengthAndRateButKeepsThemForItsStep) {
    Entity* e = walker(2, 2);
    auto* n = dynamic_cast<WanderAINode*>(only(step("wander", record({{"strength", Value(5)}, {"rate", Value(3)}}))));
    ASSERT_TRUE(n);
    EXPECT_EQ(text(n->toStep()),
              text(record({{"name", Value("wander")}, {"params", record({{"strength", Value(5.0)}, {"rate", Value(3.0)}})}})));
    // Set beforehand so that the check after the walk can show wandering clears it: a character
    // roaming freely no longer stands at a waypoint.
    aiOf(e).currentNode = Ref<AINode>(at(2, 2));
    give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{Ref<AINode>(n)}), "wander");
    // walk() returns false when its time runs out, here after 120 frames with the plan still
    // unfinished.
    EXPECT_FALSE(walk(e, 2)) << "wandering never ends by itself";
    EXPECT_EQ(aiOf(e).currentNode.get(), nullptr);
    EXPECT_GT(Vec2::distance(position(e), {2, 2}), 0.1) << "the character moved";
}

TEST_F(Steps, RememberedPlaces) {
    Entity* e = walker(1, 1);
    Entity* t = walker(3, 4);
    auto* follow = e->get<PathFollowerComponent>();
    // Asks all four registered conditions at once, the state and reaction forms of the question
    // and of its negation, and fails if any disagrees with the first.
    auto has = [&](const char* name) {
        const Value p = record({{"name", Value(name)}});
        const bool yes = ai->conditionCallbacks.at("hasRememberedWaypoint")(p, e);
        EXPECT_EQ(ai->triggerConditionCallbacks.at("hasRememberedWaypoint")(p, e, t), yes);
        EXPECT_NE(ai->conditionCallbacks.at("doesNotHaveRememberedWaypoint")(p, e), yes);
        EXPECT_NE(ai->triggerConditionCallbacks.at("doesNotHaveRememberedWaypoint")(p, e, t), yes);
        return yes;
    };
    // Makes the node the entity's whole plan and steps up to 60 frames; true means that the node
    // finished.
    auto run = [&](AINode* node) {
        give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{Ref<AINode>(node)}), "remember");
        return walk(e, 1);
    };

    // In a reaction the triggering entity's position is captured when the step is planned.
    auto* r = dynamic_cast<RememberWaypointAINode*>(only(step("rememberWaypoint", record({{"name", Value("spot")}}), e, t)));
    ASSERT_TRUE(r && r->continuousExecution);
    // Moving the trigger after planning separates the two moments: (3, 4) must be remembered, not
    // (4, 4).
    t->get<TransformComponent>()->localPositionFromValues(4, 4);
    // Planning alone stores nothing; the place appears only once the step has run.
    EXPECT_FALSE(has("spot"));
    ASSERT_TRUE(run(r));
    EXPECT_TRUE(has("spot"));
    EXPECT_EQ(*follow->rememberedLocation("spot"), Vec2(3, 4));

    // Without a target the entity's own position when the step runs, triggering entity or not.
    r = dynamic_cast<RememberWaypointAINode*>(only(step(
        "rememberWaypoint", record({{"name", Value("spot")}, {"useCurrentTargetEntitysPosition", Value(true)}}), e, t)));
    ASSERT_TRUE(r);
    ASSERT_TRUE(run(r));
    // The trigger now stands at (4, 4), so a result near (1, 1) can only come from the entity
    // itself.
    EXPECT_LT(Vec2::distance(*follow->rememberedLocation("spot"), {1, 1}), 0.01) << "the second replaces the first";

    EXPECT_EQ(only(step("gotoRememberedWaypoint", record({{"name", Value("spot")}}), e)), at(1, 1));
    // The nearest waypoint, (4, 1), is 6 away, beyond the search limit.
    follow->rememberLocation("far", {10, 1});
    EXPECT_FALSE(step("gotoRememberedWaypoint", record({{"name", Value("far")}}), e)) << "5.0 or more from every waypoint";
    EXPECT_FALSE(step("gotoRememberedWaypoint", record({{"name", Value("none")}}), e));

    // Clearing an unknown name still finishes and leaves the other places untouched.
    ASSERT_TRUE(run(only(step("clearRememberedWaypoint", record({{"name", Value("nothing")}}), e))));
    EXPECT_TRUE(has("spot"));
    ASSERT_TRUE(run(only(step("clearRememberedWaypoint", record({{"name", Value("spot")}}), e))));
    EXPECT_FALSE(has("spot"));

    Entity* bare = walker(0, 0);
    // Without the component there is nowhere to look places up: the condition is false, its
    // negation true and the step has no solution.
    bare->remove<PathFollowerComponent>();
    const Value p = record({{"name", Value("far")}});
    EXPECT_FALSE(ai->conditionCallbacks.at("hasRememberedWaypoint")(p, bare));
    EXPECT_TRUE(ai->conditionCallbacks.at("doesNotHaveRememberedWaypoint")(p, bare));
    EXPECT_FALSE(step("gotoRememberedWaypoint", p, bare));
}

TEST_F(Steps, ACloseEnoughDistanceFromTheDefinition) {
    Entity* e = walker(0, 0, record({{"closeEnoughDistance", Value(0.5)}}));
    EXPECT_DOUBLE_EQ(e->get<PathFollowerComponent>()->closeEnoughDistance, 0.5);
    EXPECT_DOUBLE_EQ(walker(0, 0)->get<PathFollowerComponent>()->closeEnoughDistance, 0.1);
    give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{runtime::make<GotoCoordinatesAINode>(2, 0)}), "go");
    ASSERT_TRUE(walk(e, 10));
    // The step ends as soon as the character is within its own limit, so it may stop up to 0.5
    // short of (2, 0), where the default would bring it to 0.1.
    EXPECT_LE(Vec2::distance(position(e), {2, 0}), 0.5 + 1e-6);
}

// The planner keeps the registrations after the path follower has left the engine: its steps
// then have no solution and its nodes finish, and nothing reaches the system any more.
TEST_F(Steps, AfterThePathFollowerLeftItsStepsHaveNoSolution) {
    Entity* e = walker(1, 1);
    engine->removeSystem(follower.get());
    // The fixture's own reference has to go as well, after the removal that still needs the
    // pointer; otherwise the system would stay alive and the handlers could still reach it.
    follower = nullptr;
    EXPECT_FALSE(step("gotoCoordinates", record({{"x", Value(1)}}), e));
    EXPECT_FALSE(ai->conditionCallbacks.find("hasRememberedWaypoint")->second(record({{"name", Value("a")}}), e));
    // (3, 3) is about 2.8 away, so the plan ends because the node gives up, not because the
    // character has arrived.
    give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{Ref<AINode>(at(3, 3))}), "go");
    EXPECT_TRUE(walk(e, 1)) << "the step finishes at once";
}

}  // namespace
}  // namespace navtest
