/*
 * Checks how AISystem::solveState turns a goal's list of steps into one Plan, by comparing the
 * plan's node names in order with a written-out route. The fixture loads a waypoint graph and
 * registers two step handlers; solve() wraps the steps in a goal that starts at S, and the walks
 * between the steps' nodes are filled in by the solver. Some tests first register handlers or
 * optimizers of their own. A goal that fails comes back as null, and the nodes it left behind are
 * checked through killme and gc().
 */
#include "AIFixture.h"

namespace aitest {
namespace {

using tarnwick::engine::ai::AIStepStrategy;
using tarnwick::engine::ai::SetFlagAINode;

class SolveTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        loadGraph("walk.graph");
        npc = agent("npc", 0, 0);
        // "any": candidates by name, with an optional strategy; "refuse": cannot be planned.
        ai->registerStepHandler("any", [this](const Value& p, Entity*, Entity*) -> std::optional<StepResult> {
            std::vector<Ref<AINode>> nodes;
            for (const Value& n : runtime::getField(p, "nodes").as<runtime::Array>()->items)
                nodes.emplace_back(node(runtime::toString(n)));
            StepResult r = AISystem::stepResultForNodes(nodes);
            // Another strategy name, or none, leaves the strategy that stepResultForNodes set.
            if (runtime::toString(runtime::getField(p, "strategy")) == "prioritized")
                r.strategy = AIStepStrategy::prioritized;
            return r;
        });
        // An empty optional fails the whole goal, whereas an entry such as "nothing" below is
        // passed over and the remaining steps are still planned.
        ai->registerStepHandler("refuse", [](const Value&, Entity*, Entity*) { return std::optional<StepResult>(); });
    }
    // The plan is held only by the returned Ref, so names(solve(...).get()) relies on that
    // temporary lasting to the end of the expression.
    Ref<Plan> solve(std::initializer_list<Value> steps, bool doNotOptimize = false) {
        auto goal = record({{"steps", array(steps)}, {"doNotOptimize", doNotOptimize}});
        return ai->solveState(goal.get(), node("S"), npc, nullptr);
    }
    static Value go(const char* w) { return entry("goto", record({{"waypoint", w}})); }
    static Value flag() { return entry("setFlag", record({{"name", "f"}})); }
    Entity* npc = nullptr;
};

// A walk names its starting node unless the plan already ends on it: W then V joins at W as "S A W
// B V", but with a flag between them the plan ends on the flag's node, so the second walk names W
// again.
TEST_F(SolveTest, StepsChainIntoAPlanWithTheWalksBetween) {
    struct Case {
        std::initializer_list<Value> steps;
        const char* plan;
    } cases[] = {
        {{go("W")}, "S A W"},
        {{go("W"), go("V")}, "S A W B V"},
        {{flag(), go("W")}, "SetFlagAINode S A W"},
        {{go("W"), flag(), go("V")}, "S A W SetFlagAINode W B V"},
        {{entry("nothing"), go("A")}, "S A"},
        {{go("S")}, "S"},
    };
    for (const Case& c : cases) EXPECT_EQ(names(solve(c.steps).get()), c.plan) << c.plan;
}

TEST_F(SolveTest, GoalsThatCannotBePlanned) {
    EXPECT_EQ(ai->solveState(nullptr, node("S"), npc, nullptr), nullptr);
    EXPECT_EQ(solve({}), nullptr);
    EXPECT_EQ(solve({entry("nothing"), entry("unknown")}), nullptr);
    EXPECT_EQ(solve({entry("any", record({{"nodes", array({})}}))}), nullptr);

    // The temporary nodes of the first two steps die with the goal and leave at gc.
    Ref<Plan> first = solve({flag(), flag()});
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->steps[0]->node, nullptr);
    EXPECT_FALSE(first->steps[0]->killme);
    auto failing = record({{"steps", array({go("W"), flag(), entry("refuse")})}});
    EXPECT_EQ(ai->solveState(failing.get(), node("S"), npc, nullptr), nullptr);
    Ref<Plan> again = solve({go("W"), flag()});
    // `temp` is a raw pointer into `again`, which must stay in scope for the checks after gc().
    AINode* temp = again->last();
    EXPECT_FALSE(temp->killme);
    EXPECT_EQ(solve({flag(), entry("refuse")}), nullptr);
    ai->gc();
    EXPECT_FALSE(temp->killme);  // a node of a plan that succeeded stays
    EXPECT_NE(temp->node, nullptr);
}

TEST_F(SolveTest, FailedStepsMarkTheirTemporaryNodesDead) {
    // These Refs keep the nodes readable after gc() has detached them.
    std::vector<Ref<AINode>> made;
    ai->registerStepHandler("mark", [&](const Value&, Entity*, Entity*) -> std::optional<StepResult> {
        made.push_back(runtime::make<AINode>());
        return AISystem::stepResultForNode(made.back(), false);
    });
    EXPECT_EQ(solve({entry("mark"), entry("mark"), entry("refuse")}), nullptr);
    ASSERT_EQ(made.size(), 2u);
    for (const auto& n : made) EXPECT_TRUE(n->killme);
    ai->gc();
    for (const auto& n : made) EXPECT_EQ(n->node, nullptr);
}

TEST_F(SolveTest, CandidatesAndStrategies) {
    auto any = [](std::initializer_list<Value> nodes, const char* strategy = "") {
        return entry("any", record({{"nodes", array(nodes)}, {"strategy", strategy}}));
    };
    EXPECT_EQ(names(solve({any({"W"}, "prioritized")}).get()), "S A W");
    EXPECT_EQ(names(solve({any({"P", "Q"})}).get()), "S Q");  // 4 and 4: the later wins
    // A negative cost rules P out, so "prioritized" moves on to Q. With the cost cleared it takes
    // P, the first listed, where the default choice took Q on the tie.
    node("P")->dynamicCost = [](Entity*, AINode*, AINode*) -> std::optional<double> { return -1.0; };
    EXPECT_EQ(names(solve({any({"P", "Q"}, "prioritized")}).get()), "S Q");
    node("P")->dynamicCost = {};
    EXPECT_EQ(names(solve({any({"P", "Q"}, "prioritized")}).get()), "S P");
}

TEST_F(SolveTest, PreplannedRoutesJoinWithoutRepeatingTheLastNode) {
    ai->registerStepHandler("route", [this](const Value&, Entity*, Entity*) -> std::optional<StepResult> {
        StepResult r;
        // The route starts at W, where the walk before it ended; that W is merged, so 3 + 3 nodes
        // give five names.
        r.preplannedNodes = runtime::make<Plan>(std::vector<Ref<AINode>>{Ref<AINode>(node("W")), Ref<AINode>(node("B")), Ref<AINode>(node("V"))});
        return r;
    });
    EXPECT_EQ(names(solve({go("W"), entry("route")}).get()), "S A W B V");
}

TEST_F(SolveTest, OptimizersSeeEachPlanUnlessTheGoalSaysNot) {
    std::vector<std::string> seen;
    ai->registerPlanOptimizerCallback([&](Plan& p, Entity* e) { seen.push_back("1:" + names(&p) + ":" + *e->name); });
    ai->registerPlanOptimizerCallback([&](Plan& p, Entity*) {
        seen.push_back("2");
        // Index 1 is the A of S A W; the erase is valid only for a plan of at least two steps.
        p.steps.erase(p.steps.begin() + 1);  // a shortcut
    });
    EXPECT_EQ(names(solve({go("W")}).get()), "S W");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:S A W:npc", "2"}));
    EXPECT_EQ(names(solve({go("W")}, true).get()), "S A W");
    EXPECT_EQ(seen.size(), 2u);

    Ref<Plan> a = solve({go("V")}, true);
    Ref<Plan> b = solve({go("V")}, true);
    // Equal goals must give independent plans: emptying one may not touch the other.
    a->clear();
    EXPECT_EQ(names(b.get()), "S A W B V");
    EXPECT_TRUE(ai->plannedSteps.empty());  // the working plan holds no nodes between calls
}

}  // namespace
}  // namespace aitest
