// The step "gotoHotspot": named hotspots, queues, patrol routes and random picks, with the
// goers standing in hotspots through physics contact.
#include <map>
#include <set>

#include "HotspotFixture.h"

namespace navigation_test {
namespace {

class GotoHotspot : public HotspotFixture {
protected:
    // The names of the hotspots of the step's nodes, or "null" when the step has no solution.
    std::string go(const Ref<Entity>& g, const std::string& params) {
        auto r = (*ai->stepHandler("gotoHotspot"))(parse(params), g.get(), nullptr);
        if (!r) return "null";
        EXPECT_TRUE(r->needsPhysicalNode);
        std::string out;
        for (const auto& n : r->nodes)
            out += (out.empty() ? "" : " ") + (n && n->getEntity() ? n->getEntity()->get<HotspotComponent>()->name : "?");
        return out;
    }
    // Puts the goer in the hotspot, as an arrival leaves it.
    void arriveAt(const Ref<Entity>& g, const Ref<Entity>& h) {
        moveTo(g, h->get<TransformComponent>()->get_position());
        run();
        goerOf(g).previousHotspot = Ref<HotspotComponent>(&hs(h));
    }
};

TEST_F(GotoHotspot, AQueueMovesUpOnePlaceWhenTheNextIsFree) {
    auto q1 = hotspot("q1", {5, 5}, "queue");
    auto q2 = hotspot("Q2", {6, 5}, "queue");  // the order ignores case
    auto q3 = hotspot("q3", {7, 5}, "queue");
    auto g = goer("guard", {20, 20});
    const std::string queue = R"({"group": "queue", "behavior": "queue"})";
    EXPECT_EQ(go(g, queue), "q1 Q2 q3") << "not queueing yet: every free place";
    EXPECT_TRUE(goerOf(g).checkForOccupancy);
    arriveAt(g, q3);
    EXPECT_EQ(go(g, queue), "Q2");
    auto other = goer("other", {6, 5});
    run();
    EXPECT_EQ(go(g, queue), "q1 q3") << "the next place is taken: the free ones, the goer's own among them";
    arriveAt(g, q1);
    EXPECT_EQ(go(g, queue), "null") << "at the head of the queue";
    EXPECT_EQ(go(g, R"({"group": "queue", "name": "q3", "behavior": "queue"})"), "q3") << "a name wins";
    EXPECT_EQ(go(g, R"({"group": "nowhere"})"), "null");
}

TEST_F(GotoHotspot, APatrolWalksItsRouteInACircleOrBackAndForth) {
    const struct {
        const char* behavior;
        const char* route;
    } cases[] = {{"patrol", "a b c a b c a"}, {"patrolBackAndForth", "a b c b a b c b"}};
    double y = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        y += 10;
        const std::string group = std::string("route ") + c.behavior;
        std::map<std::string, Ref<Entity>> posts = {{"c", hotspot("c", {7, y}, group)},
                                                     {"a", hotspot("a", {5, y}, group)},
                                                     {"b", hotspot("b", {6, y}, group)}};
        auto g = goer(std::string("guard ") + c.behavior, {20, y});
        const std::string params = R"({"group": ")" + group + R"(", "behavior": ")" + c.behavior + "\"}";
        EXPECT_EQ(go(g, params), "c a b") << "no post yet: every post of the route";
        EXPECT_TRUE(goerOf(g).patrolling);
        std::string walked = "a";
        arriveAt(g, posts["a"]);
        while (walked.size() < std::string(c.route).size()) {
            const std::string next = go(g, params);
            ASSERT_EQ(next.size(), 1u) << walked;
            walked += " " + next;
            arriveAt(g, posts[next]);
        }
        EXPECT_EQ(walked, c.route);
    }
}

// A patroller on his way back along the route who stands on no post of it (pushed aside by
// another, or called away mid-walk) goes back to the route, not nowhere; on a post again he
// walks on the way he was going.
TEST_F(GotoHotspot, AReturningPatrollerOffHisRouteWalksBackToIt) {
    const std::string group = "round";
    std::map<std::string, Ref<Entity>> posts = {
        {"a", hotspot("a", {5, 0}, group)}, {"b", hotspot("b", {6, 0}, group)}, {"c", hotspot("c", {7, 0}, group)}};
    auto g = goer("guard", {20, 0});
    const std::string params = R"({"group": "round", "behavior": "patrolBackAndForth"})";
    arriveAt(g, posts["a"]);
    ASSERT_EQ(go(g, params), "b");
    arriveAt(g, posts["b"]);
    ASSERT_EQ(go(g, params), "c");
    arriveAt(g, posts["c"]);
    ASSERT_EQ(go(g, params), "b") << "turned at the end";
    ASSERT_TRUE(goerOf(g).patrolReturning);
    moveTo(g, {6.5, 3});
    run();
    EXPECT_EQ(go(g, params), "a b c") << "off the round on the way back: every post of it";
    arriveAt(g, posts["b"]);
    EXPECT_EQ(go(g, params), "a") << "still on the way back";
}

TEST_F(GotoHotspot, RandomPicksAFreeHotspotOrNone) {
    auto a = hotspot("a", {5, 5}, "pool");
    auto b = hotspot("b", {6, 5}, "pool");
    auto g = goer("guard", {20, 20});
    goer("sitter", {5, 5});
    run();
    const std::string params = R"({"group": "pool", "behavior": "random", "hasToBeEmpty": true})";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(go(g, params), "b");
    goer("other sitter", {6, 5});
    run();
    EXPECT_EQ(go(g, params), "") << "no free hotspot: no nodes, never a null one";
    EXPECT_EQ(go(g, R"({"group": "pool", "hasToBeEmpty": true})"), "");
    std::set<std::string> picked;
    for (int i = 0; i < 40; ++i) picked.insert(go(g, R"({"group": "pool", "behavior": "random"})"));
    EXPECT_EQ(picked, (std::set<std::string>{"a", "b"}));
}

TEST_F(GotoHotspot, OnlyGoersGoToHotspots) {
    hotspot("a", {5, 5});
    auto e = Entity::construct();
    EXPECT_FALSE((*ai->stepHandler("gotoHotspot"))(parse("{}"), e.get(), nullptr));
}

}  // namespace
}  // namespace navigation_test
