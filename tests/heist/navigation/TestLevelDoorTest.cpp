// The doors on the running test level, with a fixed seed: the guard's round pushes the door
// open, where its open spring holds it; a second door, locked, shows its padlock. The frame
// with both is saved. Then the crew member, given the key, shuts and locks the door from
// beside it, fiddling with the lock first; the guard, its round leading back through the
// door, is stopped at it and surprised. The frame with the guard at the locked door is saved.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "RenderScene.h"
#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/navigation/EntranceSystem.h"
#include "runtime/Json.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace app_testing {

// The test level with the special actions the lock steps fiddle with: the crew member can
// perform "fiddleWithLock".
class FiddlingTestLevelScene : public TestLevelScene {
    QUENDREL_CLASS(FiddlingTestLevelScene)
public:
    Systems getSystems() override {
        Systems systems = TestLevelScene::getSystems();
        systems.push_back(runtime::make<vesker::systems::SpecialActionSystem>());
        return systems;
    }
    ComponentClasses getComponents() override {
        ComponentClasses classes = TestLevelScene::getComponents();
        classes.push_back(&vesker::components::SpecialActionComponent::staticClass());
        return classes;
    }
    void createEntities() override {
        TestLevelScene::createEntities();
        crew->add(tarnwick::engine::Component::create<vesker::components::SpecialActionComponent>(*runtime::json::parse(
            R"({"actions": {"fiddleWithLock": {"minDuration": 3, "maxDuration": 5, "suspiciousness": 0.6}}})")));
    }
};

namespace {

using ecs::core::Entity;
using vesker::navigation::EntranceComponent;
constexpr double kPi = std::numbers::pi;

// The events the planner raises, as "<event> <entity>".
struct Events {
    std::vector<std::string> seen;
    void on(const std::string& name, const tarnwick::engine::ai::EntityRefs* to, Entity*, const runtime::Value&) {
        if (!to) return;
        for (const auto& e : *to) seen.push_back(name + " " + (e && e->name ? *e->name : "?"));
    }
    bool has(const std::string& event) const { return std::find(seen.begin(), seen.end(), event) != seen.end(); }
};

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
    drawPictures(false);  // but for the frame the picture is taken of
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
    drawPictures(true);
    frames(1);
    rendering_testing::savePixels("testlevel_doors", rendering_testing::readPixels(320, 240));
    EXPECT_FALSE(capture.contains("EntranceSystem")) << capture.text();
}

TEST_F(TestLevelDoorTest, TheCrewLocksTheDoorFromBesideItAndTheGuardIsStoppedAtItSurprised) {
    runtime::setRandomSeed(34);
    runtime::trace::Capture capture;
    game->registerScene("FiddlingTestLevel", FiddlingTestLevelScene::staticClass());
    game->start("FiddlingTestLevel");
    ASSERT_EQ(game->currentScene->name, "FiddlingTestLevel") << capture.text();
    drawPictures(false);  // but for the frame the picture is taken of
    Events events;
    game->engine->getSystem<tarnwick::engine::ai::AISystem>()->triggerSignal->add<&Events::on>(&events);
    frames(2);
    Entity* door = level().door;
    ASSERT_TRUE(door && entrance(door).gateEntity) << capture.text();
    EntranceComponent& e = entrance(door);
    ASSERT_TRUE(until(900, [&] { return guardBeyond(); })) << capture.text();
    ASSERT_TRUE(until(300, [&] { return e.open; })) << "swing " << swing(door);

    // The crew member, given the key, shuts the open door (a lock order does not lock an open
    // door) and locks it: each right click on the gate gives the first order it offers.
    Entity* crew = level().crew;
    auto key = Entity::create(game->entityDefinitions->get("grayKey"));
    ASSERT_TRUE(crew->get<vesker::components::InventoryComponent>()->addItem(key.get()));
    level().selection->select(crew);
    Vec2 lockedFrom;
    for (int click = 0; click < 3 && !e.locked; ++click) {
        rightClickAt(at(e.gateEntity.get()));
        const bool wasOpen = e.open;
        until(600, [&] {
            lockedFrom = at(crew);
            return e.locked || (wasOpen && !e.open && !e.forceClose && std::abs(swing(door)) < 0.05);
        });
    }
    ASSERT_TRUE(e.locked) << "open " << e.open << ", swing " << swing(door) << ", crew at " << at(crew).toString()
                          << testing::PrintToString(events.seen) << capture.text();
    EXPECT_TRUE(events.has("completedSpecialAction crew")) << "fiddled first: " << testing::PrintToString(events.seen);
    // Locked from the waypoint beside the doorway (0.4 across it), not from the doorway itself.
    EXPECT_GT(std::abs(lockedFrom.x - TestLevelScene::doorAt.x), 0.3) << lockedFrom.toString();
    EXPECT_LT(Vec2::distance(lockedFrom, TestLevelScene::doorAt), 1.2) << lockedFrom.toString();
    EXPECT_TRUE(iconShown(door));
    EXPECT_FALSE(e.open);
    frames(30);
    EXPECT_NEAR(swing(door), 0, 0.05) << "welded shut";

    // The guard, without a key, its round leading through the door, is stopped at it and
    // surprised, and stays on its side.
    ASSERT_TRUE(until(1800, [&] { return events.has("doorIsLockedSuprised guard"); }))
        << testing::PrintToString(events.seen) << capture.text();
    EXPECT_FALSE(events.has("doorIsLocked guard")) << "the crew's event is not the guard's";
    const bool side = guardBeyond();
    for (int i = 0; i < 4; ++i) {
        frames(60);
        EXPECT_EQ(guardBeyond(), side) << "kept on its side: " << at(level().guard).toString();
    }
    EXPECT_LT(Vec2::distance(at(level().guard), TestLevelScene::doorAt), 2.0) << at(level().guard).toString();
    EXPECT_TRUE(e.locked);
    EXPECT_NEAR(swing(door), 0, 0.05) << "still shut";
    drawPictures(true);
    frames(1);
    rendering_testing::savePixels("testlevel_door_locked", rendering_testing::readPixels(320, 240));
    EXPECT_FALSE(capture.contains("EntranceSystem")) << capture.text();
}

}  // namespace
}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::FiddlingTestLevelScene, "app_testing.FiddlingTestLevelScene",
                      &app_testing::TestLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::FiddlingTestLevelScene>(); });
                      })
