// Hotspots in the fixture level with the whole walking stack (planner, path follower,
// steering, physics, hotspot system): their graph arcs, "canGotoHotspot", and goers walking to
// hotspots, arriving, facing and patrolling.
#include <numbers>

#include "HotspotFixture.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/steering/SteeringSystem.h"

namespace navigation_test {
namespace {

using tarnwick::engine::navigation::PathFollowerSystem;

// Adds path following and steering to the hotspot fixture and loads the level, so a goer can
// really walk. Tests place entities, step a frame, give the goer a one-step plan with plan(), then
// call walk() to step frames until that plan is used up.
class HotspotLevel : public HotspotFixture {
protected:
    void SetUp() override {
        HotspotFixture::SetUp();
        engine->addSystem(follower.get(), follower->getSystemPriority(), &game);
        engine->addSystem(steering.get(), steering->getSystemPriority(), &game);
        follower->init();
        steering->init();
        map = loadLevel();
    }

    // Plans the one step from the waypoint nearest to the entity and makes it the plan.
    Ref<Plan> plan(const Ref<Entity>& e, const char* step, const std::string& params) {
        // The goal is built by hand in the shape solveState reads: a name and a "steps" array,
        // here with one entry holding the step's name and its parsed params.
        auto goal = runtime::newRecord();
        goal->set("name", "test");
        auto entry = runtime::newRecord();
        entry->set("name", step);
        entry->set("params", parse(params));
        goal->set("steps", Value(runtime::newArray({Value(entry)})));
        auto* near = ai->findNearestWaypointNode(e->get<TransformComponent>()->get_position());
        Ref<Plan> p = ai->solveState(goal.get(), near ? near->waypointComponent()->aiNode.get() : nullptr, e.get(),
                                     nullptr);
        // Clearing checkState after forceNewState means the flag is false when the walk starts, so
        // a test that later finds it true knows it was raised during the walk. A null plan leaves
        // the goer untouched and goes back to the caller, whose ASSERT_TRUE stops the test.
        if (p) {
            e->get<AIComponent>()->forceNewState(p, "test");
            e->get<AIComponent>()->checkState = false;
        }
        return p;
    }
    // Steps frames until the plan is done; false after `seconds`.
    bool walk(const Ref<Entity>& e, double seconds = 20) {
        // Counts 60 frames to the second, so the default 20 allows 1200 frames. A missing plan
        // counts as done just like an emptied one, so true does not prove arrival; callers check
        // previousHotspot for that.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            frame();
            const Plan* p = e->get<AIComponent>()->currentPlan.get();
            if (!p || p->empty()) return true;
        }
        return false;
    }

    Ref<PathFollowerSystem> follower = runtime::make<PathFollowerSystem>(
        cc::CC_AI_PATH_GENERATION_RAY, cc::CC_STATIC_OBSTACLE | cc::CC_WALLS,
        std::vector<const runtime::Class*>{&AINode::staticClass(), &HotspotAINode::staticClass()});
    Ref<tarnwick::engine::steering::SteeringSystem> steering =
        runtime::make<tarnwick::engine::steering::SteeringSystem>();
    Ref<TileMap> map;
};

TEST_F(HotspotLevel, AMapObjectHotspotTakesItsProperties) {
    Entity* lookout = engine->getEntityByName("lookout");
    ASSERT_TRUE(lookout);
    const HotspotComponent& h = *lookout->get<HotspotComponent>();
    EXPECT_EQ(h.name, "lookout");
    EXPECT_EQ(h.category, "guard");
    EXPECT_EQ(h.group, "lookouts");
    EXPECT_EQ(h._facing, -90);
    EXPECT_TRUE(h.hasFacing);
    EXPECT_DOUBLE_EQ(h.radFacing, -std::numbers::pi / 2);
    EXPECT_EQ(h.patrolTime, 3.5);
    EXPECT_LT(Vec2::distance(lookout->get<TransformComponent>()->get_position(), cell(2, 4)), 1e-9);
    ASSERT_EQ(hotspots->hsGroups["lookouts"].size(), 1u);
    EXPECT_EQ(arc(h.aiNode.get(), waypointOf(*map, 2, 4)), 10);
}

TEST_F(HotspotLevel, AHotspotIsJoinedToTheCellsAroundIt) {
    auto h = hotspot("post", cell(1, 3));
    frame();
    AINode* node = nodeOf(h);
    const struct {
        // A cost of -1 stands for no arc. The post at (1,3) links to its own cell and to
        // neighbours, diagonals included, but not to (3,3), two columns away. Both directions are
        // checked because each has its own arc.
        Cell c;
        double cost;
    } cases[] = {{{1, 3}, 10}, {{1, 2}, 10}, {{2, 2}, 10}, {{2, 4}, 10}, {{3, 3}, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(arc(node, waypointOf(*map, c.c.x, c.c.y)), c.cost) << c.c.x << "," << c.c.y;
        EXPECT_EQ(arc(waypointOf(*map, c.c.x, c.c.y), node), c.cost) << c.c.x << "," << c.c.y;
    }
}

TEST_F(HotspotLevel, CanGotoHotspotAsksForAPath) {
    auto near = hotspot("near", cell(2, 1), "posts");
    auto far = hotspot("far", cell(6, 4), "posts");
    auto g = goer("guard", cell(1, 3));
    frame();
    auto can = [this](const char* params, const Ref<Entity>& e) {
        return ai->conditionCallbacks.at("canGotoHotspot")(parse(params), e.get());
    };
    EXPECT_TRUE(can(R"({"name": "far"})", g));
    EXPECT_FALSE(ai->conditionCallbacks.at("canNotGotoHotspot")(parse(R"({"name": "far"})"), g.get()));
    EXPECT_FALSE(can(R"({"name": "nowhere"})", g));
    // With the gap closed, "far" at (6,4) is cut off from the guard at (1,3), while "near" at
    // (2,1) is on the guard's side. The group query still holds because one reachable member is
    // enough.
    box(cell(4, 2), 1, 1, cc::CC_STATIC_OBSTACLE);  // closes the gap
    frame();
    EXPECT_FALSE(can(R"({"name": "far"})", g));
    EXPECT_TRUE(can(R"({"group": "posts"})", g)) << "the near one still";
    auto lost = goer("lost", {50, 50});
    EXPECT_FALSE(can(R"({"name": "near"})", lost)) << "no waypoint near it";
}

TEST_F(HotspotLevel, AGoerWalksToAHotspotAndTurnsToItsFacing) {
    for (const double facing : {90.0, -90.0}) {
        SCOPED_TRACE(::testing::Message() << "facing " << facing);
        // The hotspot of the first pass stays in the level, so each pass needs its own name for
        // the plan to pick the right one; only the goer is removed at the end.
        const std::string name = "window " + std::to_string(facing);
        auto h = hotspot(name, cell(6, facing > 0 ? 4 : 1));
        hs(h).set_facing(facing);
        hs(h).patrolTime = 4;
        auto g = goer("guard " + name, cell(1, 1));
        frame();
        ASSERT_TRUE(plan(g, "gotoHotspot", R"({"name": ")" + name + "\"}")) << name;
        ASSERT_TRUE(walk(g)) << name;
        EXPECT_EQ(goerOf(g).previousHotspot.get(), &hs(h));
        EXPECT_EQ(goerOf(g).patrolTime, -1) << "not on a patrol";
        EXPECT_EQ(g->get<AIComponent>()->currentNode.get(), nodeOf(h));
        // Within 0.1 when the step ended; the body carries its spin on for a few frames.
        const double rotation = g->get<TransformComponent>()->get_rotation();
        // The facing is relative to the hotspot's own rotation. std::remainder folds the
        // difference into -pi to pi, so a raw difference of 6.2 counts as about -0.08 rather than
        // nearly a full turn.
        const double wanted = h->get<TransformComponent>()->get_rotation() + hs(h).radFacing;
        EXPECT_LT(std::abs(std::remainder(rotation - wanted, 2 * std::numbers::pi)), 0.5) << name << ": " << rotation;
        EXPECT_LT(Vec2::distance(g->get<TransformComponent>()->get_position(), h->get<TransformComponent>()->get_position()),
                  0.7);
        engine->removeEntity(g.get());
    }
}

TEST_F(HotspotLevel, AGoerPatrolsItsRoute) {
    auto a = hotspot("a", cell(1, 1), "route");
    auto b = hotspot("b", cell(3, 4), "route");
    auto c = hotspot("c", cell(6, 1), "route");
    for (auto* h : {&a, &b, &c}) hs(*h).patrolTime = 2;
    auto g = goer("guard", cell(1, 2));
    frame();
    std::string arrivals;
    // A leg ends with its plan used up, so each one is planned afresh, and previousHotspot carries
    // the place on the route from leg to leg. Four legs over three posts make the route wrap: "a",
    // "ab", "abc", "abca".
    for (int leg = 0; leg < 4; ++leg) {
        ASSERT_TRUE(plan(g, "gotoHotspot", R"({"group": "route", "behavior": "patrol"})")) << arrivals;
        ASSERT_TRUE(walk(g)) << arrivals;
        ASSERT_TRUE(goerOf(g).previousHotspot) << arrivals;
        arrivals += goerOf(g).previousHotspot->name;
        EXPECT_EQ(goerOf(g).patrolTime, 2);
    }
    // The first leg goes to the post the planner prefers (the nearest); then on round the route.
    EXPECT_EQ(arrivals, "abca");
}

TEST_F(HotspotLevel, ADisabledHotspotEndsTheArrival) {
    auto h = hotspot("post", cell(6, 4));
    auto g = goer("guard", cell(1, 1));
    frame();
    ASSERT_TRUE(plan(g, "gotoHotspot", R"({"name": "post"})"));
    // Thirty frames set the goer moving but leave it short of the post when that is disabled. The
    // walk must then end within 120 frames, with no hotspot recorded as reached and checkState
    // raised again.
    for (int i = 0; i < 30; ++i) frame();
    hs(h).set_enabled(false);
    ASSERT_TRUE(walk(g, 2));
    EXPECT_FALSE(goerOf(g).previousHotspot);
    EXPECT_TRUE(g->get<AIComponent>()->checkState);
    EXPECT_GT(Vec2::distance(g->get<TransformComponent>()->get_position(), cell(6, 4)), 1);
}

}  // namespace
}  // namespace navigation_test
