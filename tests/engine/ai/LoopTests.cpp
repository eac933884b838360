/*
 * Runs the AI system frame by frame and checks which entity is served when, and what its plan
 * does. A test gives its agents states first and then calls frame or frames; an agent whose turn
 * it is chooses a state, and the steps of the solved plan run from its next update on. The wait
 * steps write each run into a log that joined reads and empties, so a comparison covers only the
 * frames since the last call. An entity has its turn in every second frame and is handed the time
 * of both, which is the key to nearly all the numbers below.
 */
#include "TestSteps.h"

QUENDREL_DEFINE_CLASS(aitest::WaitAINode, "test.WaitAINode", &tarnwick::engine::ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<aitest::WaitAINode>&) {})

namespace aitest {
namespace {

class LoopTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // A waypoint at the origin, where most agents of these tests start, so that they have a
        // node to stand on.
        waypoint("home", 0, 0);
        registerWait(*ai, log);
        // "seen": a condition that passes and records who was checked.
        ai->registerConditionHandler("seen", [this](const Value&, Entity* e) {
            checked.push_back(*e->name);
            return true;
        });
    }
    // Gives the log as one line with spaces between the entries and empties it; a second call
    // without frames in between gives an empty text.
    std::string joined() {
        std::string out;
        for (const auto& s : log) out += (out.empty() ? "" : " ") + s;
        log.clear();
        return out;
    }
    // One entry for each run of a wait step, as entity:step@time, for example "a:w@1". The wait
    // handlers write into this vector, so it has to live as long as they may run.
    std::vector<std::string> log;
    std::vector<std::string> checked;
};

TEST_F(LoopTest, EachEntityIsUpdatedEverySecondFrameWithTheTimeOfBoth) {
    Entity* a = agent("a", 0, 0);
    Entity* b = agent("b", 0, 0);
    for (Entity* e : {a, b}) aiOf(e).states = {state("work", {wait("w", 100)})};
    frames(2, 0.5);  // each asks once and is served
    joined();
    // Four frames hold two turns for each agent, and each turn gets 2 * 0.5 = 1 second. So both
    // names appear twice with @1, and the state's duration is 2.
    frames(4, 0.5);
    EXPECT_EQ(joined(), "a:w@1 b:w@1 a:w@1 b:w@1");
    EXPECT_EQ(aiOf(a).currentStateName, "work");
    EXPECT_DOUBLE_EQ(aiOf(a).currentStateDuration, 2);
    // A frame time of 0 leaves everyone alone.
    frames(2, 0);
    EXPECT_EQ(joined(), "");
    EXPECT_DOUBLE_EQ(aiOf(a).currentStateDuration, 2);
}

// A plan's steps hold their executor, so a plan kept by an AI that left would keep its
// entity alive in a cycle; it is let go at the next update, unless the entity came back.
TEST_F(LoopTest, AnAIThatLeavesLetsGoOfItsPlanAtTheNextUpdateUnlessItCameBack) {
    for (const bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack ? "came back" : "stayed out");
        // The reference is needed because the entity is used again after it has left the engine.
        Ref<Entity> e(agent(comesBack ? "back" : "gone", 0, 0));
        AIComponent& c = aiOf(e.get());
        c.states = {state("work", {wait("w", 100)})};
        frames(2, 0.5);
        ASSERT_TRUE(c.currentPlan && c.currentPlan->steps.size() == 1);
        // Closes the cycle on purpose: entity, AI component, plan, step and back to the entity.
        c.currentPlan->steps[0]->setEntity(e.get());
        engine->removeEntity(e.get());
        EXPECT_TRUE(c.currentPlan) << "kept while a handler of its own may still be running";
        if (comesBack) engine->addEntity(e.get());
        // One frame is enough, although an entity has its turn only in every second one.
        frames(1);
        EXPECT_EQ(c.currentPlan == nullptr, !comesBack);
    }
}

TEST_F(LoopTest, AtMostThreeWaitingEntitiesChooseAFrameDrawnAtRandom) {
    std::vector<Entity*> all;
    for (const char* n : {"p", "q", "r", "s", "t", "u", "v", "w", "x", "y"}) {
        all.push_back(agent(n, 0, 0));
        aiOf(all.back()).states = {state("work", {wait("w", 100)}, {{"conditions", array({entry("seen")})}})};
    }
    frame();  // five entities are due in this frame
    // Ten agents split over two frames leave p, r, t, v and x due here, and no more than three of
    // them may choose; the others have to wait.
    EXPECT_EQ(ai->replansThisTurn, 3);
    ASSERT_EQ(checked.size(), 3u);
    // The set drops duplicates, so a size of 3 shows that no agent was drawn twice.
    std::set<std::string> distinct(checked.begin(), checked.end());
    EXPECT_EQ(distinct.size(), 3u);
    for (const auto& n : checked) EXPECT_NE(std::string("prtvx").find(n), std::string::npos) << n;
    checked.clear();
    frame();
    EXPECT_EQ(checked.size(), 3u);
    // At three a frame, ten agents need four frames. With the two above this makes eight, so
    // nobody may still be waiting at the end.
    frames(6);
    int working = 0;
    // The name is an optional: an agent that has not chosen yet compares unequal and adds 0.
    for (Entity* e : all) working += aiOf(e).currentStateName == std::optional<std::string>("work");
    EXPECT_EQ(working, 10);
}

TEST_F(LoopTest, TheSameSeedDrawsTheSameEntities) {
    std::vector<std::vector<std::string>> draws;
    for (int round = 0; round < 2; ++round) {
        // Engine, system and entities are built anew in each round, so that nothing but the seed
        // can make the draws agree.
        Ref<Engine> e = runtime::make<Engine>();
        auto system = runtime::make<AISystem>();
        e->addSystem(system.get(), 5, &game);
        system->init();
        system->registerConditionHandler("seen", [this](const Value&, Entity* x) {
            checked.push_back(*x->name);
            // A condition that fails leaves the entity without a state, so it keeps asking and the
            // draw goes on in every frame: 6 frames * 3 = 18 checks.
            return false;
        });
        // Eight entities give four a frame, one more than may choose, so there is something to
        // draw.
        for (int i = 0; i < 8; ++i) {
            auto x = Entity::construct({}, nullptr, false, "e" + std::to_string(i));
            x->add(Component::create<TransformComponent>().get());
            auto c = Component::create<AIComponent>();
            c->states = {state("s", {}, {{"conditions", array({entry("seen")})}})};
            x->add(c.get());
            e->addEntity(x.get());
        }
        auto w = Entity::construct();
        w->add(Component::create<TransformComponent>().get());
        w->add(Component::create<AIWaypointComponent>().get());
        e->addEntity(w.get());
        checked.clear();
        // Set after the entities are built, directly before the updates, so that random numbers
        // used while building cannot shift the draws.
        runtime::setRandomSeed(77);
        for (int f = 0; f < 6; ++f) e->update(0.1);
        draws.push_back(checked);
    }
    EXPECT_EQ(draws[0], draws[1]);
    EXPECT_EQ(draws[0].size(), 18u);  // three draws a frame, every failing choice drawn again
}

TEST_F(LoopTest, CooldownsStartWhenAStateIsChosenAndWhenItsPlanFails) {
    Entity* a = agent("a", 0, 0);
    ai->registerStepHandler("refuse", [](const Value&, Entity*, Entity*) { return std::optional<StepResult>(); });
    // The states are tried in list order. broken comes first but cannot be solved, short is taken
    // whenever its cooldown allows, and idle, without a cooldown, fills the gaps.
    aiOf(a).states = {state("broken", {entry("refuse")}, {{"cooldown", 3}}),
                      state("short", {wait("s", 0.5)}, {{"cooldown", 2}}), state("idle", {wait("i", 0.5)})};
    std::vector<std::string> chosen;
    for (int f = 0; f < 20; ++f) {
        frame(0.25);  // AI time 0.5 per update of the entity
        // The agent has its turn in the even frames, so one sample is taken for each turn: 10 from
        // 20 frames.
        if (f % 2 == 0) chosen.push_back(aiOf(a).currentStateName.value_or("null"));
    }
    // Each plan ends in one update and the next state is chosen at once. broken is on
    // cooldown from its failed plan; short waits out its 2 seconds (4 updates).
    EXPECT_EQ(chosen, (std::vector<std::string>{"short", "idle", "idle", "idle", "short", "idle", "idle", "idle",
                                                "short", "idle"}));
    EXPECT_TRUE(aiOf(a).cooldowns.contains("broken"));
}

TEST_F(LoopTest, MaximumDurationAbandonsTheState) {
    Entity* a = agent("a", 0, 0);
    aiOf(a).states = {state("long", {wait("l", 100)}, {{"maxDuration", 3}})};
    frames(1, 0.5);
    EXPECT_EQ(aiOf(a).currentStateName, "long");
    frames(5, 0.5);  // durations 1, 2 (updates), then 3 at the next update
    EXPECT_EQ(aiOf(a).currentStateName, "long");
    frames(2, 0.5);
    EXPECT_EQ(aiOf(a).currentStateName, "long");  // abandoned, chosen anew in the same frame
    // The name cannot tell a state that was kept from one that was chosen again; the duration,
    // back at 0, can.
    EXPECT_DOUBLE_EQ(aiOf(a).currentStateDuration, 0);
    aiOf(a).states = {state("forever", {wait("f", 100)}, {{"maxDuration", 0}})};
    // Asks for a new choice. Replacing the list does not end the running wait of 100 by itself.
    aiOf(a).checkState = true;
    frames(40, 0.5);
    EXPECT_EQ(aiOf(a).currentStateName, "forever");
}

TEST_F(LoopTest, ContinuousStepsRunInOneUpdate) {
    Entity* a = agent("a", 0, 0);
    // The third argument marks a step as continuous: once it is done, the next step runs in the
    // same update. 1, 2 and 3 pass on in this way, and 4, which is not continuous, still runs and
    // then ends the update.
    aiOf(a).states = {state("run", {wait("1", 0, true), wait("2", 0, true), wait("3", 0, true), wait("4"),
                                    wait("5"), wait("6", 100)})};
    frame();
    EXPECT_EQ(joined(), "");  // chosen this frame, run from the next update on
    frames(2);
    // Each step gets the full time of the update, two frames of 1/60, and not a share of it.
    EXPECT_EQ(joined(), "a:1@0.0333333 a:2@0.0333333 a:3@0.0333333 a:4@0.0333333");
    frames(2);
    EXPECT_EQ(joined(), "a:5@0.0333333");
}

TEST_F(LoopTest, AStepWithoutAHandlerHoldsThePlan) {
    Entity* a = agent("a", 0, 0);
    ai->registerStepHandler("stuck", [](const Value&, Entity*, Entity*) -> std::optional<StepResult> {
        return AISystem::stepResultForNode(runtime::make<tarnwick::engine::ai::TraceAINode>(), false);
    });
    // Takes away the handler of this node class, so the step can be solved but not run. The plan
    // must then keep its head: after 50 frames its length is still 1.
    ai->nodeCallbacks.erase(&tarnwick::engine::ai::TraceAINode::staticClass());
    aiOf(a).states = {state("stuck", {entry("stuck")})};
    frames(50);
    EXPECT_EQ(aiOf(a).currentStateName, "stuck");
    EXPECT_EQ(aiOf(a).currentPlan->length(), 1);
}

TEST_F(LoopTest, ARetainedPlanResumesWhereItStopped) {
    Entity* a = agent("a", 0, 0);
    ai->registerConditionHandler("flagged", [](const Value&, Entity* e) { return e->get<AIComponent>()->isFlagSet("x"); });
    // interrupt stands first and so wins as soon as its condition passes; until then job is
    // chosen.
    aiOf(a).states = {state("interrupt", {wait("i")}, {{"conditions", array({entry("flagged")})}}),
                      state("job", {wait("1"), wait("2"), wait("3")}, {{"retainPlan", true}})};
    frames(4);  // job chosen, 1 done
    EXPECT_EQ(joined(), "a:1@0.0333333");
    aiOf(a)._flagStates.set("x", true);
    // The flag alone does not interrupt a running plan; checkState makes the agent look at its
    // states again.
    aiOf(a).checkState = true;
    frames(2);
    aiOf(a)._flagStates.set("x", false);
    // Eight frames are four turns: i, then 3 from the retained plan, then 1 and 2 of a newly
    // solved one.
    frames(8);
    // The head step still runs in the update that gives the plan up; the interrupted plan
    // resumes after the interruption, and once done the state is solved anew.
    EXPECT_EQ(joined(), "a:2@0.0333333 a:i@0.0333333 a:3@0.0333333 a:1@0.0333333 a:2@0.0333333");
}

TEST_F(LoopTest, TimedFlagsCountDownAndTheTargetIsDroppedWhenItDies) {
    Entity* a = agent("a", 0, 0);
    aiOf(a).states = {state("s", {wait("w", 100)})};
    aiOf(a)._timedFlags.set("alert", 1);
    // The reference keeps the victim alive after its removal, so the target is dropped because it
    // left the engine and not because it was freed.
    auto victim = Entity::construct({}, nullptr, false, "victim");
    engine->addEntity(victim.get());
    aiOf(a).targetEntity = victim;
    int lost = 0;
    ai->registerTriggerHandler("lostTarget", [&](const Value&, Entity*, Entity*, const Value&) {
        ++lost;
        // False means that the trigger did not match, so the reaction's own steps stay out of the
        // way and only the count matters.
        return false;
    });
    aiOf(a).reactions = {record({{"name", "r"}, {"triggers", array({entry("lostTarget")})}, {"steps", array({wait("r")})}})};
    frames(2, 0.25);  // 0.5 of AI time
    EXPECT_TRUE(aiOf(a).isFlagSet("alert"));
    frames(2, 0.25);  // exactly 0 left: still set
    EXPECT_TRUE(aiOf(a).isFlagSet("alert"));
    engine->removeEntity(victim.get());
    // The 1 second goes down by 0.5 a turn: 0.5, 0, then below 0. A timed flag counts as set down
    // to and including 0, and its entry stays in the map after it has run out.
    frames(2, 0.25);
    EXPECT_FALSE(aiOf(a).isFlagSet("alert"));
    EXPECT_TRUE(aiOf(a)._timedFlags.contains("alert"));
    EXPECT_EQ(aiOf(a).targetEntity, nullptr);
    // Two more turns, to show that the loss is reported once and not again at each update.
    frames(4, 0.25);
    EXPECT_EQ(lost, 1);
}

// The choice has two stages: the nearest waypoint within 1 that the entity may enter, then the
// nearest within 5 without asking the cost. From (14, 0), w1 is 3.5 away and w2 about 4.1, so w1
// is taken; from (30, 0) even far is 10 away and nothing is found.
TEST_F(LoopTest, TheEntityStandsOnTheNearestPassableWaypoint) {
    waypoint("w1", 10.5, 0);
    waypoint("w2", 10, 0.8);
    waypoint("far", 20, 0);
    Entity* a = agent("a", 10, 0);
    struct Case {
        double x, y;
        bool blockFirst;
        const char* expected;
    } cases[] = {
        {10, 0, false, "w1"},  // 0.5 and 0.8 away
        {10, 0, true, "w2"},   // w1 impassable for this entity
        {17, 0, true, "far"},  // nothing within 1: the nearest within 5, cost function or not
        {14, 0, false, "w1"},
        {30, 0, false, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        node("w1")->dynamicCost = [&c, a](Entity* e, AINode* from, AINode*) -> std::optional<double> {
            EXPECT_EQ(e, a);
            EXPECT_EQ(from, nullptr);
            // A negative cost means impassable, 0 adds nothing.
            return c.blockFirst ? -1.0 : 0.0;
        };
        a->get<TransformComponent>()->localPositionFromValues(c.x, c.y);
        AIComponent& ai_ = aiOf(a);
        // Cleared, so that the waypoint of the case before cannot pass for an answer.
        ai_.currentNode = nullptr;
        const bool found = ai->pickCurrentNode(ai_, a);
        EXPECT_EQ(found ? *ai_.currentNode->entity->name : "null", c.expected) << c.x;
    }
    node("w1")->dynamicCost = [](Entity*, AINode*, AINode*) -> std::optional<double> { return -1.0; };
    // w1 is 0.7 away but impassable, and w2 is about 1.44 away. The first stage finds nothing, and
    // the second takes w1 because it does not ask the cost.
    a->get<TransformComponent>()->localPositionFromValues(11.2, 0);  // only w1 within 1
    aiOf(a).currentNode = nullptr;
    EXPECT_TRUE(ai->pickCurrentNode(aiOf(a), a));
    EXPECT_EQ(*aiOf(a).currentNode->entity->name, "w1");
}

TEST_F(LoopTest, StepResultsNeedAPhysicalNodeByDefault) {
    // Without the second argument a result asks for a physical node; a step that can be carried
    // out anywhere has to pass false.
    EXPECT_TRUE(AISystem::stepResultForNode(runtime::make<AINode>()).needsPhysicalNode);
    EXPECT_FALSE(AISystem::stepResultForNodes({}, false).needsPhysicalNode);
}

}  // namespace
}  // namespace aitest
