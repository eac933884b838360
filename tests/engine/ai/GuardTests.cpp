// The whole planner on a small level: the guard brain of the game's AI files patrols a square
// of waypoints, turns suspicious at the sound of breaking glass until its timed flag runs
// out, takes its round up again where it stopped, and holds its post once the alarm is up.
#include "TestSteps.h"

#include <algorithm>
#include <map>

#include "runtime/Assets.h"
#include "support/Clips.h"

namespace aitest {
namespace {

class GuardTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        oldRoot = runtime::assets::root();
        runtime::assets::setRoot(std::string(QUENDREL_SOURCE_DIR) + "/assets");
        // The window's clip, and the scene's ears where the camera would be.
        test_support::loadedClips(clips, R"({"glassBreak": [{"file": "glass.wav", "maxDistance": 20.0, "category": "glass"}]})");
        game.audio = &clips;
        engine->addSystem(audio.get(), audio->getSystemPriority(), &game);
        audio->init();
        auto ears = Entity::construct({}, nullptr, false, "ears");
        ears->add(Component::create<TransformComponent>().get());
        ears->add(Component::create<tarnwick::engine::audio::AudioListenerComponent>().get());
        engine->addEntity(ears.get());
        engine->addSystem(hearing.get(), hearing->getSystemPriority(), &game);
        hearing->init();
        // The level's hotspot step on the square: a name is the waypoint of that name; the group
        // "guardPatrol" is the round patrolA, patrolB, patrolC, walked back and forth from the
        // post the guard stands at (from elsewhere: to the best post of the round).
        ai->registerStepHandler("gotoHotspot", [this](const Value& p, Entity* e, Entity*) -> std::optional<StepResult> {
            if (const Value name = runtime::getField(p, "name"); !name.isNull()) {
                Entity* w = engine->getEntityByName(runtime::toString(name));
                if (!w) return std::nullopt;
                return AISystem::stepResultForNode(nodeOf(w));
            }
            if (runtime::getField(p, "group") != Value("guardPatrol") ||
                runtime::getField(p, "behavior") != Value("patrolBackAndForth"))
                return std::nullopt;
            std::vector<Ref<AINode>> round;
            for (const char* post : {"patrolA", "patrolB", "patrolC"}) round.emplace_back(node(post));
            const auto at = std::find(round.begin(), round.end(), aiOf(e).currentNode);
            if (at == round.end()) return AISystem::stepResultForNodes(std::move(round));
            const auto k = at - round.begin();
            if (k == 0 || k == 2) returning = k == 2;
            return AISystem::stepResultForNode(round[static_cast<std::size_t>(returning ? k - 1 : k + 1)]);
        });
        // The files also hold the level's people, whose steps and events the level's systems
        // bring: here they are names that do nothing, so the files load as in a level.
        for (const char* step : {"setMovementMode", "turnInPlace", "gotoSomewhereClose", "gotoRandomWaypoint",
                                 "followTarget", "useWeaponOnTarget", "pickTargetFromVisible", "specialAction",
                                 "rememberWaypoint", "gotoRememberedWaypoint", "clearRememberedWaypoint"})
            ai->registerStepHandler(step, [](const Value&, Entity*, Entity*) -> std::optional<StepResult> {
                return std::nullopt;
            });
        ai->registerConditionHandler("hasRememberedWaypoint", [](const Value&, Entity*) { return false; });
        for (const char* event : {"witnessedSuspiciousBehavior", "startedWitnessingSuspiciousBehavior",
                                  "otherBecameVisible", "win", "fail", "attack", "foundSuspiciousSubject",
                                  "tooManySuspiciousObjectsSeen", "wakeUp"})
            ai->registerTriggerHandler(event);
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
        engine->removeSystem(hearing.get());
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
    // The window plays its clip, which the audio system starts at the end of the frame that
    // has just run (its update comes late in a frame).
    void breakGlass() {
        window->get<AudioSourceComponent>()->play("glassBreak");
        audio->update(1.0 / 60);
    }
    std::string sequence(std::vector<std::string>& list) {
        std::string out;
        for (const auto& s : list) out += (out.empty() ? "" : " ") + s;
        list.clear();
        return out;
    }
    std::filesystem::path oldRoot;
    tarnwick::engine::audio::AudioAssetManager clips;
    Ref<AudioSystem> audio = runtime::make<AudioSystem>();
    Ref<AudioAISystem> hearing = runtime::make<AudioAISystem>();
    Entity* guard = nullptr;
    Entity* window = nullptr;
    std::vector<std::string> states;
    std::string last;
    bool returning = false;  // on the way back from patrolC
};

TEST_F(GuardTest, PatrolsHearsGlassBreakAndHoldsThePostOnAlarm) {
    runtime::setRandomSeed(18);
    guard = agent("guard", 0.2, 0.1, "guard");
    guard->add(Component::create<AudioAIListenerComponent>().get());
    auto w = Entity::construct({}, nullptr, false, "window");
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(6, 2);
    w->add(t.get());
    w->add(Component::create<AudioSourceComponent>().get());
    engine->addEntity(w.get());
    window = w.get();

    run(20);
    EXPECT_EQ(sequence(states), "patrol");
    // One waypoint per AI update; each walk to the next post of the round is solved once the
    // last is reached, from where the guard stands (so each post is walked twice).
    EXPECT_EQ(sequence(walked), "patrolA patrolB patrolB patrolC patrolC patrolB patrolB patrolA patrolA");
    run(3);  // mid-walk, between B and C
    EXPECT_EQ(sequence(walked), "patrolB patrolB");
    EXPECT_EQ(names(aiOf(guard).currentPlan.get()), "patrolC");

    breakGlass();
    run(60);  // one second: investigating
    EXPECT_EQ(sequence(states), "hearNoise investigate");
    EXPECT_TRUE(aiOf(guard).isFlagSet("suspicious"));
    run(180);  // the timed flag runs out after 3 seconds: the round resumes
    EXPECT_FALSE(aiOf(guard).isFlagSet("suspicious"));
    EXPECT_EQ(sequence(states), "patrol");
    // The investigation sets out from where the guard stands (B), goes to C (past the post) and
    // back to A, over and over; then the rest of the interrupted walk (C), and on from there: back to
    // B and A, then the round again.
    const std::string path = sequence(walked);
    EXPECT_EQ(path.rfind("patrolB patrolC guardPost patrolA patrolA guardPost patrolC", 0), 0u) << path;
    EXPECT_NE(path.find("guardPost patrolA patrolC patrolC patrolB patrolB patrolA patrolA patrolB patrolB patrolC"),
              std::string::npos)
        << path;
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
    breakGlass();
    run(10);
    EXPECT_EQ(sequence(states), "");
}

}  // namespace
}  // namespace aitest
