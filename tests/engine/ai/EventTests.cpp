/*
 * Follows events from the queue to the reactions they start. A call to trigger only queues an
 * event; an update drains the queue, newest first, tells the listeners and offers each event to
 * the reactions of the entities it is addressed to, or of all when it has no list. A matching
 * reaction takes the place of the running state, starts at once with a frame time of 0 unless told
 * not to, and hands back to the interrupted state if it finishes there and then. The tests read
 * this order from the listener's event names and the log of the wait step.
 */
#include "TestSteps.h"

namespace aitest {
namespace {

class EventTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        waypoint("home", 0, 0);
        registerWait(*ai, log);
        // Registered without a function, these match on the event name alone. The name "unknown"
        // used below isn't among them, and its event is never heard.
        for (const char* n : {"A", "B", "C", "ping"}) ai->registerTriggerHandler(n);
        ai->triggerSignal->add(tarnwick::engine::ai::TriggerSignal::Callback::method<&EventTest::heard>(this));
    }
    void heard(const std::string& name, const EntityRefs* entities, Entity*, const Value&) {
        events.push_back(name + (entities ? "" : "*"));
        // Raised while B is still being delivered and the older A is waiting, to show that C goes
        // ahead of A.
        if (name == "B" && raiseOnB) ai->trigger("C", std::nullopt);
    }
    Ref<Record> reaction(const char* name, std::initializer_list<Value> triggers, std::initializer_list<Value> steps,
                         std::initializer_list<std::pair<const char*, Value>> extra = {}) {
        auto r = record({{"name", name}, {"triggers", array(triggers)}, {"steps", array(steps)}});
        for (const auto& [k, v] : extra) r->set(k, v);
        return r;
    }
    Entity* working(const char* name) {
        Entity* e = agent(name, 0, 0);
        aiOf(e).states = {state("work", {wait("w", 100)})};
        return e;
    }
    // The log without the steps of the working state.
    std::string joined() {
        // The log is emptied at the end, so each check sees only what ran since the one before.
        std::string out;
        for (const auto& s : log)
            if (s.find(":w@") == std::string::npos) out += (out.empty() ? "" : " ") + s;
        log.clear();
        return out;
    }
    std::vector<std::string> log;
    std::vector<std::string> events;
    bool raiseOnB = false;
};

TEST_F(EventTest, TheNewestEventIsHandledFirstAndEventsRaisedMeanwhileGoFirst) {
    ai->trigger("A", std::nullopt);
    ai->trigger("B", std::nullopt);
    ai->trigger("unknown", std::nullopt);
    raiseOnB = true;
    EXPECT_TRUE(events.empty());  // queued, never delivered at once
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"B*", "C*", "A*"}));
}

TEST_F(EventTest, EventsRaisedByStepsArriveAtTheNextUpdate) {
    Entity* a = agent("a", 0, 0);
    aiOf(a).states = {state("s", {wait("w"), entry("setFlag", record({{"name", "f"}})), wait("x", 100)})};
    frames(5);  // chosen in frame 0; w in frame 2; setFlag in frame 4's update, after the drain
    EXPECT_TRUE(std::find(events.begin(), events.end(), "flagChanged") == events.end());
    frame();
    EXPECT_EQ(events, std::vector<std::string>{"flagChanged"});
}

TEST_F(EventTest, AReactionReplacesTheStateAndStartsAtOnce) {
    Entity* a = working("a");
    Entity* b = working("b");
    frames(2);
    // Matches the event, but its condition can't hold, so the search has to go on to alarm behind
    // it.
    auto skip = record({{"name", "never"}, {"triggers", array({entry("A")})}, {"steps", array({wait("n")})},
                        {"conditions", array({entry("flagSet", record({{"name", "nope"}}))})}});
    for (Entity* e : {a, b})
        aiOf(e).reactions = {skip, reaction("alarm", {entry("A")}, {wait("r1", 0, true), wait("r2", 100)})};
    ai->trigger("A", EntityRefs{Ref<Entity>(b)});
    frame();
    EXPECT_EQ(joined(), "b:r1@0 b:r2@0");  // instant start: a frame time of 0
    EXPECT_EQ(aiOf(b).currentStateName, "alarm");
    EXPECT_EQ(aiOf(a).currentStateName, "work");
    EXPECT_EQ(events, std::vector<std::string>{"A"});
    // The current reaction is not started again by its own event.
    ai->trigger("A", std::nullopt);
    frames(2);
    EXPECT_EQ(joined(), "a:r1@0 a:r2@0 b:r2@0.0333333 a:r2@0.0333333");  // b goes on with its r2
}

TEST_F(EventTest, AllEntitiesInListOrderAndTriggerParameters) {
    Entity* a = working("a");
    Entity* b = working("b");
    frames(2);
    // Two entries of one name are alternatives: the second's params match.
    ai->registerTriggerHandler("ping", [](const Value& p, Entity*, Entity*, const Value& payload) {
        // With payload 2 the entry with n 1 fails and the one with n 2 fits, and one fit is
        // enough. With payload 3 neither does, so the later event starts nothing.
        return runtime::getField(p, "n") == payload;
    });
    auto r = reaction("r", {entry("ping", record({{"n", 1}})), entry("ping", record({{"n", 2}}))}, {wait("r")});
    aiOf(a).reactions = {r};
    aiOf(b).reactions = {r};
    ai->trigger("ping", std::nullopt, nullptr, Value(2));
    frame();
    EXPECT_EQ(joined(), "a:r@0 b:r@0");
    ai->trigger("ping", std::nullopt, nullptr, Value(3));
    frame();
    EXPECT_EQ(joined(), "");
}

TEST_F(EventTest, AReactionThatCannotBePlannedStillStartsItsCooldown) {
    Entity* a = working("a");
    frames(2);
    int asked = 0;
    ai->registerStepHandler("refuse", [&](const Value&, Entity*, Entity*) {
        ++asked;
        // An empty result means that the step can't be planned, so the reaction gets no plan.
        return std::optional<StepResult>();
    });
    aiOf(a).reactions = {reaction("r", {entry("A")}, {entry("refuse")}, {{"cooldown", 10}})};
    ai->trigger("A", std::nullopt);
    frame();
    ai->trigger("A", std::nullopt);
    frame();
    // The cooldown of 10 began with the failed attempt, so the second event never gets as far as
    // the step.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(aiOf(a).cooldowns.contains("r"));
}

TEST_F(EventTest, AnInstantReactionResumesTheInterruptedStateAndLetsTheNextOneFire) {
    Entity* a = working("a");
    frames(2);
    Ref<Plan> before = aiOf(a).currentPlan;
    // mark holds nothing but an instant step, so it is over while the event is still being
    // handled, and second, which waits for the same event, gets its turn.
    aiOf(a).reactions = {reaction("mark", {entry("A")}, {entry("setFlag", record({{"name", "m"}}))}),
                         reaction("second", {entry("A")}, {wait("s", 100)}, {{"doNotStartExecutingInstantly", true}})};
    ai->trigger("A", std::nullopt);
    frame();
    // mark ran at once and gave way; second became current without running a step.
    EXPECT_TRUE(aiOf(a).isFlagSet("m"));
    EXPECT_EQ(aiOf(a).currentStateName, "second");
    EXPECT_EQ(joined(), "a:s@0.0333333");  // at the entity's update, not at once

    // Without a later reaction the interrupted state carries on with its very plan.
    Entity* b = working("b");
    frames(2);
    before = aiOf(b).currentPlan;
    aiOf(b).reactions = {reaction("mark", {entry("B")}, {entry("setFlag", record({{"name", "m"}}))})};
    ai->trigger("B", std::nullopt);
    frame();
    EXPECT_EQ(aiOf(b).currentStateName, "work");
    // Compares the plan objects themselves: a state planned afresh would have the same name but
    // another plan.
    EXPECT_EQ(aiOf(b).currentPlan, before);
}

TEST_F(EventTest, AnEntityWaitingForAChoiceRunsOneStepAtOnce) {
    Entity* a = working("a");
    Entity* b = working("b");
    frames(2);
    // b now waits for a choice, while a still has its plan to run. The same reaction gets through
    // both flags in a, but through one step only in b.
    aiOf(b).checkState = true;
    auto r = reaction("flags", {entry("A")},
                      {entry("setFlag", record({{"name", "one"}})), entry("setFlag", record({{"name", "two"}})),
                       wait("end", 100)});
    aiOf(a).reactions = {r};
    aiOf(b).reactions = {r};
    ai->trigger("A", std::nullopt);
    frame();
    EXPECT_TRUE(aiOf(a).isFlagSet("two"));
    EXPECT_TRUE(aiOf(b).isFlagSet("one"));
    EXPECT_FALSE(aiOf(b).isFlagSet("two"));
}

TEST_F(EventTest, AReactionThatRaisesItsOwnEventIsBoundedPerUpdate) {
    Entity* a = working("a");
    frames(2);
    // The reaction both waits for this payload and causes it, so each handled event queues the
    // next and the drain would never end without a limit per update.
    auto again = record({{"flagName", "loop"}, {"newState", true}});
    aiOf(a).reactions = {
        reaction("echo", {entry("flagChanged", again)}, {entry("setFlag", record({{"name", "loop"}}))})};
    ai->trigger("flagChanged", EntityRefs{Ref<Entity>(a)}, a, record({{"flagName", "loop"}, {"newState", true}}));
    runtime::trace::Capture trace;
    frame();
    EXPECT_TRUE(trace.contains("AI events: 1000 handled in one update")) << trace.text();
    EXPECT_EQ(ai->triggerQueue.size(), 1u);  // the rest waits
    EXPECT_EQ(aiOf(a).currentStateName, "work");
    frame();
    // The event carried over starts the loop again, and once more a single one is left: the queue
    // doesn't grow from update to update.
    EXPECT_EQ(ai->triggerQueue.size(), 1u);
}

}  // namespace
}  // namespace aitest
