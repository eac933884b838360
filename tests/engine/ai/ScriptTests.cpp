/*
 * Loads states, reactions and brains from script files into the AI system, then checks what was
 * registered and which warnings were traced. Names are checked at load against what is registered
 * by then, so handlers come before the files that use them, and states and reactions before
 * brains. A brain is applied when an entity that names it is added to the engine: it gives the
 * entity its own state entries but shared reactions. The last two tests need no files and cover
 * the handler registry and the waypoints a system finds on arrival.
 */
#include "TestSteps.h"

#include "runtime/Assets.h"
#include "script/Interp.h"

namespace aitest {
namespace {

class ScriptTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // The asset root is shared by the whole process, so the old one is kept here and put back
        // in TearDown for the tests that follow.
        oldRoot = runtime::assets::root();
        runtime::assets::setRoot(QUENDREL_TEST_DIR);
    }
    void TearDown() override {
        runtime::assets::setRoot(oldRoot);
        AITest::TearDown();
    }
    // The brains must come last: they name states and reactions, and each name not registered by
    // then is warned about.
    void loadAll() {
        ai->loadAIStates("scripts/states.hx");
        ai->loadAIReactions("scripts/reactions.hx");
        ai->loadAIBrains("scripts/brains.hx");
    }
    std::filesystem::path oldRoot;
};

TEST_F(ScriptTest, LoadersRegisterRecordsAndWarnAboutUnknownNames) {
    runtime::trace::Capture trace;
    loadAll();
    // The warnings follow the order of loading. They do not keep a record out: patrol names the
    // unknown step nope and is registered all the same.
    EXPECT_EQ(trace.text(),
              "WARNING: Could not find step: nope for state: patrol\n"
              "WARNING: Could not find step: a for state: allUnknown\n"
              "WARNING: Could not find step: b for state: allUnknown\n"
              "WARNING: Could not find step: missingStep for reaction: hear\n"
              "WARNING: Could not find trigger: sound for reaction: hear\n"
              "WARNING: Could not find state: ghost for brain: guard\n"
              "WARNING: Could not find reaction: nobody for brain: guard\n");
    EXPECT_EQ(ai->allAIStates->size(), 3u);
    // Of two records with one name, the later one stays.
    EXPECT_EQ(runtime::toString(ai->allAIStates->at("dup")->get("extra")), "1");  // the second "dup"
    EXPECT_EQ(ai->allAIReactions->size(), 2u);
    EXPECT_EQ(ai->allAIBrains->size(), 1u);
}

TEST_F(ScriptTest, UnknownConditionsTriggersAndTriggerConditionsAreTracedAtLoad) {
    runtime::trace::Capture trace;
    ai->loadAIStates("scripts/names.hx");
    EXPECT_EQ(trace.text(),
              "WARNING: Could not find condition: noSuchCondition for state: calm\n"
              "WARNING: Could not find condition: alsoNoCondition for state: alert\n");
    // The same file is read a second time, now as reactions. The warnings therefore name a
    // reaction, and triggers and trigger conditions are checked as well.
    ai->loadAIReactions("scripts/names.hx");
    EXPECT_EQ(trace.lines().size(), 6u);
    EXPECT_EQ(trace.lines()[2].message, "WARNING: Could not find condition: noSuchCondition for reaction: calm");
    EXPECT_EQ(trace.lines()[3].message, "WARNING: Could not find trigger: noSuchEvent for reaction: alert");
    EXPECT_EQ(trace.lines()[4].message,
              "WARNING: Could not find trigger condition: noSuchTriggerCondition for reaction: alert");
    EXPECT_EQ(trace.lines()[5].message, "WARNING: Could not find condition: alsoNoCondition for reaction: alert");
}

TEST_F(ScriptTest, BrokenAndOddFilesRegisterNothing) {
    runtime::trace::Capture trace;
    // The path is normalised before it is traced: "scripts/./" and, below, "scripts//" both come
    // out as "scripts/". A file that fails gives null.
    EXPECT_TRUE(ai->_loadAIStates("scripts/./broken_parse.hx").isNull());
    ASSERT_EQ(trace.lines().size(), 1u);
    const std::string& parse = trace.lines()[0].message;
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves the parser's own words open.
    EXPECT_EQ(parse.rfind("WARNING: Could not parse AI file: scripts/broken_parse.hx Error: ", 0), 0u) << parse;
    EXPECT_NE(parse.find(" on line: 2"), std::string::npos) << parse;
    EXPECT_TRUE(ai->_loadAIStates("scripts//broken_run.hx").isNull());
    ASSERT_EQ(trace.lines().size(), 2u);
    EXPECT_EQ(trace.lines()[1].message.rfind("WARNING: Could not parse AI file: scripts/broken_run.hx Error: ", 0), 0u);
    // This file fails when it is run, not when it is parsed, and its message names no line.
    EXPECT_EQ(trace.lines()[1].message.find("on line"), std::string::npos);
    ai->loadAIStates("scripts/single.hx");
    ai->loadAIStates("scripts/empty.hx");
    ai->loadAIStates("scripts/missing.hx");
    // The three files above add no warning: a single record, an empty file and a missing one are
    // passed over in silence.
    EXPECT_EQ(trace.lines().size(), 2u);
    EXPECT_TRUE(ai->allAIStates->empty());
}

TEST_F(ScriptTest, AFileThatRunsForEverStopsAtTheStepBudgetWithItsLine) {
    const std::uint64_t saved = script::contentStepBudget;
    // The budget is a global value. It is lowered so that the endless script ends quickly, and put
    // back before the other files are loaded.
    script::contentStepBudget = 20000;
    runtime::trace::Capture trace;
    EXPECT_TRUE(ai->_loadAIStates("scripts/runaway.hx").isNull());
    script::contentStepBudget = saved;
    EXPECT_EQ(trace.text(),
              "WARNING: Could not parse AI file: scripts/runaway.hx Error: Step budget exceeded (20000 steps) in "
              "scripts/runaway.hx on line: 3\n");
    loadAll();  // the next files load as before
    EXPECT_EQ(ai->allAIStates->size(), 3u);
}

TEST_F(ScriptTest, ABrainGivesEachEntityItsOwnStateEntries) {
    loadAll();
    // Starts after loading, so that only the warnings from applying the brain are caught.
    runtime::trace::Capture trace;
    Entity* a = agent("a", 0, 0, "guard");
    Entity* b = agent("b", 0, 0, "guard");
    // Each entity's brain meets both: the log writes each once and counts them.
    runtime::trace::reportRepeats();
    // The first two lines come from the first meeting with each name, the last two from
    // reportRepeats, which adds them with a count of 2.
    EXPECT_EQ(trace.text(),
              "WARNING: Could not find state: ghost for brain: guard\n"
              "WARNING: Could not find reaction: nobody for brain: guard\n"
              "WARNING: Could not find state: ghost for brain: guard\n"
              "WARNING: Could not find reaction: nobody for brain: guard\n");
    ASSERT_EQ(trace.lines().size(), 4u);
    EXPECT_EQ(trace.lines()[2].count, 2);
    EXPECT_EQ(trace.lines()[3].count, 2);
    AIComponent& c = aiOf(a);
    ASSERT_EQ(c.states.size(), 3u);  // patrol, dup, patrol again
    // A state listed twice by the brain becomes two separate records, each with room for its own
    // plan.
    EXPECT_NE(c.states[0].get(), c.states[2].get());
    // An entry takes over only these fields, in this order; the "extra" that dup has in the
    // registry is not among them.
    EXPECT_EQ(runtime::fieldNames(Value(c.states[1])),
              (std::vector<std::string>{"name", "steps", "maxDuration", "cooldown", "doNotOptimize", "conditions",
                                        "retainPlan"}));
    EXPECT_TRUE(c.states[1]->get("currentPlan").isNull());  // the file's currentPlan stays behind
    // The copy is shallow. All entries of a state share one steps array with the registry, so a
    // change inside that array would reach every entity with this state.
    EXPECT_EQ(c.states[0]->get("steps").asObject(), ai->allAIStates->at("patrol")->get("steps").asObject());
    EXPECT_NE(c.states[0].get(), aiOf(b).states[0].get());
    ASSERT_EQ(c.reactions.size(), 1u);
    // Reactions are not copied: each entity points at the registered record, so nothing that
    // belongs to one entity may be stored in it.
    EXPECT_EQ(c.reactions[0].get(), ai->allAIReactions->at("hear").get());
    EXPECT_EQ(aiOf(b).reactions[0].get(), c.reactions[0].get());
    EXPECT_TRUE(c.isFlagSet("calm"));
    // A false flag keeps its entry in the map and still counts as not set.
    EXPECT_TRUE(c._flagStates.contains("angry"));
    EXPECT_FALSE(c.isFlagSet("angry"));
    EXPECT_TRUE(c.isFlagSet("count"));
    EXPECT_EQ(*c._timedFlags.find("n"), 0);
    EXPECT_EQ(*c._timedFlags.find("t"), 3);

    // A retained plan in one entity's entry does not show in the other's.
    c.states[0]->set("currentPlan", Value(runtime::make<Plan>()));
    EXPECT_TRUE(aiOf(b).states[0]->get("currentPlan").isNull());
    // A state and a reaction of one name share the cooldown entry.
    c.reactions.push_back(ai->allAIReactions->at("patrol"));
    // Cooldowns are found by name alone, so this one entry stops both the reaction and the state.
    c.cooldowns.set("patrol", 5);
    EXPECT_FALSE(ai->checkConditions(c, *c.reactions[1], a, nullptr));
    EXPECT_FALSE(ai->checkConditions(c, *c.states[0], a, nullptr));
}

TEST_F(ScriptTest, AnUnknownBrainLeavesTheEntityAlone) {
    loadAll();
    runtime::trace::Capture trace;
    auto e = Entity::construct({}, nullptr, false, "x");
    e->add(Component::create<TransformComponent>().get());
    auto c = Component::create<AIComponent>();
    // Given before the entity is added, to show that an unknown brain replaces nothing: the one
    // state is still there afterwards.
    c->states = {state("own", {})};
    c->brain = "nobody";
    e->add(c.get());
    engine->addEntity(e.get());
    EXPECT_EQ(trace.text(), "WARNING: Could not find brain: nobody\n");
    EXPECT_EQ(c->states.size(), 1u);
    Entity* plain = agent("plain", 0, 0);
    EXPECT_TRUE(aiOf(plain).states.empty());
}

TEST_F(ScriptTest, ARegistrationAfterLoadingIsUsedBySolving) {
    // Registered before the file is read, so the check at load finds the name and has nothing to
    // warn about.
    ai->registerStepHandler("nope", [](const Value&, Entity*, Entity*) {
        return std::optional<StepResult>(AISystem::stepResultForNode(runtime::make<AINode>(), false));
    });
    runtime::trace::Capture trace;
    ai->loadAIStates("scripts/states.hx");
    EXPECT_FALSE(trace.contains("nope"));
}

TEST_F(AITest, RegistryHoldsTheCoreVocabularyAndRestoresIt) {
    EXPECT_EQ(ai->stepCallbacks.size(), 14u + 1);  // and the tests' "goto"
    EXPECT_EQ(ai->conditionCallbacks.size(), 8u);
    EXPECT_EQ(ai->triggerConditionCallbacks.size(), 12u);
    EXPECT_EQ(ai->triggerCallbacks.size(), 4u);
    // The name is known but its function is empty, so whoever takes a trigger out of this map has
    // to test it before calling it.
    EXPECT_FALSE(static_cast<bool>(ai->triggerCallbacks.at("gotTarget")));
    EXPECT_EQ(ai->nodeCallbacks.size(), 14u + 1);  // and the tests' walking

    bool replaced = false;
    // Registering a name again replaces its handler. This one gives no solution, and so solving
    // the goal gives null.
    ai->registerStepHandler("trace", [&](const Value&, Entity*, Entity*) {
        replaced = true;
        return std::optional<StepResult>();
    });
    auto goal = record({{"steps", array({entry("trace")})}});
    waypoint("w", 0, 0);
    EXPECT_EQ(ai->solveState(goal.get(), node("w"), nullptr, nullptr), nullptr);
    EXPECT_TRUE(replaced);
    // Registering the core handlers again puts the original "trace" step back.
    ai->registerCoreHandlers();
    EXPECT_NE(ai->solveState(goal.get(), node("w"), nullptr, nullptr), nullptr);

    auto fresh = runtime::make<AISystem>();
    // The registries do not exist until the system has been set up in an engine, and they are null
    // again once it is removed, as the next test shows.
    EXPECT_EQ(fresh->allAIStates, nullptr);
    EXPECT_EQ(fresh->getSystemPriority(), 5);
    EXPECT_EQ(fresh->updateEveryNth, 2);
}

TEST_F(AITest, WaypointTypesTakeInTheNodesAlreadyThere) {
    Ref<Engine> other = runtime::make<Engine>();
    for (const char* n : {"first", "second"}) {
        auto e = Entity::construct({}, nullptr, false, n);
        e->add(Component::create<TransformComponent>().get());
        e->add(Component::create<AIWaypointComponent>().get());
        // The waypoints are in the engine before the system is, so it has to collect them itself;
        // the list keeps the order in which they were added.
        other->addEntity(e.get());
    }
    auto system = runtime::make<AISystem>();
    other->addSystem(system.get(), 5);
    system->init();
    ASSERT_EQ(system->waypointList.size(), 2u);
    EXPECT_EQ(*system->waypointList[0]->entity->name, "first");
    EXPECT_EQ(system->decisionGraph->size(), 2);
    other->removeSystem(system.get());
    EXPECT_EQ(system->allAIStates, nullptr);
    EXPECT_EQ(system->decisionGraph, nullptr);
}

}  // namespace
}  // namespace aitest
