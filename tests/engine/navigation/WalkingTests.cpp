// Whole walks on the small level: plans around a wall, corner cutting, arrival, the step
// after the last place, and following a moving target.
#include "WalkFixture.h"

namespace navtest {
namespace {

// Characters walk with both avoidance behaviours. The steering component looks their classes
// up once, the first time it is built, so they are registered before any test runs.
const bool avoidanceRegistered = [] {
    (void)tarnwick::engine::steering::WallAndObstacleAvoidanceBehavior::staticClass();
    (void)tarnwick::engine::steering::CollisionAvoidanceBehavior::staticClass();
    return true;
}();

using tarnwick::engine::navigation::FollowTargetAINode;
using tarnwick::engine::navigation::GotoCoordinatesAINode;
using tarnwick::engine::steering::PathFollowingBehavior;

// 7 × 5 cells; a wall across x = 3 from y = -0.5 to 3.4 leaves the way round at y = 4.
class Walking : public WalkFixture {
protected:
    void SetUp() override {
        WalkFixture::SetUp();
        wall(3, 1.45, 0.6, 3.9);
        grid(7, 5, {{3, 0, 3, 3}});
    }
    // Whether the walker (radius 0.3) sinks into the wall deeper than contacts do.
    static bool inWall(const Vec2& p) {
        const double dx = std::max(std::abs(p.x - 3) - 0.3, 0.0);
        const double dy = std::max({p.y - 3.4, -0.5 - p.y, 0.0});
        return std::hypot(dx, dy) < 0.2;
    }
};

TEST_F(Walking, AWalkerGoesRoundTheWallAndStopsOnTheWaypoint) {
    Entity* e = walker(1, 1);
    ASSERT_TRUE(plan(e, "gotoWaypoint", record({{"waypoint", Value(at(5, 1))}})));
    const int planned = aiOf(e).currentPlan->length();
    bool touchedWall = false;
    bool done = false;
    for (int i = 0; i < 60 * 30 && !done; ++i) {
        frame();
        touchedWall = touchedWall || inWall(position(e));
        done = idle(e);
    }
    ASSERT_TRUE(done) << "still walking at " << position(e).x << ", " << position(e).y;
    EXPECT_FALSE(touchedWall);
    EXPECT_LE(Vec2::distance(position(e), {5, 1}), 0.1 + 1e-6);
    EXPECT_EQ(aiOf(e).currentNode.get(), at(5, 1)) << "the walker stands on the waypoint it reached";
    EXPECT_GT(planned, 2) << "the plan goes round the wall";
    EXPECT_FALSE(steer(e).getByType<PathFollowingBehavior>()->enabled);
}

TEST_F(Walking, TheWalkerCutsCornersItCanSeePast) {
    // In the open (y 4 row and above the wall) every later waypoint is in sight.
    Entity* e = walker(0, 4);
    auto p = runtime::make<Plan>();
    for (int x = 0; x <= 6; ++x) p->push(Ref<AINode>(at(x, 4)));
    give(e, p, "row");
    int longest = 0;
    for (int i = 0; i < 3 && steps(e) > 1; ++i) frame();
    longest = steps(e);
    EXPECT_LT(longest, 7) << "steps in sight leave the plan before they are reached";
    EXPECT_TRUE(walk(e, 20));
    EXPECT_LE(Vec2::distance(position(e), {6, 4}), 0.1 + 1e-6);
}

TEST_F(Walking, NoCornerIsCutThroughAWall) {
    Entity* e = walker(1, 1);
    auto p = runtime::make<Plan>();
    p->push(Ref<AINode>(at(2, 1)));
    p->push(Ref<AINode>(at(4, 1)));
    give(e, p, "through");
    for (int i = 0; i < 6; ++i) frame();
    ASSERT_TRUE(steer(e).getByType<PathFollowingBehavior>()->enabled);
    EXPECT_EQ(head(e), at(2, 1)) << "the wall hides (4, 1): the walker keeps (2, 1)";
}

TEST_F(Walking, CoordinatesAreReachedWithoutBecomingTheCurrentNode) {
    Entity* e = walker(4, 4);
    give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{runtime::make<GotoCoordinatesAINode>(5.5, 3.5)}),
                          "coords");
    ASSERT_TRUE(walk(e, 10));
    EXPECT_LE(Vec2::distance(position(e), {5.5, 3.5}), 0.1 + 1e-6);
    EXPECT_EQ(aiOf(e).currentNode.get(), nullptr);
}

// A step without place after the last waypoint: the walker arrives exactly, and while the
// action heads the plan path following stays off.
TEST_F(Walking, AnActionAfterTheLastPlaceSwitchesPathFollowingOff) {
    Entity* e = walker(4, 4);
    auto p = runtime::make<Plan>();
    p->push(Ref<AINode>(at(5, 4)));
    p->push(runtime::make<tarnwick::engine::navigation::WanderAINode>());
    give(e, p, "then wander");
    for (int i = 0; i < 60 * 10 && head(e) == at(5, 4); ++i) frame();
    ASSERT_EQ(steps(e), 1);
    EXPECT_LE(Vec2::distance(position(e), {5, 4}), 0.1 + 1e-6);
    auto* path = steer(e).getByType<PathFollowingBehavior>();
    path->enabled = true;
    frame();
    EXPECT_FALSE(path->enabled) << "the head of the plan has no place";
    path->enabled = true;
    follower->updateNode(follower->nodes().begin().operator*(), 0);
    EXPECT_TRUE(path->enabled) << "a frame without time changes nothing";
}

// One call of the handler at a time, for a character at rest.
class Handler : public Walking {
protected:
    bool run(AINode& step, Entity* e) { return follower->aiNodeHandler(step, *aiNode(e), 1.0 / 60); }
    static bool avoiding(Entity* e) {
        return steer(e).getByType<tarnwick::engine::steering::WallAndObstacleAvoidanceBehavior>()->enabled &&
               steer(e).getByType<tarnwick::engine::steering::CollisionAvoidanceBehavior>()->enabled;
    }
};

// Avoidance stays on until the last 0.7 before a final place; exactly 0.7 away it is still on.
TEST_F(Handler, AvoidanceIsOffOnTheLastStretchToAFinalPlace) {
    for (const auto& [distance, on] : {std::pair{2.0, true}, {0.7, true}, {0.5, false}}) {
        SCOPED_TRACE(::testing::Message() << "at " << distance);
        Entity* e = walker(4, 4);
        frame();
        auto target = runtime::make<GotoCoordinatesAINode>(4 + distance, 4);
        give(e, runtime::make<Plan>(std::vector<Ref<AINode>>{target}), "go");
        EXPECT_FALSE(run(*target, e));
        EXPECT_TRUE(steer(e).getByType<PathFollowingBehavior>()->enabled);
        EXPECT_EQ(avoiding(e), on) << distance;
        engine->removeEntity(e);
    }
}

// Cutting the corner takes the current step off the plan; when the step walked to instead is
// reached in the same call, it leaves the plan too, in that frame.
TEST_F(Handler, AStepReachedAfterTheCornerCutLeavesThePlan) {
    Entity* e = walker(5, 4);
    frame();
    auto plan = runtime::make<Plan>(std::vector<Ref<AINode>>{Ref<AINode>(at(4, 4)), Ref<AINode>(at(5, 4))});
    give(e, plan, "cut");
    steer(e).followPath(Vec2{3, 4}, Vec2{4, 4}, 0.1, 0);
    EXPECT_TRUE(run(*at(4, 4), e));
    EXPECT_TRUE(plan->empty());
}

TEST_F(Handler, CloseEnoughByContactOrDistance) {
    Entity* e = walker(0, 0);
    Entity* other = walker(4, 4);
    auto* collider = other->get<ColliderComponent>();
    EXPECT_TRUE(PathFollowerSystem::closeEnough(e, nullptr, {0, 0}, {0.25, 0}, 0.25)) << "exactly at the distance";
    EXPECT_FALSE(PathFollowerSystem::closeEnough(e, collider, {0, 0}, {0.26, 0}, 0.25));
    collider->collidingWithEntities.push_back(e);
    EXPECT_TRUE(PathFollowerSystem::closeEnough(e, collider, {0, 0}, {3, 0}, 0.25)) << "touching";
    collider->collidingWithEntities.clear();
}

// --- Following ---------------------------------------------------------------------------

class Following : public Walking {
protected:
    Entity* target(double x, double y) {
        Entity* t = place({x, y}, record({{"isDynamic", Value(false)}, {"isKinematic", Value(true)}}),
                          record({{"radius", Value(0.2)}, {"collisionGroup", Value(cc::CC_CHARACTERS)}}));
        return t;
    }
    static void moveTo(Entity* e, Vec2 p) { e->get<TransformComponent>()->localPositionFromValues(p.x, p.y); }
};

TEST_F(Following, AFollowerWalksRoundTheWallToAMovingTarget) {
    Entity* e = walker(1, 1);
    Entity* t = target(5, 1);
    aiOf(e).targetEntity = Ref<Entity>(t);
    give(e, 
        runtime::make<Plan>(std::vector<Ref<AINode>>{runtime::make<FollowTargetAINode>(0.6, 0, 0)}), "follow");
    bool planned = false;
    bool done = false;
    for (int i = 0; i < 60 * 30 && !done; ++i) {
        // The target strolls down the far side of the wall.
        const double s = std::min(i / 60.0, 4.0);
        moveTo(t, {5 + 0.25 * s, 1 - 0.25 * s});
        frame();
        planned = planned || steps(e) > 1;
        done = idle(e);
        EXPECT_FALSE(inWall(position(e)));
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(planned) << "out of sight, the follower walked a path of waypoints";
    EXPECT_LE(Vec2::distance(position(e), position(t)), 0.6 + 0.2);
    EXPECT_FALSE(steer(e).getByType<tarnwick::engine::steering::SeekBehavior>()->enabled) << "steering stopped";
}

TEST_F(Following, TheStepEndsAsSoonAsTheTargetIsTooFarOrGone) {
    Entity* e = walker(4, 4);
    Entity* t = target(6, 4);
    AIComponentNode* node = aiNode(e);
    FollowTargetAINode step(0.25, 10, 0);
    aiOf(e).currentPlan = runtime::make<Plan>();
    aiOf(e).targetEntity = Ref<Entity>(t);
    moveTo(t, {14, 4});
    frame();
    EXPECT_FALSE(follower->followAINodeHandler(step, *node, 1.0 / 60)) << "10.0 away: keeps following";
    moveTo(t, {14.01, 4});
    frame();
    EXPECT_TRUE(follower->followAINodeHandler(step, *node, 1.0 / 60)) << "10.01 away: too far";
    aiOf(e).checkState = false;
    aiOf(e).targetEntity = nullptr;
    EXPECT_TRUE(follower->followAINodeHandler(step, *node, 1.0 / 60));
    EXPECT_TRUE(aiOf(e).checkState) << "no target: the AI chooses again";
}

// The follower stands more than 5.0 from every waypoint, or the level has none: there is no
// path to search, and the step ends as for a missing path instead of searching forever.
TEST_F(Following, WithoutAWaypointToStartFromTheStepEnds) {
    Entity* e = walker(1, 1);
    Entity* t = target(5, 1);  // behind the wall
    frame();
    AIComponentNode* node = aiNode(e);
    aiOf(e).currentPlan = runtime::make<Plan>();
    aiOf(e).targetEntity = Ref<Entity>(t);
    FollowTargetAINode step;
    e->get<TransformComponent>()->localPositionFromValues(-6, 1);
    wall(-3, 1, 0.6, 20);
    frame();
    EXPECT_TRUE(follower->followAINodeHandler(step, *node, 1.0 / 60));
    EXPECT_TRUE(idle(e));
}

// Walkers patrolling between two places by coordinates, a flag saying which end is next,
// some walks finished and some cut short by the states' time limit: over 10,000 frames the
// graph keeps its waypoints and at most the steps of the plans being walked.
TEST_F(Walking, FinishedCoordinatePlansLeaveNothingInTheGraph) {
    auto step = [](const char* name, Value params) { return Value(record({{"name", Value(name)}, {"params", params}})); };
    auto east = record({{"name", Value("east")}});
    auto patrol = [&](const char* name, const char* condition, double x, double y, const char* flagStep) {
        return record({{"name", Value(name)},
                       {"maxDuration", Value(2.0)},
                       {"conditions", Value(runtime::newArray({step(condition, Value(east))}))},
                       {"steps", Value(runtime::newArray({step("gotoCoordinates", record({{"x", Value(x)}, {"y", Value(y)}})),
                                                          step(flagStep, Value(east))}))}});
    };
    const struct {
        Vec2 from, west, east;
    } walks[] = {{{1, 4}, {0.5, 4}, {5.5, 4}}, {{5, 4}, {0.5, 4}, {5.5, 4}}, {{0, 1}, {0, 0.5}, {2, 2.5}}};
    for (const auto& w : walks)
        aiOf(walker(w.from.x, w.from.y)).states = {patrol("toEast", "flagNotSet", w.east.x, w.east.y, "setFlag"),
                                                   patrol("toWest", "flagSet", w.west.x, w.west.y, "unsetFlag")};
    const int waypoints = ai->decisionGraph->size();
    const int nodesBefore = AINode::nodeIdCounter;
    int most = 0;
    for (int i = 0; i < 10000; ++i) {
        frame();
        most = std::max(most, ai->decisionGraph->size());
    }
    EXPECT_GT(AINode::nodeIdCounter - nodesBefore, 300) << "plans were made again and again";
    EXPECT_LE(most, waypoints + 2 * static_cast<int>(std::size(walks)));
}

class FollowingWithoutWaypoints : public WalkFixture {};

TEST_F(FollowingWithoutWaypoints, TheStepEndsInsteadOfSearchingForever) {
    wall(3, 1, 0.6, 4);
    Entity* e = walker(1, 1);
    Entity* t = place({5, 1}, record({{"isDynamic", Value(false)}}), record({{"radius", Value(0.2)}}));
    frame();
    aiOf(e).currentPlan = runtime::make<Plan>();
    aiOf(e).targetEntity = Ref<Entity>(t);
    FollowTargetAINode step;
    EXPECT_TRUE(follower->followAINodeHandler(step, *aiNode(e), 1.0 / 60));
}

}  // namespace
}  // namespace navtest
