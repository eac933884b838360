// Plan shortening by line tests, the skippable-segment queries and the reachability query.
#include "WalkFixture.h"

namespace navtest {
namespace {

// 6 × 6 cells, a wall across x = 3 between y = 0 and 2.5.
class Shortening : public WalkFixture {
protected:
    void SetUp() override {
        WalkFixture::SetUp();
        // The box spans x 2.7 to 3.3 and y -0.5 to 2.5, so it covers exactly the cells left out of
        // the grid below; (3, 3) is the lowest waypoint in that column.
        wall(3, 1, 0.6, 3);
        grid(6, 6, {{3, 0, 3, 2}});
        me = walker(0, 0);
        // grid() ran its own frame before the walker existed, so one more is needed with the
        // walker in the engine.
        frame();
    }
    // The steps are the grid's own nodes, so tests can compare them by pointer. A cell without a
    // waypoint, such as (3, 1), makes at() throw.
    Ref<Plan> planOf(std::initializer_list<std::pair<int, int>> cells) {
        auto p = runtime::make<Plan>();
        for (auto [x, y] : cells) p->push(Ref<AINode>(at(x, y)));
        return p;
    }
    // Coordinates are cut to whole numbers, which suits plans over grid cells only: (0, 0.2) would
    // print as 0,0.
    std::string cellsOf(const Plan& p) {
        std::string out;
        for (const auto& n : p.steps) {
            const Vec2 v = *n->getPosition();
            out += (out.empty() ? "" : " ") + std::to_string(int(v.x)) + "," + std::to_string(int(v.y));
        }
        return out;
    }
    void standAt(double x, double y) { me->get<TransformComponent>()->localPositionFromValues(x, y); }
    Entity* me = nullptr;
};

TEST_F(Shortening, TheBeginningLosesTheLeadingStepsInSight) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> plan;
        const char* expected;
    };
    // From (0, 0) the line to (4, 3) meets x = 3 at y = 2.25, inside the wall, so (2, 3) is the
    // last step in sight and becomes the head. In the last row the hidden (4, 1) ends the search
    // at once, although (0, 1) after it is visible.
    const Case cases[] = {
        {"a straight row", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, "0,3"},
        {"stops at the wall", {{0, 0}, {1, 0}, {2, 0}, {2, 3}, {4, 3}, {4, 0}}, "2,3 4,3 4,0"},
        {"one step is never shortened", {{2, 2}}, "2,2"},
        {"the first step hidden: nothing", {{4, 1}, {0, 1}, {0, 2}}, "4,1 0,1 0,2"},
    };
    for (const Case& c : cases) {
        auto p = planOf(c.plan);
        follower->optimizeAIPlanBeginning(*p, me);
        EXPECT_EQ(cellsOf(*p), c.expected) << c.what;
    }
}

TEST_F(Shortening, TheLineIsWidenedByTheWalkersRadius) {
    // y = 2.6 passes 0.1 above the wall's top: clear as a thin line, blocked 0.18 wide.
    standAt(1, 2.6);
    auto p = runtime::make<Plan>();
    p->push(runtime::make<tarnwick::engine::navigation::GotoCoordinatesAINode>(1, 2.6));
    p->push(runtime::make<tarnwick::engine::navigation::GotoCoordinatesAINode>(5, 2.6));
    EXPECT_TRUE(physics->canSee({1, 2.6}, {5, 2.6}, &*follower->pathOptimizationFilter, 0));
    follower->optimizeAIPlanBeginning(*p, me);
    EXPECT_EQ(p->length(), 2);
    me->remove<ColliderComponent>();
    follower->optimizeAIPlanBeginning(*p, me);
    EXPECT_EQ(p->length(), 1) << "without a collider the line is thin";
}

TEST_F(Shortening, ARefusedSkipStillBecomesTheFirstStep) {
    // A rule refusing to pass (0, 2): the run stops there, and (0, 2) heads the plan.
    follower->allowSkipping = [this](AINode* n, AINode*) { return n != at(0, 2); };
    // All five steps lie in one open column, so only the rule can end the run.
    auto p = planOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
    follower->optimizeAIPlanBeginning(*p, me);
    EXPECT_EQ(cellsOf(*p), "0,2 0,3 0,4");
    EXPECT_EQ(follower->getNumberOfSkippableWaypoints(*planOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}})), 2);
}

TEST_F(Shortening, AtMostTwentyLeadingStepsAreExamined) {
    auto p = runtime::make<Plan>();
    for (int i = 0; i < 25; ++i) p->push(runtime::make<tarnwick::engine::navigation::GotoCoordinatesAINode>(0, i * 0.2));
    // Steps run from y = 0 to 4.8, all in sight. With twenty examined, the 19 before this one go
    // and 25 - 19 = 6 remain, this node first.
    AINode* twentieth = p->steps[19].get();
    follower->optimizeAIPlanBeginning(*p, me);
    EXPECT_EQ(p->length(), 6);
    EXPECT_EQ(p->first(), twentieth);
}

TEST_F(Shortening, TheEndLosesTheStepBeforeAVisibleDestination) {
    // (3, 4) sees (5, 3) above the wall, so (4, 3) goes first; the second run then drops (3, 4),
    // because (2, 3) sees (5, 3) along y = 3.
    auto p = planOf({{2, 3}, {3, 4}, {4, 3}, {5, 3}});
    follower->optimizeAIPlanEnd(*p, me);
    EXPECT_EQ(cellsOf(*p), "2,3 3,4 5,3");
    follower->optimizeAIPlanEnd(*p, me);
    EXPECT_EQ(cellsOf(*p), "2,3 5,3") << "one step per run";
    // The line from (2, 0) to (4, 0) runs through the wall, so the detour over (2, 3) has to stay.
    auto hidden = planOf({{2, 0}, {2, 3}, {4, 0}});
    follower->optimizeAIPlanEnd(*hidden, me);
    EXPECT_EQ(hidden->length(), 3);
    auto two = planOf({{0, 0}, {5, 5}});
    follower->optimizeAIPlanEnd(*two, me);
    EXPECT_EQ(two->length(), 2);
}

TEST_F(Shortening, NewPlansAreShortenedByThePlanner) {
    // The route starts at the waypoint nearest the walker, (0, 0), and the open column collapses
    // to its destination.
    const Ref<Plan> p = plan(me, "gotoWaypoint", record({{"waypoint", Value(at(0, 5))}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(cellsOf(*p), "0,5");
}

TEST_F(Shortening, SkippableWaypointsAndTheClosestSegment) {
    EXPECT_EQ(follower->getNumberOfSkippableWaypoints(*planOf({})), 0);
    EXPECT_EQ(follower->getNumberOfSkippableWaypoints(*planOf({{0, 0}})), 0);
    EXPECT_EQ(follower->getNumberOfSkippableWaypoints(*planOf({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}})), 3);

    // Segments: 0 start→end (1, 6)→(3, 6); 1 (0, 0)→(0, 4); 2 (0, 4)→(4, 4).
    auto p = planOf({{0, 0}, {0, 4}, {4, 4}});
    const Vec2 start{1, 6}, end{3, 6};
    EXPECT_EQ(follower->getClosestWaypointIndex(*p, start, end, std::nullopt), 0);
    EXPECT_EQ(follower->getClosestWaypointIndex(*p, start, end, Vec2{0.5, 2}), 1);
    EXPECT_EQ(follower->getClosestWaypointIndex(*p, start, end, Vec2{2, 6.5}), 0);
    EXPECT_EQ(follower->getClosestWaypointIndex(*p, start, end, Vec2{2, 5}), 2)
        << "as near to segment 0 as to segment 2: the later wins";
    // Measured to the starts, segment 0 is about 5.22 away, segment 2 about 6.02 and segment 1
    // 7.5, so 0 wins. Measured to the ends, segment 2 would win with about 2.06.
    EXPECT_EQ(follower->getClosestWaypointIndex(*p, start, end, Vec2{6, 4.5}), 0)
        << "a projection beyond a segment's end measures to its start";
}

TEST_F(Shortening, ReachingOnePositionFromAnother) {
    EXPECT_TRUE(follower->canGoFromPositionToPosition({0.1, 0.1}, {0.2, 0.3}, me)) << "the same waypoint";
    // No straight way exists here; the route has to climb round the wall through column 3 at y = 3
    // or above.
    EXPECT_TRUE(follower->canGoFromPositionToPosition({0, 0}, {5, 0}, me));
    EXPECT_FALSE(follower->canGoFromPositionToPosition({0, 0}, {20, 0}, me)) << "no waypoint within 5.0";
    // An island waypoint with no arcs cannot be reached.
    AINode* lone = waypoint(12, 12);
    frame();
    EXPECT_FALSE(follower->canGoFromPositionToPosition({0, 0}, *lone->getPosition(), me));
    EXPECT_TRUE(follower->getAIStepsFromWaypointToWaypoint(at(0, 0), at(5, 5), me));
}

}  // namespace
}  // namespace navtest
