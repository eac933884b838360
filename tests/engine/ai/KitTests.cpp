// The planner kit: a system binds its vocabulary in one block; a handler of a system that has
// left the engine answers no solution, false or finished; params records keep their defaults
// against missing and mistyped keys (traced once per handler and key) and write the node's
// step entry back, so that a node's step entry solves again into an equal node.
#include "TestSteps.h"
#include "engine/ai/PlannerKit.h"

namespace aitest {

// The params of the probe step, one field for each way a missing key can read: speed and label
// fall back to the values written here, while loud stays empty. The macro lists the keys that are
// read and written back; a key outside the list, such as "other" in a later test, does not reach
// the written step entry.
struct ProbeStep {
    // The handler is looked up under this name, and the same name stands in the traces ("AI step
    // probe: ...") and in the "name" field of the written step entry.
    static constexpr const char* stepName = "probe";
    double speed = 2;
    std::string label = "none";
    std::optional<bool> loud;
    QUENDREL_PARAMS(speed, label, loud)
};

// A plan node that keeps the whole params record it was solved from, so that its step entry can be
// rebuilt from the node alone.
class ProbeAINode : public AINode {
    QUENDREL_CLASS(ProbeAINode)
public:
    explicit ProbeAINode(ProbeStep p = {}) : params(std::move(p)) {}
    // The call has to be qualified: inside the class the plain name finds this member, which takes
    // no arguments, and hides the free function that turns params into an entry.
    Value toStep() override { return tarnwick::engine::ai::toStep(params); }
    ProbeStep params;
};

// A system whose handlers all say yes (a solution, true, not finished, one arc) and count
// their calls.
class ProbeSystem : public ecs::core::System {
    QUENDREL_CLASS(ProbeSystem)
public:
    // Reads the engine pointer and the AI system out of it, so this system must have been added to
    // an engine that already holds an AISystem before init is called.
    void init() override {
        planner.bind(*engine->getSystem<AISystem>(), *this)
            .step(&ProbeSystem::probe)
            .node(&ProbeSystem::run)
            .condition("probing", &ProbeSystem::probing)
            .triggerCondition("probing", &ProbeSystem::probingOther)
            .trigger("probed", &ProbeSystem::probed)
            .optimizer(&ProbeSystem::optimize)
            .generator<ProbeAINode>(&ProbeSystem::arcs);
    }
    // Lets go of the planner link first, then leaves by way of the base class. The entries in the
    // AI system's maps outlive this: the first test still finds them with at() after the removal
    // and expects them to answer no.
    void removeFromEngine(Engine& e) override {
        planner.release();
        System::removeFromEngine(e);
    }
    // Keeps a copy of the params as they arrived, so that a test can see what became of each key,
    // and hands the same values to the node. The false says that the node needs no physical node
    // to be carried out.
    std::optional<StepResult> probe(const ProbeStep& p, Entity*, Entity*) {
        ++calls;
        last = p;
        return AISystem::stepResultForNode(runtime::make<ProbeAINode>(p), false);
    }
    // The comma counts the call first and then yields false, which for a node handler means not
    // finished. That is why the test negates this answer to get its yes.
    bool run(ProbeAINode&, AIComponentNode&, double) { return ++calls, false; }
    bool probing(const Value&, Entity*) { return ++calls, true; }
    bool probingOther(const Value&, Entity*, Entity*) { return ++calls, true; }
    bool probed(const Value&, Entity*, Entity*, const Value&) { return ++calls, true; }
    void optimize(Plan&, Entity*) { ++calls; }
    // One arc that leads back to the node itself; the test only asks whether the list is empty.
    std::vector<tarnwick::engine::ai::AIAction> arcs(AINode& n) { return ++calls, std::vector{tarnwick::engine::ai::AIAction(Ref<AINode>(&n))}; }

    int calls = 0;
    ProbeStep last;
    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace aitest

QUENDREL_DEFINE_CLASS(aitest::ProbeAINode, "test.ProbeAINode", &tarnwick::engine::ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<aitest::ProbeAINode>&) {})
QUENDREL_DEFINE_CLASS(aitest::ProbeSystem, "test.ProbeSystem", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<aitest::ProbeSystem>&) {})

namespace aitest {
namespace {

class KitTest : public AITest {
protected:
    // The system has to be in the engine before init, because init binds through the engine
    // pointer.
    void SetUp() override {
        AITest::SetUp();
        engine->addSystem(probe.get(), 1, &game);
        probe->init();
        me = agent("me", 0, 0);
    }
    // Calls the step's handler directly, without a plan or a frame, for the agent me and with null
    // as the second entity. A missing handler is recorded with EXPECT, since ASSERT cannot be used
    // in a function that returns a value, and then reads as no solution.
    std::optional<StepResult> solve(const char* step, const Value& params) {
        const auto* handler = ai->stepHandler(step);
        EXPECT_TRUE(handler) << step;
        return handler ? (*handler)(params, me, nullptr) : std::nullopt;
    }
    // This reference keeps the system alive after removeSystem, which lets the test tell a system
    // that has left from one that is freed.
    Ref<ProbeSystem> probe = runtime::make<ProbeSystem>();
    Entity* me = nullptr;
};

// Every kind of handler, and what it answers for a system that has left (or is gone).
TEST_F(KitTest, AHandlerOfASystemThatLeftAnswersNoSolutionFalseOrFinished) {
    auto node = runtime::make<ProbeAINode>();
    AIComponentNode entry;
    entry.entity = me;
    entry.ai = &aiOf(me);
    // One kind of handler with a question whose yes is true. The lambdas capture by reference and
    // look their handler up anew at each call, so the same list serves all three stages, and a map
    // entry that had vanished would make at() throw.
    struct Kind {
        const char* name;
        std::function<bool()> saysYes;  // the answer of a bound system's handler
    };
    const std::vector<Kind> kinds{
        {"step", [&] { return solve("probe", Value()).has_value(); }},
        {"condition", [&] { return ai->conditionCallbacks.at("probing")(Value(), me); }},
        {"trigger condition", [&] { return ai->triggerConditionCallbacks.at("probing")(Value(), me, me); }},
        {"trigger", [&] { return ai->triggerCallbacks.at("probed")(Value(), me, me, Value()); }},
        {"node (not finished)", [&] { return !(*ai->nodeHandler(*node))(*node, entry, 0.1); }},
        {"optimizer (ran)",
         [&] {
             // An optimizer returns nothing, so its yes is read off the call count. The whole list
             // is run, whatever else is in it, and probe may be null here, in the last stage,
             // which gives false.
             const int before = probe ? probe->calls : 0;
             Plan plan;
             for (const auto& o : ai->planOptimizerCallbacks) o(plan, me);
             return probe && probe->calls > before;
         }},
        {"generator (an arc)",
         [&] { return !ai->nodeActionGeneratorCallbacks.at(&ProbeAINode::staticClass())(*node).empty(); }},
    };
    for (const Kind& k : kinds) EXPECT_TRUE(k.saysYes()) << k.name << " while the system is in the engine";

    engine->removeSystem(probe.get());
    // Read after the removal, so that the comparison below covers only the second round of
    // questions: the negative answers must come without a call into the system.
    const int calls = probe->calls;
    for (const Kind& k : kinds) EXPECT_FALSE(k.saysYes()) << k.name << " after the system left";
    EXPECT_EQ(probe->calls, calls) << "nothing reached the system";

    probe = nullptr;  // the system is freed; its handlers stay with the planner
    for (const Kind& k : kinds) EXPECT_FALSE(k.saysYes()) << k.name << " after the system went";
}

TEST_F(KitTest, ParamsKeepTheirDefaultsAndTraceAWrongTypeOncePerKey) {
    runtime::trace::Capture trace;
    // A mistyped key does not fail the step. "fast" is no number, so speed stays 2 and is traced;
    // 5 is accepted for a text and becomes "5" without a trace.
    ASSERT_TRUE(solve("probe", record({{"speed", "fast"}, {"label", 5}, {"loud", true}})));
    EXPECT_EQ(probe->last.speed, 2) << "the default stands";
    EXPECT_EQ(probe->last.label, "5") << "a number reads as its text";
    EXPECT_EQ(probe->last.loud, true);
    // speed is wrong again but has already been traced for this handler, so only label adds a
    // line. The fields start from their defaults in each solve: the loud of the call before does
    // not carry over.
    ASSERT_TRUE(solve("probe", record({{"speed", "faster"}, {"label", Value(runtime::newRecord())}})));
    EXPECT_EQ(probe->last.label, "none");
    // Tests whether the optional holds a value, not the value in it: one that held false would
    // fail here.
    EXPECT_FALSE(probe->last.loud) << "an optional not given stays empty";
    // Params that are no record at all are traced as one complaint about "params". Null, in the
    // next call, counts as nothing given and is silent.
    ASSERT_TRUE(solve("probe", Value(7)));
    ASSERT_TRUE(solve("probe", Value()));
    // Four wrong inputs give three lines, because "faster" repeats a key already traced.
    EXPECT_EQ(trace.text(),
              "WARNING: AI step probe: speed should be a number, not \"fast\"\n"
              "WARNING: AI step probe: label should be a String, not a record\n"
              "WARNING: AI step probe: params should be a record, not 7\n");
    EXPECT_EQ(probe->last.speed, 2);
}

TEST_F(KitTest, ANodeWritesTheParamsItWasSolvedFrom) {
    // "other" is no declared key and loud is not given, so neither appears in the written entry,
    // while speed and label do, in the order of the macro.
    auto r = solve("probe", record({{"speed", 4}, {"label", "x"}, {"other", 1}}));
    ASSERT_TRUE(r);
    const Value entry = r->nodes[0]->toStep();
    EXPECT_EQ(runtime::toString(entry), "{ name : probe, params : { speed : 4, label : x } }");
    auto again = solve("probe", runtime::getField(entry, "params"));
    EXPECT_EQ(runtime::toString(again->nodes[0]->toStep()), runtime::toString(entry));
}

// The core steps whose nodes carry their params: the node's step entry solves into a node
// with the same step entry.
TEST_F(KitTest, CoreStepEntriesSolveIntoEqualNodes) {
    Entity* other = agent("other", 1, 1);
    // Each entry gives values that its step accepts. The params read back from the node must be
    // enough to solve the step again, so a node that dropped a key it needs would show up here.
    const std::vector<std::pair<const char*, Value>> cases{
        {"setFlag", record({{"name", "f"}, {"global", true}, {"timer", 3}})},
        {"unsetFlag", record({{"name", "f"}, {"timer", true}})},
        {"clearSavedPlan", record({{"name", "patrol"}})},
        {"maybeContinue", record({{"probability", 0.25}})},
        {"modifyComponent", record({{"component", "AIComponent"}, {"values", record({{"checkState", false}})}})},
        {"attachEntity", record({{"entityToAttach", Value(other)}})},
        {"attachEntityDefinition", record({{"definition", record({{"components", array({})}})}})},
        {"setAsTarget", record({{"targetEntity", Value(other)}})},
        {"trace", record({{"text", "x"}})},
    };
    for (const auto& [name, params] : cases) {
        SCOPED_TRACE(name);
        auto first = solve(name, params);
        // The order matters: the solution and the number of nodes are tested before the first node
        // is touched.
        ASSERT_TRUE(first && first->nodes.size() == 1 && first->nodes[0]) << name;
        const Value entry = first->nodes[0]->toStep();
        EXPECT_EQ(runtime::toString(runtime::getField(entry, "name")), name);
        auto second = solve(name, runtime::getField(entry, "params"));
        ASSERT_TRUE(second && second->nodes[0]) << name;
        // Compared as text, so that the entries count as equal by content, nested records
        // included.
        EXPECT_EQ(runtime::toString(second->nodes[0]->toStep()), runtime::toString(entry)) << name;
        // Equal entries alone would not show that the same kind of node came out.
        EXPECT_EQ(second->nodes[0]->getClass(), first->nodes[0]->getClass()) << name;
    }
}

TEST_F(KitTest, CoreParamsOfTheWrongTypeAreTracedWithTheirKey) {
    runtime::trace::Capture trace;
    // The step still solves with a bad timer: the name is taken over and timer stays at 0.
    auto r = solve("setFlag", record({{"name", "alarm"}, {"timer", "soon"}}));
    ASSERT_TRUE(r);
    auto& flag = static_cast<tarnwick::engine::ai::SetFlagAINode&>(*r->nodes[0]);
    EXPECT_EQ(flag.flagName, "alarm");
    EXPECT_EQ(flag.timer, 0);
    // Conditions read their params by the same rules; the trace then begins with "AI condition" in
    // place of "AI step".
    EXPECT_FALSE(ai->conditionCallbacks.at("distanceToTargetLessThan")(record({{"distance", "near"}}), me));
    EXPECT_EQ(trace.text(),
              "WARNING: AI step setFlag: timer should be a number, not \"soon\"\n"
              "WARNING: AI condition distanceToTargetLessThan: distance should be a number, not \"near\"\n");
}

}  // namespace
}  // namespace aitest
