// Special actions: planned durations, the timeline at the planner's pace with its events, the
// lingering stop, the conditions, and the crew's call achievement.
#include <gtest/gtest.h>

#include "HeistFixture.h"
#include "engine/navigation/HotspotGoerComponent.h"

namespace heist_test {
namespace {

class SpecialActions : public HeistFixture {
protected:
    // A performer whose action table holds the actions of the record.
    Ref<Entity> performer(Fields actions, const std::string& team = "goons") {
        auto e = carrier({0, 0}, {}, team);
        e->add(Component::create<hc::SpecialActionComponent>(record({{"actions", Value(record(actions))}})));
        return e;
    }
    static Value action(Fields fields) { return Value(record(fields)); }
    // Returns null when the planner finds no solution, for example for an action missing from the
    // table. Check the result before reading the duration where that can happen.
    hs::SpecialActionAINode* planned(const Ref<Entity>& e, Fields params) {
        return static_cast<hs::SpecialActionAINode*>(planStep(e, "specialAction", Value(record(params))));
    }
    // Dereferences at once, so the entity must have the component; the bare carriers in these
    // tests do not.
    static hc::SpecialActionComponent& sa(const Ref<Entity>& e) { return *e->get<hc::SpecialActionComponent>(); }
    // Reading the events also uses them up. Some tests call this and ignore the result to start
    // from an empty queue.
    std::vector<std::string> raised(const Ref<Entity>& e) { return events({e}, {"p"}); }
};

TEST_F(SpecialActions, DurationsFollowTheDefinitionOrTheStep) {
    struct Case {
        double min, max;
        Value given;
        double lo, hi;  // the duration lies in [lo, hi], or equals lo when lo == hi
    };
    // In order: a minimum alone is a fixed length; a minimum above the maximum still draws between
    // the two; a maximum alone draws from zero; a duration given by the step beats the range, 7.5
    // against 3 and 1; nothing set gives zero.
    const Case cases[] = {{3, 0, Value(), 3, 3}, {3, 1, Value(), 1, 3}, {0, 4, Value(), 0, 4}, {3, 1, Value(7.5), 7.5, 7.5},
                          {0, 0, Value(), 0, 0}};
    // A fixed seed makes the draws the same on every run.
    runtime::setRandomSeed(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto e = performer({{"act", action({{"minDuration", Value(c.min)}, {"maxDuration", Value(c.max)}})}});
        // A single draw could fall inside the range by luck, so each case is drawn twenty times.
        for (int draw = 0; draw < 20; ++draw) {
            auto* node = planned(e, {{"name", Value("act")}, {"duration", c.given}});
            ASSERT_TRUE(node);
            if (c.lo == c.hi) {
                EXPECT_EQ(node->duration, c.lo) << c.min << "/" << c.max;
            } else {
                EXPECT_GE(node->duration, c.lo);
                // The upper end is exclusive for drawn durations.
                EXPECT_LT(node->duration, c.hi);
            }
        }
    }
    // Without a component: 5 to 10 seconds; an action the table lacks has no solution.
    auto bare = carrier({0, 0});
    auto* any = planned(bare, {{"name", Value("poop")}});
    ASSERT_TRUE(any);
    EXPECT_GE(any->duration, 5);
    EXPECT_LT(any->duration, 10);
    // The component exists but its table lacks "call", so planning gives no node. The bare carrier
    // above, without a component, does get one.
    EXPECT_FALSE(planned(performer({{"act", action({})}}), {{"name", Value("call")}}));
}

TEST_F(SpecialActions, AnimationsGiveTheLengthWithTheSuffixAndWithoutThePrefix) {
    const Value anims = Value(runtime::newArray({Value("pick"), Value("wave"), Value("missing")}));
    auto e = performer({{"show", action({{"anims", anims}})}});
    auto& spriter = skeleton(e, {{"animationPrefix", Value("gun")}});
    frame();
    EXPECT_DOUBLE_EQ(planned(e, {{"name", Value("show")}})->duration, 2.0);
    EXPECT_TRUE(spriter.currentIgnorePrefix);
    // Nothing but the suffix changes between the two plans, and the length drops from 2.0 to 0.5.
    // The lookup therefore has to use the suffix each time a step is planned.
    spriter.animationSuffix = "bag";
    EXPECT_DOUBLE_EQ(planned(e, {{"name", Value("show")}})->duration, 0.5);
    // Without a skeleton there is no animation to measure. The step is still planned, with a
    // length of zero.
    auto noSkeleton = performer({{"show", action({{"anims", anims}})}});
    EXPECT_EQ(planned(noSkeleton, {{"name", Value("show")}})->duration, 0);
}

TEST_F(SpecialActions, RunAtThePlannersPaceWithTheirEvents) {
    // At 2/60 of a second per call, 29 calls make about 0.967 and 30 make 1.0, so 0.99 is passed
    // clearly on the 30th. A value of exactly 1.0 would leave the count to rounding.
    auto e = performer({{"fiddleWithLock", action({{"minDuration", Value(0.99)}, {"suspiciousness", Value(0.4)},
                                                   {"showProgress", Value(true)}})}});
    planned(e, {{"name", Value("fiddleWithLock")}, {"progressPosition", Value(record({{"x", Value(2)}, {"y", Value(3)}}))}});
    // The starting call sets the state and raises the events but uses up no time, which is why the
    // 30 calls are counted after it.
    EXPECT_FALSE(runHead(e));
    EXPECT_EQ(sa(e).currentAction, "fiddleWithLock");
    EXPECT_DOUBLE_EQ(sa(e).currentSuspiciousness, 0.4);
    EXPECT_TRUE(sa(e).showProgress);
    EXPECT_EQ(sa(e).progressPosition, (Vec2{2, 3}));
    // Each change is raised twice: once for the performer itself and once for all others, with the
    // performer named in it.
    EXPECT_EQ(raised(e), (std::vector<std::string>{"startedSpecialAction p -", "otherStartedSpecialAction all p"}));
    // 0.99 seconds at 2/60 per call: 30 more calls, the last completes.
    int calls = 0;
    while (!runHead(e)) ++calls;
    // The loop counts the calls that returned false, so the completing one is added here.
    EXPECT_EQ(calls + 1, 30);
    EXPECT_TRUE(plan(e).empty());
    EXPECT_TRUE(sa(e).currentAction.empty());
    EXPECT_EQ(sa(e).currentSuspiciousness, 0);
    EXPECT_FALSE(sa(e).showProgress);
    EXPECT_EQ(raised(e), (std::vector<std::string>{"completedSpecialAction p -", "otherCompletedSpecialAction all p"}));
    // A zero duration starts in one call and completes in the next.
    planned(e, {{"name", Value("fiddleWithLock")}, {"duration", Value(0.0)}});
    EXPECT_FALSE(runHead(e));
    EXPECT_TRUE(runHead(e));
}

TEST_F(SpecialActions, TheSameNameContinuesAndAnotherReplacesWithoutCompletion) {
    auto e = performer({{"a", action({{"minDuration", Value(1.0)}})}, {"b", action({{"minDuration", Value(1.0)}})}});
    planned(e, {{"name", Value("a")}});
    // The first call starts the action, the second takes 2/60 off it, leaving about 0.967 of the
    // 1.0 seconds.
    runHead(e), runHead(e);
    const double left = sa(e).timeLeft;
    plan(e).clear();
    // The new step asks for 9 seconds, but an action of that name is already running. Its
    // remaining time goes on from about 0.967 to 0.933 and is not set anew.
    planned(e, {{"name", Value("a")}, {"duration", Value(9.0)}});
    runHead(e);
    EXPECT_DOUBLE_EQ(sa(e).timeLeft, left - 2.0 / 60);
    raised(e);
    plan(e).clear();
    planned(e, {{"name", Value("b")}});
    runHead(e);
    EXPECT_EQ(sa(e).currentAction, "b");
    // "b" raises its start events, and no completion is raised for the "a" it cut short.
    EXPECT_EQ(raised(e), (std::vector<std::string>{"startedSpecialAction p -", "otherStartedSpecialAction all p"}));
}

TEST_F(SpecialActions, AnActionWhosePlanMovedOnStopsWithoutEvents) {
    auto e = performer({{"steal", action({{"minDuration", Value(2.0)}, {"anims", Value(runtime::newArray({Value("pick")}))},
                                          {"suspiciousness", Value(1.0)}})}});
    skeleton(e);
    e->add(Component::create<tarnwick::engine::rendering::AnimationPriorityComponent>());
    planned(e, {{"name", Value("steal")}});
    runHead(e);
    // The system is updated directly, without a whole frame, so the planner does not run and the
    // plan stays as the test left it.
    specialActions->update(1.0 / 60);
    EXPECT_EQ(e->get<tarnwick::engine::rendering::AnimationPriorityComponent>()->action, "pick");
    raised(e);
    plan(e).clear();
    // This update finds the action still set while the plan no longer holds its step, and resets
    // name, time and suspiciousness. No completion is raised, as the action did not finish.
    specialActions->update(1.0 / 60);
    EXPECT_TRUE(sa(e).currentAction.empty());
    EXPECT_EQ(sa(e).timeLeft, 0);
    EXPECT_EQ(sa(e).currentSuspiciousness, 0);
    EXPECT_TRUE(raised(e).empty());
}

TEST_F(SpecialActions, PatrolTimeSetsTheLookAroundLength) {
    auto e = performer({{"lookAroundWhilePatrolling", action({{"minDuration", Value(1.0)}})}});
    auto goer = Component::create<tarnwick::engine::navigation::HotspotGoerComponent>();
    goer->patrolling = true;
    // While patrolling, this replaces the action's own 1.0 seconds. The negative value further
    // down switches it off and the 1.0 applies again.
    goer->patrolTime = 4;
    e->add(goer);
    planned(e, {{"name", Value("lookAroundWhilePatrolling")}});
    runHead(e);
    EXPECT_EQ(sa(e).duration, 4);
    goer->patrolTime = -1;
    // The running action has to be cleared along with the plan. Otherwise the same name would
    // simply continue and the new duration would not be taken.
    plan(e).clear(), sa(e).currentAction.clear();
    planned(e, {{"name", Value("lookAroundWhilePatrolling")}});
    runHead(e);
    EXPECT_EQ(sa(e).duration, 1);
}

TEST_F(SpecialActions, ACrewMembersCallIsASnitch) {
    for (const char* team : {"goons", "cops", ""}) {
        // The list is shared by all passes, so the entry from "goons" would otherwise show up for
        // the teams after it.
        achievements->achievements.clear();
        auto e = performer({{"call", action({})}}, team);
        planned(e, {{"name", Value("call")}, {"duration", Value(0.0)}});
        runPlan(e);
        EXPECT_EQ(achievements->achievements, std::string(team) == "goons" ? std::vector<std::string>{"SNITCH"}
                                                                           : std::vector<std::string>{})
            << team;
    }
}

TEST_F(SpecialActions, ConditionsMatchNameAndSuspiciousnessAndIdlePerformers) {
    auto e = performer({{"call", action({{"suspiciousness", Value(0.5)}, {"minDuration", Value(5.0)}})}});
    auto bare = carrier({0, 0});
    const ai::ConditionHandler& performing = ai->conditionCallbacks.find("isPerformingSpecialAction")->second;
    auto check = [&](const Ref<Entity>& who, Fields params) { return performing(Value(record(params)), who.get()); };
    // With no parameters the condition holds even for an idle performer; having the component is
    // enough. Asking for a name, as two lines below, needs that action to be running.
    EXPECT_TRUE(check(e, {}));  // idle, with a component
    EXPECT_FALSE(check(bare, {}));
    EXPECT_FALSE(check(e, {{"name", Value("call")}}));
    planned(e, {{"name", Value("call")}});
    runHead(e);
    EXPECT_TRUE(check(e, {{"name", Value("call")}}));
    // The limit is inclusive: the call's 0.5 meets 0.5 but not 0.6.
    EXPECT_TRUE(check(e, {{"minSuspiciousness", Value(0.5)}}));
    EXPECT_FALSE(check(e, {{"minSuspiciousness", Value(0.6)}}));
    EXPECT_TRUE(check(e, {{"minSuspiciousness", Value(-1.0)}}));
}

}  // namespace
}  // namespace heist_test
