// The NPC reactions on the running test level: the guard sees the crew member at a
// suspicious special action and grows fully suspicious; the armed crew member makes it
// surrender, and the surrendered guard takes an order; it recovers as its willpower runs the
// level down; an exit entity fades the level out and switches scene with its payload.
#include <algorithm>
#include <string>
#include <vector>

#include "RecordingSaves.h"
#include "TestLevelFixture.h"
#include "TestLevelSceneReactions.h"
#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/Scene.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/AIWaypointComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/IntimidationComponents.h"
#include "heist/game/SceneLoadSystem.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::Scene;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AISystem;

class TestLevelSceneReactions : public TestLevelTest {
protected:
    void SetUp() override {
        TestLevelTest::SetUp();
        game->registerScene("ReactionsTestLevel", ReactionsTestLevelScene::staticClass());
    }
    ReactionsTestLevelScene& level() { return static_cast<ReactionsTestLevelScene&>(*game->currentScene); }
    AISystem& planner() { return *game->engine->getSystem<AISystem>(); }
    // Frames of 16 ms until `done` holds (at most `limit`), noting the planner events raised
    // to or by the characters; true when it held.
    template <class Done>
    bool runUntil(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            frameAfter(16);
            for (const auto& ev : planner().triggerQueue)
                if (std::find(seen.begin(), seen.end(), ev.name) == seen.end()) seen.push_back(ev.name);
            if (done()) return true;
        }
        return false;
    }
    bool raised(const std::string& name) const { return std::find(seen.begin(), seen.end(), name) != seen.end(); }

    std::vector<std::string> seen;
};

TEST_F(TestLevelSceneReactions, SuspicionSurrenderOrdersRecoveryAndAnExit) {
    runtime::trace::Capture capture;
    auto payload = runtime::newRecord();
    game->loadScene("ReactionsTestLevel", Value(payload));
    ASSERT_EQ(game->currentScene->name, "ReactionsTestLevel") << capture.text();
    Entity* guard = level().guard;
    Entity* crew = level().crew;
    ASSERT_TRUE(guard->has<tarnwick::engine::game::FieldOfViewComponent>()) << capture.text();
    ASSERT_TRUE(crew->has<tarnwick::engine::game::FieldOfViewComponent>()) << capture.text();
    // Both look all round, so where the patrol turns the guard does not matter.
    guard->get<tarnwick::engine::game::FieldOfViewComponent>()->set_fov(360);
    guard->get<tarnwick::engine::game::FieldOfViewComponent>()->set_radius(20);
    auto* crewSight = crew->get<tarnwick::engine::game::FieldOfViewComponent>();
    crewSight->set_fov(360);
    crewSight->set_radius(20);
    frames(20);
    ASSERT_TRUE(guard->get<tarnwick::engine::game::FieldOfViewComponent>()->canSee(crew));

    // A suspicious special action under way: the guard grows fully suspicious.
    ASSERT_TRUE(guard->has<vesker::game::EyewitnessComponent>()) << "the guard's witness content: " << capture.text();
    auto& eye = *guard->get<vesker::game::EyewitnessComponent>();
    eye.growthRate = 8;
    auto& action = *crew->get<vesker::components::SpecialActionComponent>();
    action.currentSuspiciousness = 0.6;
    action.timeLeft = 100;
    ASSERT_TRUE(runUntil([&] { return eye.get_currentLevel() >= 1; }, 600));
    EXPECT_TRUE(raised("startedWitnessingSuspiciousBehavior"));
    EXPECT_TRUE(raised("witnessedSuspiciousBehavior"));
    EXPECT_EQ(eye.suspects->length(), 1);
    action.timeLeft = 0;

    // Armed, the crew member makes the guard surrender; the guard takes an order.
    auto& intimidator = *crew->get<vesker::game::IntimidatorComponent>();
    intimidator.range = 30;
    intimidator.set_angle(180);
    crew->get<vesker::components::InventoryComponent>()->equip(level().pistol);
    auto& mood = *guard->get<vesker::game::IntimidatedComponent>();
    ASSERT_TRUE(runUntil([&] { return mood.hasBeenIntimidated; }, 60));
    frames(2);
    auto* brain = guard->get<AIComponent>();
    EXPECT_TRUE(brain->isFlagSet("intimidated"));
    EXPECT_TRUE(guard->has<vesker::control::UserCommandComponent>());
    EXPECT_TRUE(raised("intimidates"));
    EXPECT_TRUE(mood.intimidatedIndicator);
    // Whichever of two reachable points lies farther from where the patrol left the guard.
    const Vec2 near{1.5, -7.5}, far{9, -3.5};
    const Vec2 target = (at(guard) - near).length() > (at(guard) - far).length() ? near : far;
    auto goal = runtime::newRecord();
    goal->set("name", "ordered");
    auto params = runtime::newRecord();
    params->set("x", target.x);
    params->set("y", target.y);
    auto step = runtime::newRecord();
    step->set("name", "gotoCoordinates");
    step->set("params", Value(params));
    goal->set("steps", Value(runtime::newArray({Value(step)})));
    auto* start = planner().findNearestWaypointNode(at(guard));
    auto plan = planner().solveState(goal.get(), start ? start->waypointComponent()->aiNode.get() : nullptr, guard, nullptr);
    ASSERT_TRUE(plan);
    brain->forceNewState(plan, "ordered");
    brain->checkState = false;
    const double before = (at(guard) - target).length();
    frames(120);
    EXPECT_LT((at(guard) - target).length(), before - 0.5) << "walked towards the order: " << at(guard).toString();

    // Disarmed, the guard's willpower runs the level down and the surrender ends.
    crew->get<vesker::components::InventoryComponent>()->removeItem(level().pistol);
    mood.willpower = 1.0;
    ASSERT_TRUE(runUntil([&] { return mood.hasDroppedToZero; }, 200));
    frames(1);
    EXPECT_FALSE(brain->isFlagSet("intimidated"));
    EXPECT_FALSE(guard->has<vesker::control::UserCommandComponent>());
    EXPECT_FALSE(mood.intimidatedIndicator);

    // An exit: one second of fading, the crew saved, the scene switched with the payload.
    runtime::Ref<Entity> member = Entity::construct();
    member->add(tarnwick::engine::Component::create<tarnwick::engine::game::TeamComponent>(Value(runtime::newRecord())));
    member->get<tarnwick::engine::game::TeamComponent>()->name = "goons";
    member->add(tarnwick::engine::Component::create<vesker::rules::HealthComponent>());
    member->add(tarnwick::engine::Component::create<vesker::components::CharacterInfoComponent>());
    member->add(tarnwick::engine::Component::create<vesker::components::InventoryComponent>());
    game->engine->addEntity(member.get());
    const runtime::Ref<test_support::RecordingSaves> saves(
        dynamic_cast<test_support::RecordingSaves*>(game->engine->getSystem<vesker::systems::SaveSystem>()));
    ASSERT_TRUE(saves);
    level().exitTo("ReactionsTestLevel");
    const runtime::Ref<Scene> leaving = game->currentScene;  // its address stays its own
    int fading = 0;
    while (game->currentScene == leaving && fading < 100) {
        frameAfter(16);
        ++fading;
    }
    EXPECT_NE(game->currentScene, leaving);
    EXPECT_GE(fading, 1 + 62);
    EXPECT_LE(fading, 1 + 64 + 2);
    EXPECT_EQ(game->currentScene->payload.heap(), payload.get());
    EXPECT_EQ(saves->goonsSaved, 1) << "the crew member saved by the exit";
    EXPECT_FALSE(capture.contains("ERROR")) << capture.text();
}

}  // namespace
}  // namespace app_testing
