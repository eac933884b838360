// The doors on the running test level, with a fixed seed: the guard's round pushes the door
// open, where its open spring holds it; a second door, locked, shows its padlock. The frame
// with both is saved.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "RenderScene.h"
#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/navigation/EntranceSystem.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using ecs::core::Entity;
using vesker::navigation::EntranceComponent;
constexpr double kPi = std::numbers::pi;

class TestLevelDoorTest : public TestLevelTest {
protected:
    static EntranceComponent& entrance(Entity* door) { return *door->get<EntranceComponent>(); }
    static double swing(Entity* door) { return entrance(door).getCurrentDoorAngle() - kPi; }
    bool guardBeyond() { return at(level().guard).x > TestLevelScene::doorAt.x; }
    // Frames until `done` holds, at most `limit`; whether it held.
    template <class F>
    bool until(int limit, F done) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    static bool iconShown(Entity* door) {
        for (Entity* icon : door->getChildEntitiesByTag("lockedDoorIcon"))
            for (const auto& child : icon->children())
                if (auto* s = child->get<tarnwick::engine::rendering::SpriteComponent>(); s && s->get_visible()) return true;
        return false;
    }
};

TEST_F(TestLevelDoorTest, TheGuardsRoundPushesTheDoorOpenAndALockedDoorShowsItsPadlock) {
    runtime::setRandomSeed(34);
    runtime::trace::Capture capture;
    game->start("TestLevel");
    ASSERT_EQ(game->currentScene->name, "TestLevel") << capture.text();
    frames(2);
    Entity* door = level().door;
    ASSERT_TRUE(door && entrance(door).gateEntity) << capture.text();
    EntranceComponent& e = entrance(door);
    EXPECT_EQ(e.orientation, vesker::navigation::EntranceOrientation::vertical);
    EXPECT_FALSE(e.locked || e.open);

    // The round's first leg goes through the door: pushed, the gate swings open, where its
    // open spring holds it.
    ASSERT_TRUE(until(900, [&] { return guardBeyond(); })) << "the guard never crossed: " << at(level().guard).toString() << capture.text();
    EXPECT_TRUE(until(300, [&] { return e.open; })) << "swing " << swing(door);
    frames(120);
    EXPECT_TRUE(e.open);
    EXPECT_GT(std::abs(swing(door)), 0.2 * kPi) << "held open, out of the closed band";

    // A second door, locked, beside the one held open: its padlock shows.
    Entity* second = game->spawn("sideDoor", 4.5, -3);
    ASSERT_TRUE(second) << capture.text();
    game->engine->getSystem<vesker::navigation::EntranceSystem>()->lockEntrance(entrance(second), nullptr);
    frames(5);
    EXPECT_TRUE(iconShown(second));
    EXPECT_FALSE(iconShown(door));
    EXPECT_NEAR(swing(second), 0, 0.05) << "welded shut";
    rendering_testing::savePixels("testlevel_doors", rendering_testing::readPixels(320, 240));
    EXPECT_FALSE(capture.contains("EntranceSystem")) << capture.text();
}

}  // namespace
}  // namespace app_testing
