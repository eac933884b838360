#include "AIFixture.h"

#include <cstdlib>
#include <random>
#include <unordered_map>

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

// A plain A* over the graph's own nodes and arcs with the planner's rules (arcs most recent
// first, re-parenting only by a strictly cheaper route, the binary heap whose equal entries
// keep their order of arrival): the route and every node's written values, as a search must
// leave them.
struct PlainSearch {
    struct State {
        double cost = std::nan(""), toTarget = std::nan(""), nodeCost = 0;
        GraphNode* parent = nullptr;
        int slot = -1;
        bool closed = false, dynamic = false;
    };
    std::unordered_map<GraphNode*, State> states;
    std::vector<std::pair<double, GraphNode*>> heap;

    void place(int i, std::pair<double, GraphNode*> e) {
        heap[static_cast<std::size_t>(i)] = e;
        states[e.second].slot = i;
    }
    void up(int i) {
        const auto n = heap[static_cast<std::size_t>(i)];
        while (i > 0) {
            const int p = (i - 1) / 2;
            if (!(n.first < heap[static_cast<std::size_t>(p)].first)) break;
            place(i, heap[static_cast<std::size_t>(p)]);
            i = p;
        }
        place(i, n);
    }
    void down(int i) {
        const int count = static_cast<int>(heap.size());
        const auto n = heap[static_cast<std::size_t>(i)];
        for (;;) {
            int c = 2 * i + 1;
            if (c >= count) break;
            if (c + 1 < count && heap[static_cast<std::size_t>(c + 1)].first < heap[static_cast<std::size_t>(c)].first) ++c;
            if (!(heap[static_cast<std::size_t>(c)].first < n.first)) break;
            place(i, heap[static_cast<std::size_t>(c)]);
            i = c;
        }
        place(i, n);
    }
    State& touch(GraphNode* g) {
        auto [it, fresh] = states.try_emplace(g);
        if (fresh) {
            it->second.nodeCost = g->val->cost;
            it->second.dynamic = static_cast<bool>(g->val->dynamicCost);
        }
        return it->second;
    }
    // The route source..target, empty when there is none.
    std::vector<AINode*> find(AINode* source, AINode* target, bool ignoreDynamicCost) {
        State& start = touch(source->node);
        start.cost = 0;
        start.toTarget = 0;
        heap.emplace_back(0, source->node);
        up(0);
        bool found = false;
        while (!heap.empty()) {
            const auto top = heap.front();
            const auto last = heap.back();
            heap.pop_back();
            states[top.second].slot = -1;
            if (!heap.empty()) {
                place(0, last);
                down(0);
            }
            GraphNode* g = top.second;
            State& here = states[g];
            here.closed = true;
            if (g == target->node) {
                found = true;
                break;
            }
            for (auto arc = g->arcs.rbegin(); arc != g->arcs.rend(); ++arc) {
                State& next = touch(arc->node);
                if (next.closed) continue;
                double arcCost = arc->cost;
                if (!ignoreDynamicCost && next.dynamic) {
                    const double e = arc->node->val->dynamicCost(nullptr, g->val.get(), arc->node->val.get()).value_or(0.0);
                    if (e == -1) continue;
                    arcCost += e;
                }
                const double cost = g->val->distanceTo(*arc->node->val) * arcCost + states[g].cost + next.nodeCost;
                if (next.parent && !(next.cost > cost)) continue;
                next.parent = g;
                next.cost = cost;
                if (std::isnan(next.toTarget)) next.toTarget = arc->node->val->distanceTo(*target);
                if (next.slot < 0) {
                    heap.emplace_back(next.toTarget + cost, arc->node);
                    up(static_cast<int>(heap.size()) - 1);
                } else {
                    heap[static_cast<std::size_t>(next.slot)].first = next.toTarget + cost;
                    up(next.slot);
                }
            }
        }
        std::vector<AINode*> route;
        if (!found) return route;
        for (GraphNode* g = target->node;; g = states[g].parent) {
            route.insert(route.begin(), g->val.get());
            if (g == source->node) break;
        }
        return route;
    }
};

// Random grids of waypoints, some walled, with two-way and one-way arcs, arc costs, node costs
// and cost functions (some impassable): the planner's search finds the plain search's route and
// leaves every node the values the plain search gives it, search after search, also while
// waypoints leave the graph.
TEST_F(AStarTest, RoutesOnRandomGridsAreThePlainSearchs) {
    struct Case {
        unsigned seed;
        int n;
        int wallPercent;
        bool diagonals, oneWays, costs, costFunctions;
    };
    const Case cases[] = {
        {1, 8, 0, false, false, false, false},  {2, 12, 20, false, false, false, false},
        {3, 16, 30, true, false, false, false}, {4, 14, 10, false, true, true, false},
        {5, 18, 25, true, true, true, true},    {6, 20, 40, false, false, true, true},
        {7, 10, 0, true, false, false, true},   {8, 22, 15, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        // The last case's waypoints leave: each case has a graph of its own.
        while (Entity* e = engine->entities().head) engine->removeEntity(e);
        frame();
        std::mt19937 random(c.seed);
        auto percent = [&] { return std::uniform_int_distribution<int>(0, 99)(random); };
        auto name = [&](int x, int y) { return std::to_string(c.seed) + ":" + std::to_string(x) + "_" + std::to_string(y); };
        registerArcs();
        std::vector<std::string> names;
        for (int y = 0; y < c.n; ++y)
            for (int x = 0; x < c.n; ++x)
                if (percent() >= c.wallPercent) {
                    waypoint(name(x, y), x, y);
                    names.push_back(name(x, y));
                    if (c.costs && percent() < 20) engine->getEntityByName(name(x, y))->get<AIWaypointComponent>()->set_cost(percent() % 3);
                }
        auto has = [&](int x, int y) { return x < c.n && y < c.n && engine->getEntityByName(name(x, y)); };
        for (int y = 0; y < c.n; ++y)
            for (int x = 0; x < c.n; ++x) {
                if (!has(x, y)) continue;
                auto link = [&](int tx, int ty) {
                    if (!has(tx, ty)) return;
                    const double cost = c.costs ? 1 + percent() % 3 : 1;
                    arc(name(x, y), name(tx, ty), cost, !(c.oneWays && percent() < 25));
                };
                link(x + 1, y);
                link(x, y + 1);
                if (c.diagonals) link(x + 1, y + 1);
            }
        if (c.costFunctions)
            for (const std::string& n : names)
                if (percent() < 15) {
                    const int kind = percent();
                    node(n)->dynamicCost = [kind](Entity*, AINode* from, AINode*) -> std::optional<double> {
                        const int k = (kind + from->id) % 4;
                        return k == 0 ? std::optional<double>() : k == 1 ? 2.0 : k == 2 ? 0.5 : -1.0;
                    };
                }
        frame();

        std::set<int> written;  // ids of the nodes a search wrote its values onto
        for (int round = 0; round < 4; ++round) {
            for (int q = 0; q < 6; ++q) {
                const std::string& from = names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
                // Some searches share their target, as the planner's do.
                const std::string& to = q % 2 ? names.back() : names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
                const bool ignore = q == 5;
                SCOPED_TRACE("round " + std::to_string(round) + ": " + from + " to " + to);
                Plan path;
                const bool found = ai->aStar->find(node(from), node(to), nullptr, path, ignore);
                PlainSearch plain;
                const std::vector<AINode*> expected = plain.find(node(from), node(to), ignore);
                ASSERT_EQ(found, !expected.empty());
                std::vector<AINode*> got;
                for (const auto& step : path.steps) got.push_back(step.get());
                EXPECT_EQ(got, expected);
                // A node no search has written keeps its first values (NaN); one an earlier
                // search wrote and this one did not reach reads 0.
                for (GraphNode* g = ai->decisionGraph->head(); g; g = g->next) {
                    AINode& a = *g->val;
                    auto it = plain.states.find(g);
                    const bool touched = it != plain.states.end();
                    if (!touched && !written.count(a.id)) {
                        EXPECT_TRUE(std::isnan(a.distance) && std::isnan(a.heuristic) && !a.inQueue) << *a.entity->name;
                        continue;
                    }
                    written.insert(a.id);
                    const bool reached = touched && !std::isnan(it->second.cost);
                    EXPECT_EQ(a.distance, reached ? it->second.cost : 0) << *a.entity->name;
                    EXPECT_EQ(a.heuristic, reached ? it->second.cost + it->second.toTarget : 0) << *a.entity->name;
                    EXPECT_EQ(a.inQueue, touched && it->second.slot >= 0) << *a.entity->name;
                }
            }
            // Some waypoints leave: others take their dense indices and arcs change.
            for (int k = 0; k < c.n; ++k) {
                const std::size_t at = std::uniform_int_distribution<std::size_t>(0, names.size() - 2)(random);
                engine->removeEntity(engine->getEntityByName(names[at]));
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(at));
            }
            frame();
        }
    }
}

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

// Nothing in the environment changes what a search does: whatever variables are set, a found
// route has its steps and the nodes it reached their figures.
TEST_F(AStarTest, TheEnvironmentChangesNothingInASearch) {
    loadGraph("line.graph");
    for (const char* name : {"NOWB", "NOPATH"}) setenv(name, "1", 1);
    const std::string found = route("A", "C");
    const double distance = node("C")->distance;
    for (const char* name : {"NOWB", "NOPATH"}) unsetenv(name);
    EXPECT_EQ(found, "A B C");
    EXPECT_DOUBLE_EQ(distance, 2);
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

// A node's cost and cost function count from the moment they are set, in code or through
// the scripts' field, also for a node that took another's place in the graph meanwhile; a
// value of the wrong type changes nothing.
TEST_F(AStarTest, CostsCountFromTheirSettingWhereverTheNodeSits) {
    loadGraph("walk.graph");
    const Value q(Ref<AINode>(node("Q")));
    runtime::setField(q, "cost", 6);
    EXPECT_EQ(route("S", "Q"), "S Q");
    EXPECT_DOUBLE_EQ(node("Q")->distance, 4 + 6);
    engine->removeEntity(engine->getEntityByName("P"));  // Q, the last, takes its index
    EXPECT_EQ(route("S", "Q"), "S Q");
    EXPECT_DOUBLE_EQ(node("Q")->distance, 4 + 6);
    runtime::setField(q, "cost", "dear");
    EXPECT_DOUBLE_EQ(runtime::getField(q, "cost").asNumber(), 6);
    EXPECT_EQ(route("S", "Q"), "S Q");
    EXPECT_DOUBLE_EQ(node("Q")->distance, 4 + 6);
    node("Q")->cost = 1;
    EXPECT_EQ(route("S", "Q"), "S Q");
    EXPECT_DOUBLE_EQ(node("Q")->distance, 4 + 1);
    node("Q")->dynamicCost = [](Entity*, AINode*, AINode*) -> std::optional<double> { return -1.0; };
    EXPECT_EQ(route("S", "Q"), "none");
    node("Q")->dynamicCost = {};
    EXPECT_EQ(route("S", "Q"), "S Q");
    // On the way: W dearer than the whole walk round it would be still leaves the only way.
    runtime::setField(Value(Ref<AINode>(node("W"))), "cost", 100);
    EXPECT_EQ(route("S", "V"), "S A W B V");
    EXPECT_DOUBLE_EQ(node("V")->distance, 4 + 100);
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
