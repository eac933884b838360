// The whole planner on a small level: the guard brain of the game's AI files patrols a square
// of waypoints, turns suspicious at the sound of breaking glass until its timed flag runs
// out, takes its round up again where it stopped, and holds its post once the alarm is up.
#include "TestSteps.h"

#include <map>

#include "runtime/Assets.h"

namespace aitest {
namespace {

struct Glass : AudioSourceView {
    bool hasClip() const override { return true; }
    Value clipDefinition() const override { return record({{"maxDistance", 20.0}, {"category", "glass"}}); }
};

class GuardTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        oldRoot = runtime::assets::root();
        runtime::assets::setRoot(std::string(QUENDREL_SOURCE_DIR) + "/assets");
        hooks.sourceOf = [this](Entity* e) -> AudioSourceView* { return e == window ? &glass : nullptr; };
        hearing->audio = &hooks;
        engine->addSystem(hearing.get(), hearing->getSystemPriority(), &game);
        hearing->init();
        // The level's walking step: to a waypoint entity by name.
        ai->registerStepHandler("gotoWaypoint", [this](const Value& p, Entity*, Entity*) -> std::optional<StepResult> {
            Entity* w = engine->getEntityByName(runtime::toString(runtime::getField(p, "waypoint")));
            if (!w) return std::nullopt;
            return AISystem::stepResultForNode(nodeOf(w));
        });
        runtime::trace::Capture trace;
        ai->loadAIStates("assets/ai/States.hx");
        ai->loadAIReactions("assets/ai/Reactions.hx");
        ai->loadAIBrains("assets/ai/Brains.hx");
        EXPECT_EQ(trace.text(), "");
        registerArcs();
        waypoint("patrolA", 0, 0);
        waypoint("patrolB", 4, 0);
        waypoint("patrolC", 4, 4);
        waypoint("guardPost", 0, 4);
        arc("patrolA", "patrolB");
        arc("patrolB", "patrolC");
        arc("patrolC", "guardPost");
        arc("guardPost", "patrolA");
    }
    void TearDown() override {
        engine->removeSystem(hearing.get());  // the audio side goes before the engine
        runtime::assets::setRoot(oldRoot);
        AITest::TearDown();
    }
    // Runs frames, noting each change of the guard's state (the transient "" left out).
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            const std::string s = aiOf(guard).currentStateName.value_or("null");
            if (!s.empty() && s != last) states.push_back(last = s);
        }
    }
    std::string sequence(std::vector<std::string>& list) {
        std::string out;
        for (const auto& s : list) out += (out.empty() ? "" : " ") + s;
        list.clear();
        return out;
    }
    std::filesystem::path oldRoot;
    AudioHooks hooks;
    Glass glass;
    Ref<AudioAISystem> hearing = runtime::make<AudioAISystem>();
    Entity* guard = nullptr;
    Entity* window = nullptr;
    std::vector<std::string> states;
    std::string last;
};

TEST_F(GuardTest, PatrolsHearsGlassBreakAndHoldsThePostOnAlarm) {
    runtime::setRandomSeed(18);
    guard = agent("guard", 0.2, 0.1, "guard");
    guard->add(Component::create<AudioAIListenerComponent>().get());
    auto w = Entity::construct({}, nullptr, false, "window");
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(6, 2);
    w->add(t.get());
    engine->addEntity(w.get());
    window = w.get();

    run(20);
    EXPECT_EQ(sequence(states), "patrol");
    // One waypoint per AI update; a finished round is solved again from where the guard stands.
    EXPECT_EQ(sequence(walked), "patrolA patrolB patrolC patrolB patrolB patrolA patrolB patrolC patrolB");
    run(5);  // mid-round, between A and B
    sequence(walked);

    glass.shouldTriggerAIEvent = true;
    hooks.soundPlayed.dispatch(window, &glass);
    run(60);  // one second: investigating
    EXPECT_EQ(sequence(states), "hearNoise investigate");
    EXPECT_TRUE(aiOf(guard).isFlagSet("suspicious"));
    run(180);  // the timed flag runs out after 3 seconds: the round resumes
    EXPECT_FALSE(aiOf(guard).isFlagSet("suspicious"));
    EXPECT_EQ(sequence(states), "patrol");
    // The interrupted step still ran; the investigation goes to C (past the post) and back to
    // A, over and over; then the rest of the interrupted round (C, B), then new rounds.
    const std::string path = sequence(walked);
    EXPECT_EQ(path.rfind("patrolB patrolC guardPost patrolA patrolA guardPost patrolC", 0), 0u) << path;
    EXPECT_NE(path.find("guardPost patrolA patrolC patrolB patrolB patrolA patrolB patrolC"), std::string::npos) << path;
    EXPECT_EQ(aiOf(guard).getState("patrol")->get("retainPlan"), Value(true));

    ai->setGlobalFlag("alarm");
    run(120);
    EXPECT_EQ(sequence(states), "alarmRaised lockdown");
    walked.clear();
    run(60);
    EXPECT_EQ(aiOf(guard).currentStateName, "lockdown");
    EXPECT_EQ(*aiOf(guard).currentNode->entity->name, "guardPost");
    for (const auto& s : walked) EXPECT_EQ(s, "guardPost");

    // Noise during the lockdown changes nothing.
    glass.shouldTriggerAIEvent = true;
    hooks.soundPlayed.dispatch(window, &glass);
    run(10);
    EXPECT_EQ(sequence(states), "");
}

}  // namespace
}  // namespace aitest
