// The player's orders on the running test level, through the real input path: right clicks
// send two crew members to pick the locked door's lock and to loot the safe beyond it (queued with Shift), a
// right click on the floor moves both in formation, and 'C' cancels; the planner carries the
// orders out. A frame with the tooltip over the safe and two queued markers is saved.
#include <SDL.h>


#include "TestLevelCommands.h"
#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandNodes.h"
#include "heist/navigation/EntranceSystem.h"
#include "RenderScene.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using ecs::core::Entity;
using vesker::control::ActionVisualization;
using vesker::control::UserCommandComponent;

class TestLevelCommandsTest : public TestLevelTest {
protected:
    void key(SDL_Keycode code, bool down) {
        pushKey(code, down);
        frames(1);
    }
    static int markers(Entity* e) {
        int n = 0;
        for (runtime::Value v = e->get<UserCommandComponent>()->nextActionVisualization;
             auto* m = v.as<ActionVisualization>(); v = m->next)
            ++n;
        return n;
    }
    static tarnwick::engine::ai::Plan* queue(Entity* e) {
        return e->get<tarnwick::engine::ai::AIComponent>()->getStatePlan("userCommands");
    }
    HeistStepStandIns& steps() { return *game->engine->getSystem<HeistStepStandIns>(); }
};

TEST_F(TestLevelCommandsTest, RightClicksLootPickAndMoveTheCrewAndCancelStopsThem) {
    runtime::trace::Capture capture;
    game->start("TestLevel");
    ASSERT_EQ(game->currentScene->name, "TestLevel") << capture.text();
    frames(2);
    Entity* first = level().crew;
    Entity* second = game->spawn("crew", 3.5, -6.5);
    ASSERT_TRUE(second && first) << capture.text();
    second->name = "crew2";
    frames(2);
    level().selection->select(first);
    level().selection->toggleSelection(second, true);
    Entity* safe = game->engine->getEntityByName("safe");
    ASSERT_TRUE(safe && level().door) << capture.text();
    // What the inventories will hold once items are made from their names.
    auto give = [&](Entity* holder, const char* definition) {
        auto item = Entity::create(game->entityDefinitions->get(definition));
        ASSERT_TRUE(holder->get<vesker::components::InventoryComponent>()->addItem(item.get()));
    };
    give(safe, "cashItem");
    give(first, "lockpickItem");
    give(second, "lockpickItem");
    auto& door = *level().door->get<vesker::navigation::EntranceComponent>();
    game->engine->getSystem<vesker::navigation::EntranceSystem>()->lockEntrance(door, nullptr);
    const Vec2 safeAt = at(safe);
    const Vec2 lockAt = at(level().door);

    pointAt(safeAt);
    Entity* tooltip = first->get<UserCommandComponent>()->possibleActionTooltip.get();
    ASSERT_TRUE(tooltip) << capture.text();
    EXPECT_EQ(tooltip->parent(), safe) << "the steal tooltip sits on the safe";

    // The safe lies beyond the locked door: the lock first, then the loot.
    rightClickAt(lockAt);
    key(SDLK_LSHIFT, true);
    rightClickAt(safeAt);
    key(SDLK_LSHIFT, false);
    // One crew member is nearer both: the safe's and the lock's orders are single-user.
    Entity* busy = markers(first) ? first : second;
    EXPECT_EQ(markers(busy), 2) << "the lock, then loot, queued";
    EXPECT_EQ(markers(busy == first ? second : first), 0);
    pointAt(safeAt);
    Entity* icon = tooltip->getChildEntitiesByTag("actionTooltipIcon").front();
    auto* sprite = icon->get<tarnwick::engine::rendering::SpriteComponent>();
    EXPECT_TRUE(sprite->get_visible());
    EXPECT_EQ(sprite->get_name(), "ui-menu-item-action-steal");
    EXPECT_EQ(tooltip->parent(), safe);
    const auto pixels = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("testlevel_orders", pixels);

    for (int i = 0; i < 1200 && (steps().done.empty() || door.locked); ++i) frames(1);
    EXPECT_EQ(steps().done, (std::vector<std::string>{"loot safe"})) << capture.text();
    EXPECT_FALSE(door.locked) << "picked";

    const Vec2 floor{3, -2.5};
    rightClickAt(floor);
    EXPECT_EQ(markers(first), 1);
    EXPECT_EQ(markers(second), 1);
    for (int i = 0; i < 900 && !((at(first) - floor).length() < 1 && (at(second) - floor).length() < 1); ++i) frames(1);
    EXPECT_LT((at(first) - floor).length(), 1.0);
    EXPECT_LT((at(second) - floor).length(), 1.0);
    EXPECT_GT((at(first) - at(second)).length(), 0.5) << "in formation, not on one spot";

    rightClickAt({9, -6.5});
    key(SDLK_c, true);
    key(SDLK_c, false);
    for (Entity* e : {first, second}) {
        SCOPED_TRACE(e == first ? "the first crew member" : "the second crew member");
        EXPECT_EQ(markers(e), 0);
        auto* ai = e->get<tarnwick::engine::ai::AIComponent>();
        EXPECT_TRUE(!ai->currentPlan || ai->currentPlan->empty() || ai->currentStateName != "userCommands");
    }
    EXPECT_FALSE(capture.contains("UserCommand")) << capture.text();
}

}  // namespace
}  // namespace app_testing
