// The action ring on the running test level, through the real event pump: a secondary click
// on the selected crew member opens it with a slot per inventory slot, the second equipment
// hot key closes it only when the crew member has a second group, a primary press off the
// icons closes it, and a secondary click with the ring open replaces it.
#include <SDL.h>

#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using ecs::core::Entity;
using vesker::components::CharacterMenuComponent;

class TestLevelRingTest : public TestLevelTest {
protected:
    void tap(SDL_Keycode code) {
        for (bool down : {true, false}) {
            pushKey(code, down);
            frames(2);
        }
    }
    CharacterMenuComponent* ring() { return level().crew->get<CharacterMenuComponent>(); }
};

TEST_F(TestLevelRingTest, ASecondaryClickOpensTheRingAndHotKeysAndPressesCloseIt) {
    runtime::trace::Capture capture;
    game->start("TestLevel");
    ASSERT_EQ(game->currentScene->name, "TestLevel") << capture.text();
    frames(2);
    Entity* crew = level().crew;
    // Items are not yet made from the inventory's names: the crew member gets one here.
    auto give = [&] {
        auto item = Entity::create(game->entityDefinitions->get("lockpickItem"));
        return crew->get<vesker::components::InventoryComponent>()->addItem(item.get());
    };
    ASSERT_TRUE(give());
    level().selection->select(crew);
    frames(1);
    rightClickAt(at(crew));
    ASSERT_TRUE(ring()) << capture.text();
    runtime::Ref<Entity> menu = ring()->menu;  // held here: a closed ring's menu goes back to its pool
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->alive);
    EXPECT_EQ(menu->children().size(), 4u) << "one main icon and three empty slots";
    frames(10);
    EXPECT_EQ(ring()->animationProgress, ring()->animationDuration) << "open at full size";

    tap(SDLK_r);
    EXPECT_TRUE(ring()) << "one group: the second hot key has nothing to close";
    // The release closes this ring before the command system opens the next: never two.
    rightClickAt(at(crew));
    ASSERT_TRUE(ring());
    EXPECT_FALSE(menu->alive);
    menu = ring()->menu;

    ASSERT_TRUE(give());
    tap(SDLK_r);
    EXPECT_FALSE(ring()) << "the order of the second group closes it";
    EXPECT_FALSE(menu->alive);

    rightClickAt(at(crew));
    ASSERT_TRUE(ring()) << capture.text();
    clickAt(at(crew) + Vec2(3, 0), SDL_BUTTON_LEFT);
    EXPECT_FALSE(ring()) << "a press off the icons";
}

}  // namespace
}  // namespace app_testing
