// The doors on the running test level, with a fixed seed: the guard's round swings the door
// open and it comes back shut behind it; the crew member, given the key, locks it with a right
// click; the guard, its round leading back through the door, is stopped at it and surprised.
// A frame with a second door ajar and the locked door showing its padlock is saved.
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
#include "heist/navigation/EntranceComponent.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace app_testing {
namespace {

using ecs::core::Entity;
using vesker::navigation::EntranceComponent;
constexpr double kPi = std::numbers::pi;

// The door events the planner raises, as "<event> <entity>".
struct DoorEvents {
    std::vector<std::string> seen;
    void on(const std::string& name, const tarnwick::engine::ai::EntityRefs* to, Entity*, const runtime::Value&) {
        if (!name.starts_with("doorIsLocked") || !to) return;
        for (const auto& e : *to) seen.push_back(name + " " + (e && e->name ? *e->name : "?"));
    }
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

TEST_F(TestLevelDoorTest, TheGuardSwingsItTheCrewLocksItAndTheGuardIsStoppedAtIt) {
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
    DoorEvents events;
    auto* ais = game->engine->getSystem<tarnwick::engine::ai::AISystem>();
    ais->triggerSignal->add<&DoorEvents::on>(&events);

    // The round's first leg goes through the door: pushed, the gate swings open, where its
    // open spring holds it.
    ASSERT_TRUE(until(900, [&] { return guardBeyond(); })) << "the guard never crossed: " << at(level().guard).toString() << capture.text();
    EXPECT_TRUE(until(300, [&] { return e.open; })) << "swing " << swing(door);
    frames(120);
    EXPECT_TRUE(e.open);
    EXPECT_GT(std::abs(swing(door)), 0.2 * kPi) << "held open, out of the closed band";

    // The crew member, given the key, shuts the door and locks it: an open door is closed
    // first (the lock order does not lock an open door), its closing spring swings the gate
    // back, and the next right click locks it, while the guard's round leads back through it.
    Entity* crew = level().crew;
    auto key = Entity::create(game->entityDefinitions->get("grayKey"));
    ASSERT_TRUE(crew->get<vesker::components::InventoryComponent>()->addItem(key.get()));
    level().selection->select(crew);
    for (int click = 0; click < 3 && !e.locked; ++click) {
        rightClickAt(at(e.gateEntity.get()));
        until(400, [&] { return e.locked || (!e.open && !e.forceClose && std::abs(swing(door)) < 0.2 * kPi); });
    }
    ASSERT_TRUE(e.locked) << "open " << e.open << ", swing " << swing(door) << capture.text();
    EXPECT_TRUE(iconShown(door));
    EXPECT_FALSE(e.open);
    frames(30);
    EXPECT_NEAR(swing(door), 0, 0.05) << "welded shut";

    // The guard, without a key, is stopped at the locked door and surprised.
    ASSERT_TRUE(until(1500, [&] {
        return std::find(events.seen.begin(), events.seen.end(), "doorIsLockedSuprised guard") != events.seen.end();
    })) << testing::PrintToString(events.seen) << capture.text();
    EXPECT_TRUE(guardBeyond()) << "kept on its side: " << at(level().guard).toString();
    EXPECT_TRUE(e.locked);

    // A second door, ajar, beside the locked one.
    Entity* second = game->spawn("sideDoor", 4.5, -3);
    ASSERT_TRUE(second) << capture.text();
    frames(1);
    entrance(second).gateEntity->get<tarnwick::engine::physics::RigidBodyComponent>()->body->setAngularVel(1.5);
    frames(20);
    EXPECT_GT(std::abs(swing(second)), 0.1) << "ajar";
    rendering_testing::savePixels("testlevel_doors", rendering_testing::readPixels(320, 240));
    EXPECT_FALSE(capture.contains("EntranceSystem")) << capture.text();
}

}  // namespace
}  // namespace app_testing
