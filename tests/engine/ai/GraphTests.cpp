#include "AIFixture.h"

#include <cmath>
#include <functional>
#include <random>

namespace aitest {
namespace {

using tarnwick::engine::ai::GraphNode;
using tarnwick::engine::ai::WaypointNodeBase;

class GraphTest : public AITest {
protected:
    static int arcsBetween(AINode* a, AINode* b) {
        int n = 0;
        for (const auto& arc : a->node->arcs) n += arc.node == b->node;
        return n;
    }
    static double arcCost(AINode* a, AINode* b) { return a->node->arcTo(b->node)->cost; }
    static std::string names(const std::vector<WaypointNodeBase*>& list) {
        std::string out;
        for (auto* w : list) out += (out.empty() ? "" : " ") + *w->entity->name;
        return out;
    }
    std::string name(WaypointNodeBase* w) { return w ? *w->entity->name : "null"; }
};

TEST_F(GraphTest, WaypointsGetTheirArcsAtTheNextUpdate) {
    registerArcs();
    arc("A", "B", 2);
    arc("B", "A", 7);  // refused: A's build made the pair
    waypoint("A", 0, 0);
    waypoint("B", 1, 0);
    EXPECT_NE(node("A")->node, nullptr);
    EXPECT_TRUE(node("A")->node->arcs.empty());
    frame();
    EXPECT_EQ(arcsBetween(node("A"), node("B")), 1);
    EXPECT_EQ(arcsBetween(node("B"), node("A")), 1);
    EXPECT_EQ(arcCost(node("B"), node("A")), 2);
    EXPECT_EQ(node("A")->entity->name, "A");

    // Added and removed within one frame: no arcs, no graph node.
    arc("C", "A");
    Entity* c = waypoint("C", 2, 0);
    Ref<AINode> cNode(nodeOf(c));  // the node outlives its entity here
    engine->removeEntity(c);
    frame();
    EXPECT_EQ(cNode->node, nullptr);
    EXPECT_TRUE(cNode->killme);
    EXPECT_EQ(cNode->entity, nullptr);
}

TEST_F(GraphTest, ConnectingRules) {
    waypoint("A", 0, 0);
    waypoint("B", 1, 0);
    AINode* a = node("A");
    AINode* b = node("B");
    EXPECT_TRUE(ai->connectNodes(b, a, 5, false));
    EXPECT_TRUE(ai->connectNodes(a, b, 3, true));  // only the missing direction is added
    EXPECT_EQ(arcsBetween(b, a), 1);
    EXPECT_EQ(arcCost(b, a), 5);
    EXPECT_EQ(arcCost(a, b), 3);
    EXPECT_FALSE(ai->connectNodes(a, b, 9));
    EXPECT_EQ(arcCost(a, b), 3);
    auto loose = runtime::make<AINode>();
    EXPECT_FALSE(ai->connectNodes(a, loose.get()));
}

TEST_F(GraphTest, GeneratorsMatchTheExactNodeClass) {
    auto special = runtime::make<tarnwick::engine::ai::CheckStateAINode>();
    ai->createGraphNode(special.get());
    int calls = 0;
    ai->registerNodeActionGenerator(AINode::staticClass(), [&](AINode&) {
        ++calls;
        return std::vector<tarnwick::engine::ai::AIAction>{};
    });
    ai->buildNodeArcs(special.get());
    EXPECT_EQ(calls, 0);
    // A generator may name a target that is not in the graph yet: it gets a graph node.
    waypoint("A", 0, 0);
    auto extra = runtime::make<AINode>();
    ai->registerNodeActionGenerator(AINode::staticClass(), [&](AINode&) {
        return std::vector<tarnwick::engine::ai::AIAction>{{extra, 4, "x", false}};
    });
    frame();
    ASSERT_NE(extra->node, nullptr);
    EXPECT_EQ(arcsBetween(node("A"), extra.get()), 1);
    EXPECT_TRUE(extra->node->arcs.empty());
    EXPECT_EQ(tarnwick::engine::ai::AIAction(extra, 4, "x").toString(), "AIAction: \"x\" (4) -> AINode, null");
}

TEST_F(GraphTest, ARemovedWaypointTakesEveryArcIntoItAlong) {
    registerArcs();
    arc("A", "B");
    arc("C", "B", 1, false);  // one-way: B has no arc back to C
    waypoint("A", 0, 0);
    Entity* b = waypoint("B", 1, 0);
    waypoint("C", 2, 0);
    frame();
    ASSERT_EQ(arcsBetween(node("C"), node("B")), 1);
    engine->removeEntity(b);
    EXPECT_TRUE(node("A")->node->arcs.empty());
    EXPECT_TRUE(node("C")->node->arcs.empty());
    Plan path;
    EXPECT_FALSE(ai->aStar->find(node("C"), node("A"), nullptr, path));
    EXPECT_EQ(ai->waypointList.size(), 2u);
    EXPECT_EQ(ai->decisionGraph->size(), 2);
}

TEST_F(GraphTest, GcDropsDeadAndUsedUpNodes) {
    Entity* w = waypoint("A", 0, 0);
    auto dead = Entity::construct({}, nullptr, false, "dead");
    engine->addEntity(dead.get());
    auto ofDeadEntity = runtime::make<AINode>(dead.get());
    auto noEntity = runtime::make<AINode>();
    auto usedUp = runtime::make<AINode>(w);
    usedUp->killme = true;
    for (AINode* n : {ofDeadEntity.get(), noEntity.get(), usedUp.get()}) ai->createGraphNode(n);
    ai->connectNodes(node("A"), ofDeadEntity.get());
    engine->removeEntity(dead.get());
    ai->gc();
    EXPECT_EQ(ofDeadEntity->node, nullptr);
    EXPECT_EQ(usedUp->node, nullptr);
    EXPECT_NE(noEntity->node, nullptr);
    EXPECT_TRUE(node("A")->node->arcs.empty());
}

// The planner's update prunes the graph as gc does, though it walks the whole graph only
// after a node was marked dead or an entity left: each way a node dies is seen by the next
// update, and a plan's own step leaves once no plan holds it.
TEST_F(GraphTest, TheUpdateDropsEveryKindOfDeadNode) {
    Entity* w = waypoint("A", 0, 0);
    frame();
    auto leaving = Entity::construct({}, nullptr, false, "leaving");
    engine->addEntity(leaving.get());
    auto ofLeaving = runtime::make<AINode>(leaving.get());
    auto noEntity = runtime::make<AINode>();
    auto markedByScript = runtime::make<AINode>(w);
    for (AINode* n : {ofLeaving.get(), noEntity.get(), markedByScript.get()}) ai->createGraphNode(n);
    frame();
    frames(3);
    for (const auto& [label, n] :
         std::initializer_list<std::pair<const char*, AINode*>>{{"ofLeaving", ofLeaving.get()},
                                                                {"noEntity", noEntity.get()},
                                                                {"markedByScript", markedByScript.get()}})
        EXPECT_NE(n->node, nullptr) << label;

    runtime::setField(Value(markedByScript), "killme", true);
    frame();
    EXPECT_EQ(markedByScript->node, nullptr) << "a mark set through reflection counts";
    engine->removeEntity(leaving.get());
    frame();
    EXPECT_EQ(ofLeaving->node, nullptr);
    EXPECT_NE(noEntity->node, nullptr);

    ai->registerStepHandler("mark", [](const Value&, Entity*, Entity*) -> std::optional<StepResult> {
        return AISystem::stepResultForNode(runtime::make<AINode>(), false);
    });
    auto goal = record({{"steps", array({entry("mark")})}});
    Ref<Plan> plan = ai->solveState(goal.get(), node("A"), nullptr, nullptr);
    ASSERT_NE(plan, nullptr);
    Ref<AINode> step = plan->steps.front();
    frames(3);
    EXPECT_NE(step->node, nullptr) << "held by its plan";
    plan = nullptr;
    frame();
    EXPECT_NE(step->node, nullptr) << "held by this test";
    step = nullptr;
    frame();
    EXPECT_EQ(ai->decisionGraph->size(), 2) << "A and the node without entity";
    EXPECT_TRUE(ai->decisionGraph->planSteps().empty());
}

TEST_F(GraphTest, PositionQueries) {
    waypoint("A", 3, 0);
    waypoint("B", 0, 3);
    waypoint("C", 1, 0);
    waypoint("D", 5, 0);
    const geom::Vec2 origin(0, 0);
    EXPECT_EQ(name(ai->findNearestWaypointNode(origin)), "C");
    EXPECT_EQ(name(ai->findNearestWaypointNode({2, 0}, 1.0)), "null");  // 1 away: not strictly within
    EXPECT_EQ(name(ai->findNearestWaypointNode({2.5, 2.5})), "A");     // A and B tie: A came first
    EXPECT_EQ(name(ai->findNearestWaypointNode({9, 9})), "null");
    std::vector<WaypointNodeBase*> found;
    ai->findWaypointNodes(origin, 5.0, nullptr, found);
    EXPECT_EQ(names(found), "A B C");  // arrival order, not distance; D at 5 is out
    ai->findWaypointNodes({5, 0}, 0.5, nullptr, found);
    EXPECT_EQ(names(found), "A B C D");  // appended
    EXPECT_EQ(names(ai->findAllWaypointNodesWithin(0, 0, 3, 3)), "A B C");
    EXPECT_EQ(name(ai->getWaypointNode(node("B"))), "B");
    std::vector<const runtime::Class*> plain{&AINode::staticClass()};
    EXPECT_EQ(name(ai->findNearestWaypointNode(origin, 5.0, &plain)), "null");
    auto filter = [](AINode& n) { return *n.entity->name == "C"; };
    EXPECT_EQ(name(ai->findNearestWaypointNodeInList(origin, ai->waypointList, 5.0, nullptr, filter)), "A");
}

// The pointer's look-up goes through the waypoints' grid; over a copy of the list it walks
// every waypoint. Both must give the same waypoint for any point, radius, exclusion and
// filter, also after waypoints move (by themselves or with a parent), leave and arrive.
TEST_F(GraphTest, NearestWaypointByPlaceIsTheWalksAnswer) {
    std::mt19937 random(61);
    auto coordinate = [&] {
        // Half-unit steps make exact ties between waypoints common.
        return static_cast<double>(std::uniform_int_distribution<int>(-120, 120)(random)) * 0.5;
    };
    auto parent = Entity::construct({}, nullptr, false, "carrier");
    auto carrierTransform = Component::create<TransformComponent>();
    carrierTransform->localPositionFromValues(3, -4);
    parent->add(carrierTransform.get());
    engine->addEntity(parent.get());
    int made = 0;
    std::vector<Entity*> entities;
    auto add = [&] {
        Entity* e = waypoint("w" + std::to_string(made++), coordinate(), coordinate());
        if (made % 7 == 0) parent->addChild(e);  // moves with the carrier
        entities.push_back(e);
    };
    for (int i = 0; i < 300; ++i) add();
    waypoint("nowhere", std::nan(""), 0);
    waypoint("far", 1e300, -1e300);

    std::vector<const runtime::Class*> plain{&AINode::staticClass()};
    auto odd = [](AINode& n) { return n.entity->name->size() % 2 == 1; };
    const double radii[] = {0.5, 1.0, 5.0, 12.0, 40.0, -5.0, 0.0, INFINITY, std::nan("")};
    auto compare = [&](const std::string& when) {
        const std::vector<WaypointNodeBase*> walked = ai->waypointList;  // another list: the walk
        for (int q = 0; q < 400; ++q) {
            const geom::Vec2 p(coordinate() + (q % 3) * 0.25, coordinate() - (q % 5) * 0.125);
            const double r = radii[static_cast<std::size_t>(q) % std::size(radii)];
            const std::function<bool(AINode&)> filter = q % 4 == 3 ? std::function<bool(AINode&)>(odd) : nullptr;
            const auto* excluded = q % 11 == 5 ? &plain : nullptr;
            EXPECT_EQ(name(ai->findNearestWaypointNodeInList(p, ai->waypointList, r, excluded, filter)),
                      name(ai->findNearestWaypointNodeInList(p, walked, r, excluded, filter)))
                << when << ": query " << q << " at " << p.x << ", " << p.y << " within " << r;
        }
    };
    compare("as placed");

    for (int round = 0; round < 3; ++round) {
        const std::string when = "round " + std::to_string(round);
        for (std::size_t i = 0; i < entities.size(); i += 3) {
            auto* t = entities[i]->get<TransformComponent>();
            if (i % 2) t->translateWithValues(coordinate() * 0.1, 0.5);
            else t->localPositionFromValues(coordinate(), coordinate());
        }
        carrierTransform->translateWithValues(7.5, -2.5);
        compare(when + ", moved");
        for (int k = 0; k < 40; ++k) {
            const auto at = std::uniform_int_distribution<std::size_t>(0, entities.size() - 1)(random);
            engine->removeEntity(entities[at]);
            entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(at));
        }
        for (int k = 0; k < 25; ++k) add();
        compare(when + ", after leaving and arriving");
        frame();
        compare(when + ", after a frame");
    }
    // The grid followed every arrival and departure.
    EXPECT_EQ(ai->waypointIndex.size(), ai->waypointList.size());
}

// Waypoints that moved and leave before any look-up (a level taken down after its first
// frames), head first, then in a scatter: the grid keeps the rest that moved and answers as
// the walk does.
TEST_F(GraphTest, WaypointsThatMovedAndLeftBeforeALookUpLeaveTheGridRight) {
    std::vector<Entity*> entities;
    for (int i = 0; i < 60; ++i) entities.push_back(waypoint("m" + std::to_string(i), i * 1.5, (i % 7) * 2.0));
    ASSERT_TRUE(ai->findNearestWaypointNode({0, 0}));  // every one placed, none moved
    auto moveAll = [&](double dx) {
        for (Entity* e : entities) e->get<TransformComponent>()->translateWithValues(dx, 0.5);
    };
    moveAll(20);
    for (int k = 0; k < 10; ++k) {  // head first, as a teardown goes
        engine->removeEntity(entities.front());
        entities.erase(entities.begin());
    }
    moveAll(-7);  // those still waiting are not marked twice
    for (std::size_t i = entities.size(); i-- > 0;)
        if (i % 4 == 1) {
            engine->removeEntity(entities[i]);
            entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
        }
    EXPECT_EQ(ai->waypointIndex.size(), ai->waypointList.size());
    const std::vector<WaypointNodeBase*> walked = ai->waypointList;
    for (double x = -10; x < 110; x += 2.5)
        for (double y = -2; y < 16; y += 3.5)
            EXPECT_EQ(name(ai->findNearestWaypointNodeInList({x, y}, ai->waypointList, 4.0)),
                      name(ai->findNearestWaypointNodeInList({x, y}, walked, 4.0)))
                << "at " << x << ", " << y;
}

TEST_F(GraphTest, WaypointCostAndTextForms) {
    auto w = Component::create<AIWaypointComponent>(record({{"cost", 2.5}}));
    EXPECT_EQ(w->aiNode->cost, 2.5);
    EXPECT_EQ(w->toString(), "AIWaypoint (2.5)");
    w->set_cost(4);
    EXPECT_EQ(w->aiNode->cost, 4);
    w->set_dynamicCost([](Entity*, AINode*, AINode*) -> std::optional<double> { return -1.0; });
    EXPECT_TRUE(static_cast<bool>(w->aiNode->dynamicCost));
}

}  // namespace
}  // namespace aitest

namespace aitest::graph_pool {
namespace {

using tarnwick::engine::ai::DecisionGraph;
using tarnwick::engine::ai::GraphNode;

// Every node's arcs as the searches read them are its arcs, in their order.
void expectPoolMatchesArcs(DecisionGraph& graph, const std::string& step) {
    for (int i = 0; i < graph.size(); ++i) {
        const GraphNode* n = graph.at(i);
        const auto read = graph.arcsAt(i);
        ASSERT_EQ(read.size(), n->arcs.size()) << step << ", node " << i;
        for (std::size_t k = 0; k < read.size(); ++k) {
            const auto& a = n->arcs[k];
            EXPECT_EQ(read[k].to, a.node->index) << step << ", node " << i << " arc " << k;
            EXPECT_EQ(read[k].to, a.to) << step;
            EXPECT_EQ(read[k].cost, a.cost) << step << ", node " << i << " arc " << k;
            // A length not yet taken is NaN in both.
            EXPECT_TRUE(read[k].length == a.length || (std::isnan(read[k].length) && std::isnan(a.length))) << step;
            EXPECT_EQ(read[k].arc, static_cast<int>(k)) << step;
        }
    }
}

// Arcs added one by one (slabs filling and moving), lengths kept by searches, arcs and nodes
// taken out and the pool packed, in a random order: the searches' copy follows every change.
TEST(DecisionGraphPool, TheSearchesReadEveryNodesArcsThroughEveryChange) {
    std::mt19937 random(76);
    DecisionGraph graph;
    for (int i = 0; i < 12; ++i) graph.addNode(runtime::make<AINode>());
    for (int step = 0; step < 3000; ++step) {
        const int size = graph.size();
        const int op = static_cast<int>(random() % 20);
        GraphNode* a = graph.at(static_cast<int>(random() % static_cast<unsigned>(size)));
        GraphNode* b = graph.at(static_cast<int>(random() % static_cast<unsigned>(size)));
        std::string what;
        if (op < 12) {
            graph.addSingleArc(a, b, static_cast<double>(step));
            what = "an arc added";
        } else if (op < 14) {
            graph.addMutualArc(a, b, step + 0.5);
            what = "a mutual arc added";
        } else if (op < 16) {
            graph.removeArc(a, b);
            what = "an arc taken out";
        } else if (op < 17 && size > 4) {
            graph.removeNode(a);
            graph.addNode(runtime::make<AINode>());
            what = "a node taken out and one added";
        } else if (op < 19 && !a->arcs.empty()) {
            auto read = graph.arcsAt(a->index);
            graph.keepLength(a->index, read[read.size() - 1], step * 0.25);
            what = "a length kept";
        } else {
            graph.packArcs();
            what = "the pool packed";
        }
        expectPoolMatchesArcs(graph, "step " + std::to_string(step) + ", " + what);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace aitest::graph_pool
