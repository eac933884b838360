// The test level as a running scene on the live shell, driven by synthetic SDL input through
// the real event pump for a few hundred frames: the guard walks its patrol, the crew member
// is selected with a click and sent with another, and a frame is read back and saved.
#include <set>
#include <string>

#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "heist/components/InventoryComponent.h"
#include "RenderScene.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using TestLevelSceneTest = TestLevelTest;

TEST_F(TestLevelSceneTest, TheGuardPatrolsTheCrewIsSelectedAndSentAndTheLevelIsDrawn) {
    runtime::trace::Capture capture;
    game->start("TestLevel");
    ASSERT_EQ(game->currentScene->name, "TestLevel") << capture.text();
    ASSERT_TRUE(level().map && level().guard && level().crew);
    EXPECT_EQ(level().map->w, 12);
    EXPECT_EQ(at(level().guard), Vec2(3, -3)) << "spawned at the map's guardPost hotspot";
    frames(2);  // the pointer listeners attach

    auto* selectable = level().crew->get<tarnwick::engine::control::SelectableComponent>();
    clickAt(at(level().crew), SDL_BUTTON_LEFT);
    EXPECT_TRUE(selectable->selected) << "a click on the crew member selects it";

    const Vec2 target{9, -3.5};  // in the room beyond the door
    clickAt(target, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(selectable->selected) << "sending keeps the selection";
    // The round leads from post to post through the door to the far room and back.
    auto* guard = level().guard->get<tarnwick::engine::ai::AIComponent>();
    auto* goer = level().guard->get<tarnwick::engine::navigation::HotspotGoerComponent>();
    int crossings = 0;
    bool beyondTheDoor = false;
    std::set<std::string> states;
    std::string arrivals;
    for (int i = 0; i < 1200; ++i) {
        frameAfter(16);
        const bool beyond = at(level().guard).x > 6.5;
        crossings += beyond != beyondTheDoor;
        beyondTheDoor = beyond;
        if (const std::string state = guard->currentStateName.value_or(""); !state.empty()) states.insert(state);
        const std::string post = goer->previousHotspot ? goer->previousHotspot->name : "";
        if (!post.empty() && !arrivals.ends_with(post)) arrivals += (arrivals.empty() ? "" : " ") + post;
    }
    EXPECT_EQ(arrivals, "patrolA patrolB patrolC patrolB patrolA") << "the posts, there and back";
    EXPECT_GE(crossings, 2) << "through the door and back";
    EXPECT_LT((at(level().crew) - target).length(), 0.5) << "walked through the door: " << at(level().crew).toString();
    EXPECT_EQ(states, std::set<std::string>{"patrol"}) << "the guard brain's round, nothing else";

    frameAfter(16);
    const auto pixels = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("testlevel_scene", pixels);
    const auto centre = pixels.at(160, 120);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0) << "the level, not black";
}

// The level's definitions give the characters and the safe the game's components; the map
// loader leaves out loot that does not come back (the save restores it) and makes the rest;
// the guard's speak step hands its line to the guard's speaker. All read back by name.
TEST_F(TestLevelSceneTest, TheGameComponentsComeFromTheDefinitionsTheMapAndThePlanner) {
    runtime::trace::Capture capture;
    game->start("TestLevel");
    ASSERT_EQ(game->currentScene->name, "TestLevel") << capture.text();
    auto byName = [](ecs::core::Entity* e, const char* component, const char* field) {
        auto* c = e->get(*tarnwick::engine::Component::getRegisteredComponentType(component));
        return c ? runtime::toString(runtime::getProperty(runtime::Value(c), field)) : std::string("no ") + component;
    };
    ecs::core::Entity* crew = level().crew;
    EXPECT_EQ(byName(crew, "InventoryComponent", "_items"), "[lockpick]");
    EXPECT_EQ(byName(crew, "InventoryComponent", "maxSize"), "4");
    EXPECT_EQ(byName(crew, "SkillComponent", "skills"), "[{ name : lockpicking }]");
    EXPECT_EQ(byName(crew, "SpeakerComponent", "allowSpamming"), "true");
    auto pick = ecs::core::Entity::create(game->entityDefinitions->get("lockpick"));
    auto* inventory = crew->get<vesker::components::InventoryComponent>();
    ASSERT_TRUE(inventory->addItem(pick.get()));
    EXPECT_TRUE(inventory->hasItemOfType("lockpick"));
    EXPECT_EQ(byName(crew, "InventoryComponent", "isFull"), "false");

    ecs::core::Entity* safe = game->engine->getEntityByName("safe");
    ASSERT_TRUE(safe);
    EXPECT_EQ(byName(safe, "LootableComponent", "lootingTime"), "3");
    EXPECT_EQ(byName(safe, "ObjectiveComponent", "name"), "crackTheSafe");
    EXPECT_EQ(game->engine->getEntityByName("cashBag"), nullptr) << "lootable and not respawnable";
    ecs::core::Entity* card = game->engine->getEntityByName("keyCard");
    ASSERT_TRUE(card) << "respawnable";
    EXPECT_EQ(byName(card, "ItemComponent", "name"), "grayKey");

    frames(2);
    ecs::core::Entity* guard = level().guard;
    EXPECT_EQ(byName(guard, "SpeakerComponent", "newText"), "null");
    auto* ai = guard->get<tarnwick::engine::ai::AIComponent>();
    game->engine->getSystem<tarnwick::engine::ai::AISystem>()->setFlag(guard, *ai, "suspicious", 3);
    ai->checkState = true;
    for (int i = 0; i < 10 && byName(guard, "SpeakerComponent", "newText") == "null"; ++i) frames(1);
    EXPECT_EQ(ai->currentStateName.value_or(""), "investigate");
    EXPECT_NE(byName(guard, "SpeakerComponent", "newText"), "null") << "the speak step's line waits";
}

}  // namespace
}  // namespace app_testing
