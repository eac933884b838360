/*
 * Checks the AI system's flags and conditions, with two agents three units apart on the x axis.
 * Conditions are mostly looked up by name in two callback tables and called directly: one form
 * sees the tested entity alone, the other also a triggering entity, which may be null. Flags,
 * timers, target and cooldowns are often written straight into the component, so few tests need a
 * running plan. Events are queued when raised and reach the fixture's listener during a frame, so
 * a test must run one before it compares the recorded texts.
 */
#include "TestSteps.h"

namespace aitest {
namespace {

class ConditionTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        waypoint("home", 0, 0);
        me = agent("me", 0, 0);
        other = agent("other", 3, 0);
        ai->triggerSignal->add(tarnwick::engine::ai::TriggerSignal::Callback::method<&ConditionTest::heard>(this));
    }
    // Writes an event as its name and payload. A trailing star means there was no entity list,
    // which is how the events of global flags arrive; those of one entity's flag carry a list and
    // get no star.
    void heard(const std::string& name, const EntityRefs* entities, Entity*, const Value& payload) {
        events.push_back(name + "(" + runtime::toString(payload) + ")" + (entities ? "" : "*"));
    }
    bool cond(const char* name, Value params = {}) {
        return ai->conditionCallbacks.at(name)(params, me);
    }
    bool trig(const char* name, Value params = {}, Entity* by = nullptr) {
        return ai->triggerConditionCallbacks.at(name)(params, me, by);
    }
    Entity* me = nullptr;
    Entity* other = nullptr;
    std::vector<std::string> events;
};

TEST_F(ConditionTest, FlagStepsSetAndClearFlagsAndRaiseEvents) {
    AIComponent& c = aiOf(me);
    ai->setFlag(me, c, "panic");
    ai->setFlag(me, c, "alert", 2);
    // Without the last argument the entry in _timedFlags stays. The event still reports newState
    // false, although isFlagSet goes on answering true.
    ai->unsetFlag(me, c, "alert");  // the timed flag still runs
    ai->setGlobalFlag("policeCalled");
    ai->setGlobalFlag("lights", false);
    frame();
    EXPECT_TRUE(c.isFlagSet("panic"));
    EXPECT_TRUE(c.isFlagSet("alert"));
    EXPECT_TRUE(ai->globalFlagSet("policeCalled"));
    EXPECT_FALSE(ai->globalFlagSet("lights"));
    EXPECT_FALSE(ai->globalFlagSet("never"));
    // The newest event is delivered first, so the list reads backwards: lights was changed last
    // and heads it, panic was set first and ends it.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "globalFlagChanged({ flagName : lights, newState : false })*",
                          "globalFlagChanged({ flagName : policeCalled, newState : true })*",
                          "flagChanged({ flagName : alert, newState : false })",
                          "flagChanged({ flagName : alert, newState : true })",
                          "flagChanged({ flagName : panic, newState : true })"}));
    ai->unsetFlag(me, c, "alert", true);
    EXPECT_FALSE(c.isFlagSet("alert"));
    EXPECT_FALSE(c._timedFlags.contains("alert"));
}

TEST_F(ConditionTest, FlagStepsInAPlan) {
    // The cooldown of 100 outlasts the 3.25 seconds this test runs, so the state can't be chosen
    // again and start the timer of t afresh.
    aiOf(me).states = {state("s", {entry("setFlag", record({{"name", "t"}, {"timer", 2}})),
                                   entry("setFlag", record({{"name", "g"}, {"global", true}, {"timer", 2}})),
                                   entry("unsetFlag", record({{"name", "gone"}, {"timer", true}})),
                                   entry("setFlag", record({{"name", "p"}})), entry("checkState")},
                       {{"cooldown", 100}})};
    aiOf(me)._timedFlags.set("gone", 5);
    aiOf(me).states.push_back(state("idle", {entry("trace")}));
    frames(3, 0.25);  // chosen, then all steps in one update
    EXPECT_TRUE(aiOf(me).isFlagSet("t"));
    EXPECT_TRUE(aiOf(me).isFlagSet("p"));
    EXPECT_FALSE(aiOf(me).isFlagSet("gone"));
    EXPECT_TRUE(ai->globalFlagSet("g"));
    // Quarters are exact in binary, so eight of them take the 2 seconds to exactly 0 with no
    // rounding. The flag ends only below 0, which the two frames after this bring about.
    frames(8, 0.25);  // 2 seconds of AI time: t at exactly 0 is still set
    EXPECT_TRUE(aiOf(me).isFlagSet("t"));
    frames(2, 0.25);
    EXPECT_FALSE(aiOf(me).isFlagSet("t"));
    EXPECT_TRUE(ai->globalFlagSet("g"));  // a global flag ignores the timer

    auto step = runtime::make<tarnwick::engine::ai::SetFlagAINode>("f", true, 3)->toStep();
    EXPECT_EQ(runtime::toString(step), "{ name : setFlag, params : { name : f, global : true, timer : 3 } }");
}

TEST_F(ConditionTest, FlagTestsAndFlagEventMatching) {
    aiOf(me)._flagStates.set("panic", true);
    ai->setGlobalFlag("policeCalled");
    auto bare = Entity::construct({}, nullptr, false, "bare");
    struct Case {
        const char* name;
        Value params;
        bool expected;
    } cases[] = {
        {"flagSet", record({{"name", "panic"}}), true},
        {"flagSet", record({{"name", "calm"}}), false},
        {"flagNotSet", record({{"name", "calm"}}), true},
        {"flagSet", record({{"name", "policeCalled"}, {"global", 1}}), true},
        {"flagNotSet", record({{"name", "other"}, {"global", true}}), true},
        {"flagNotSet", record({{"name", "policeCalled"}, {"global", true}}), false},
    };
    // Each case goes through both tables with one expected result. The trigger form reads the
    // flags of the tested entity and not those of the triggering one: other has no panic flag, yet
    // flagSet passes.
    for (const Case& c : cases) {
        EXPECT_EQ(cond(c.name, c.params), c.expected) << c.name << runtime::toString(c.params);
        EXPECT_EQ(trig(c.name, c.params, other), c.expected) << c.name;
    }
    // Without an AIComponent both tests fail.
    EXPECT_FALSE(ai->flagSetCondition({"x"}, bare.get()));
    // flagNotSet is therefore no plain negation of flagSet: an entity that can't hold flags fails
    // both.
    EXPECT_FALSE(ai->flagNotSetCondition({"x"}, bare.get()));

    auto payload = record({{"flagName", "panic"}, {"newState", true}});
    auto handler = ai->triggerCallbacks.at("flagChanged");
    // The handler compares both fields of the params with the payload. Leaving newState out
    // doesn't mean "either value": the last call fails though the flag name fits.
    EXPECT_TRUE(handler(record({{"flagName", "panic"}, {"newState", true}}), me, me, payload));
    EXPECT_FALSE(handler(record({{"flagName", "panic"}, {"newState", false}}), me, me, payload));
    EXPECT_FALSE(handler(record({{"flagName", "panic"}}), me, me, payload));  // newState missing
}

TEST_F(ConditionTest, ChanceAndAlternatives) {
    int passed = 0;
    // For 4000 independent draws the share has a standard deviation of sqrt(0.25 * 0.75 / 4000),
    // about 0.007, so the margin of 0.03 is over four of them and a chance failure is very rare.
    for (int i = 0; i < 4000; ++i) passed += cond("random", record({{"probability", 0.25}}));
    EXPECT_NEAR(passed / 4000.0, 0.25, 0.03);
    EXPECT_FALSE(cond("random", record({{"probability", "1"}})));
    EXPECT_FALSE(cond("random", record({})));
    EXPECT_TRUE(cond("random", record({{"probability", 1}})));
    EXPECT_FALSE(cond("random", record({{"probability", 0}})));

    auto either = array({entry("flagSet", record({{"name", "panic"}})), entry("hasTarget"), entry("unknown")});
    EXPECT_FALSE(cond("or", either));
    EXPECT_FALSE(cond("or", array({})));
    EXPECT_FALSE(cond("or", array({entry("unknown")})));  // counts as failing inside "or"
    aiOf(me).targetEntity = Ref<Entity>(other);
    EXPECT_TRUE(cond("or", either));
    EXPECT_TRUE(trig("or", array({entry("otherIsTarget")}), other));
    EXPECT_TRUE(cond("or", array({entry("or", array({entry("hasTarget")}))})));
}

TEST_F(ConditionTest, TargetsAndDistances) {
    AIComponent& c = aiOf(me);
    EXPECT_FALSE(cond("hasTarget"));
    EXPECT_TRUE(cond("doesNotHaveTarget"));
    EXPECT_TRUE(trig("otherIsTarget", {}, nullptr));  // no target, no triggering entity
    c.targetEntity = Ref<Entity>(other);
    EXPECT_TRUE(cond("hasTarget"));
    EXPECT_TRUE(trig("otherIsTarget", {}, other));
    EXPECT_FALSE(trig("otherIsNotTarget", {}, other));
    auto d = [](double x) { return record({{"distance", x}}); };
    // Both comparisons are strict, so at this distance neither passes.
    EXPECT_FALSE(trig("distanceLessThan", d(3), other));  // exactly 3 apart
    EXPECT_FALSE(trig("distanceMoreThan", d(3), other));
    EXPECT_TRUE(trig("distanceLessThan", d(3.01), other));
    EXPECT_TRUE(trig("distanceMoreThan", d(2.99), other));
    EXPECT_FALSE(trig("distanceLessThan", {}, other));
    EXPECT_FALSE(trig("distanceLessThan", d(9), nullptr));
    EXPECT_FALSE(trig("distanceLessThan", record({{"distance", "9"}}), other));
    EXPECT_TRUE(cond("distanceToTargetLessThan", d(3.5)));
    EXPECT_TRUE(cond("distanceToTargetMoreThan", d(2.5)));

    // A child of a moving entity is measured at its world position.
    auto child = Entity::construct({}, other, false, "child");
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(1, 0);
    child->add(t.get());
    engine->addEntity(child.get());
    // The parent moves after the child was added: world x is 5 + 1 = 6, beyond 5.5. The child's
    // local 1, or a position of 3 + 1 = 4 kept from before the move, would fail.
    other->get<TransformComponent>()->localPositionFromValues(5, 0);
    EXPECT_TRUE(trig("distanceMoreThan", d(5.5), child.get()));

    // The removal doesn't clear targetEntity. hasTarget and the distance tests ask whether the
    // target is alive, otherIsTarget only compares references, so the two can disagree.
    engine->removeEntity(other);  // the target died
    EXPECT_FALSE(cond("hasTarget"));
    EXPECT_TRUE(cond("doesNotHaveTarget"));
    EXPECT_FALSE(cond("distanceToTargetLessThan", d(100)));
    EXPECT_TRUE(trig("otherIsTarget", {}, other));  // aliveness is not asked
}

TEST_F(ConditionTest, ComponentsOfTheOtherEntity) {
    auto names = [](std::initializer_list<Value> n, bool any = false) {
        return record({{"components", array(n)}, {"any", any}});
    };
    auto onlyAI = agent("onlyAI", 0, 0);
    auto both = Entity::construct();
    both->add(Component::create<TransformComponent>().get());
    both->add(Component::create<AIComponent>().get());
    const Value two = names({"AIComponent", "TransformComponent"});
    auto justAI = Entity::construct();
    justAI->add(Component::create<AIComponent>().get());
    (void)onlyAI;
    EXPECT_TRUE(trig("otherHasComponents", two, both.get()));
    EXPECT_FALSE(trig("otherHasComponents", two, justAI.get()));
    EXPECT_TRUE(trig("otherHasComponents", names({"AIComponent", "TransformComponent"}, true), justAI.get()));
    // With any set, an empty list holds no name that could match, so it fails; without it nothing
    // is missing, so the next check passes.
    EXPECT_FALSE(trig("otherHasComponents", names({}, true), both.get()));
    EXPECT_TRUE(trig("otherHasComponents", names({}), both.get()));
    EXPECT_FALSE(trig("otherHasComponents", names({"UnknownComponent"}), both.get()));
    EXPECT_FALSE(trig("otherHasComponents", record({}), both.get()));
    EXPECT_FALSE(trig("otherDoesNotHaveComponents", names({"AIComponent"}), justAI.get()));
    EXPECT_TRUE(trig("otherDoesNotHaveComponents", names({"TransformComponent"}), justAI.get()));
    EXPECT_TRUE(trig("otherDoesNotHaveComponents", names({"UnknownComponent"}), justAI.get()));
    // Without any, each listed type must be absent. justAI lacks the transform but has an
    // AIComponent, so the condition fails.
    EXPECT_TRUE(trig("otherDoesNotHaveComponents", two, justAI.get()) == false);
    // With `any`: lacks at least one of them.
    EXPECT_TRUE(trig("otherDoesNotHaveComponents", names({"AIComponent", "TransformComponent"}, true), justAI.get()));
    EXPECT_FALSE(trig("otherDoesNotHaveComponents", names({"AIComponent", "TransformComponent"}, true), both.get()));
}

TEST_F(ConditionTest, UnknownConditionNamesPassInAList) {
    // In a state's list an unknown name passes, unlike inside the "or" condition, so the outcome
    // hangs on flag x alone.
    auto s = state("s", {entry("trace")}, {{"conditions", array({entry("unknown"), entry("flagSet", record({{"name", "x"}}))})}});
    EXPECT_FALSE(ai->checkConditions(aiOf(me), *s, me, nullptr));
    aiOf(me)._flagStates.set("x", true);
    EXPECT_TRUE(ai->checkConditions(aiOf(me), *s, me, nullptr));
    // Probability 0 can't pass, so a true result below proves that the random condition was left
    // out and not that the draw was lucky.
    auto chance = state("c", {}, {{"conditions", array({entry("random", record({{"probability", 0}}))})}});
    EXPECT_FALSE(ai->checkConditions(aiOf(me), *chance, me, nullptr));
    EXPECT_TRUE(ai->checkConditions(aiOf(me), *chance, me, &AISystem::skipRandomProbabilityConditions()));
    // A cooldown is kept under the state's name. It blocks the state even when the random
    // conditions are skipped.
    aiOf(me).cooldowns.set("c", 0.5);
    EXPECT_FALSE(ai->checkConditions(aiOf(me), *chance, me, &AISystem::skipRandomProbabilityConditions()));
}

}  // namespace
}  // namespace aitest
