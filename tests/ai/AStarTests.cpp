#include "AIFixture.h"

namespace aitest {
namespace {

using tarnwick::engine::ai::GraphArc;
using tarnwick::engine::ai::GraphNode;

class AStarTest : public AITest {
protected:
    std::string route(const std::string& from, const std::string& to, bool ignore = false) {
        Plan path;
        if (!ai->aStar->find(node(from), node(to), nullptr, path, ignore)) return "none";
        return names(&path);
    }
    std::vector<Ref<AINode>> targets(std::initializer_list<const char*> list) {
        std::vector<Ref<AINode>> out;
        for (const char* n : list) out.emplace_back(node(n));
        return out;
    }
};

TEST_F(AStarTest, RoutesRunFromSourceToTargetAndEqualRoutesGoToTheFirstFound) {
    loadGraph("line.graph");
    EXPECT_EQ(route("A", "C"), "A B C");
    EXPECT_EQ(route("A", "A"), "A");
    EXPECT_EQ(route("C", "A"), "C B A");
    loadGraph("diamond.graph");
    // S's arcs are walked most recent first: D is reached, and reaches T, first; the equal
    // route through U does not re-parent T.
    EXPECT_EQ(route("S", "T"), "S D T");
    EXPECT_DOUBLE_EQ(node("T")->distance, 2 * std::sqrt(2.0));
}

// A node that leaves hands its dense index to the last node; the arcs into that node follow,
// and later searches (each with fresh per-node state) route over what is left.
TEST_F(AStarTest, RoutesStayRightWhileNodesLeaveTheGraph) {
    loadGraph("walk.graph");
    auto indicesHold = [this] {
        for (GraphNode* g = ai->decisionGraph->head(); g; g = g->next)
            for (const GraphArc& a : g->arcs)
                if (ai->decisionGraph->at(a.to) != a.node) return false;
        return true;
    };
    EXPECT_EQ(route("S", "V"), "S A W B V");
    engine->removeEntity(engine->getEntityByName("P"));  // Q, the last, takes its index
    EXPECT_TRUE(indicesHold());
    EXPECT_EQ(route("S", "V"), "S A W B V");
    EXPECT_EQ(route("Q", "W"), "Q S A W");
    engine->removeEntity(engine->getEntityByName("A"));  // and then A's
    EXPECT_TRUE(indicesHold());
    EXPECT_EQ(route("S", "V"), "none");
    EXPECT_EQ(route("V", "W"), "V B W");
    EXPECT_EQ(ai->decisionGraph->size(), 5);
}

// After a search every node it reached reads its cost, estimate and whether it is still open,
// on the route or not; a node it did not reach reads 0, whatever an earlier search left.
TEST_F(AStarTest, EveryNodeTheSearchReachedReadsItsValuesByName) {
    loadGraph("walk.graph");
    EXPECT_EQ(route("S", "V"), "S A W B V");
    EXPECT_EQ(route("S", "W"), "S A W");
    const double offRoute = 4 + std::hypot(2, 4);  // P and Q: reached from S, never expanded
    struct Case {
        const char* name;
        double distance, heuristic;
        bool inQueue;
    } cases[] = {
        {"S", 0, 0, false}, {"A", 1, 2, false}, {"W", 2, 2, false}, {"P", 4, offRoute, true},
        {"Q", 4, offRoute, true}, {"B", 0, 0, false}, {"V", 0, 0, false},
    };
    for (const Case& c : cases) {
        const Value n(node(c.name));
        EXPECT_NEAR(runtime::toNumber(runtime::getField(n, "distance")), c.distance, 1e-9) << c.name;
        EXPECT_NEAR(runtime::toNumber(runtime::getField(n, "heuristic")), c.heuristic, 1e-9) << c.name;
        EXPECT_EQ(runtime::getField(n, "inQueue"), Value(c.inQueue)) << c.name;
    }
}

TEST_F(AStarTest, ACheaperRouteToAnOpenNodeMovesItUpTheOpenSet) {
    loadGraph("decrease_key.graph");
    EXPECT_EQ(route("A", "E"), "A C B E");
    const double viaB = std::hypot(3, 2) * 5 + std::hypot(1, 2) * 1 + std::hypot(5, 1) * 1;
    EXPECT_NEAR(node("E")->distance, viaB, 1e-9);
}

TEST_F(AStarTest, NodeCostsAndCostFunctionsWeighTheRoute) {
    loadGraph("door.graph");
    AINode* door = node("M");
    EXPECT_EQ(route("A", "B"), "A M B");
    // -1 for every arc into the door: impassable for this search only; the arcs stay.
    door->dynamicCost = [](Entity*, AINode*, AINode*) -> std::optional<double> { return -1.0; };
    EXPECT_EQ(route("A", "B"), "A R B");
    EXPECT_EQ(route("A", "M"), "none");
    EXPECT_EQ(route("A", "M", true), "A M");
    // A null answer adds nothing; 2 on an arc of cost 1 triples that step.
    door->dynamicCost = [](Entity*, AINode*, AINode*) -> std::optional<double> { return std::nullopt; };
    EXPECT_EQ(route("A", "M"), "A M");
    EXPECT_DOUBLE_EQ(door->distance, 1);
    door->dynamicCost = [](Entity*, AINode*, AINode*) -> std::optional<double> { return 2.0; };
    EXPECT_EQ(route("A", "M"), "A M");
    EXPECT_DOUBLE_EQ(door->distance, 3);
    // The target's own cost counts; the source's never does.
    door->dynamicCost = {};
    door->cost = 10;
    node("A")->cost = 50;
    EXPECT_EQ(route("A", "M"), "A M");
    EXPECT_DOUBLE_EQ(door->distance, 11);
    EXPECT_EQ(route("A", "B"), "A R B");
}

TEST_F(AStarTest, TheCostFunctionSeesTheContextAndTheArcEnds) {
    loadGraph("line.graph");
    Entity* who = agent("npc", 0, 0);
    std::vector<std::string> seen;
    node("B")->dynamicCost = [&](Entity* context, AINode* from, AINode* to) -> std::optional<double> {
        seen.push_back(*context->name + ":" + *from->entity->name + ">" + *to->entity->name);
        return 0.0;
    };
    Plan path;
    EXPECT_TRUE(ai->aStar->find(node("A"), node("C"), who, path));
    EXPECT_EQ(seen, std::vector<std::string>{"npc:A>B"});
}

TEST_F(AStarTest, SeveralTargets) {
    loadGraph("targets.graph");
    Plan path;
    EXPECT_FALSE(ai->aStar->findPrioritized(node("S"), {}, nullptr, path));
    EXPECT_TRUE(ai->aStar->findPrioritized(node("S"), targets({"X", "T1", "T2"}), nullptr, path));
    EXPECT_EQ(names(&path), "S T1");

    struct Case {
        std::initializer_list<const char*> targets;
        const char* best;
    } cases[] = {
        {{"T1", "T2", "T3"}, "S T3"},  // 5, 3, 3: ties go to the later target
        {{"T2", "T1"}, "S T2"},
        {{"X"}, "null"},
        {{"F"}, "S F"},  // exactly 100000 is within the bound
    };
    for (const Case& c : cases) {
        Ref<Plan> best = ai->aStar->findBest(node("S"), targets(c.targets), nullptr);
        EXPECT_EQ(names(best.get()), c.best) << c.best;
    }
    node("F")->cost = 1;  // now just above the bound
    EXPECT_EQ(names(ai->aStar->findBest(node("S"), targets({"F"}), nullptr).get()), "null");
}

}  // namespace
}  // namespace aitest
