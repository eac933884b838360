// Sight on the whole test level, frame by frame: the crew member walks into the sentry's
// cone through the door, behind the inner wall, back into the door's light and into the dark
// of the right room; the security camera relays what it sees to the patrolling guard. Each
// frame checks what the fog of war shows and hides and the marker left where the guard was
// last seen; the sight events and the changes of sight are kept in order. The fog
// composition and one light buffer are saved as PNGs.
#include <numbers>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "TestLevelFixture.h"
#include "TestLevelSight.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "runtime/Trace.h"

namespace app_testing::sight_cases {
namespace {

using ecs::core::Entity;
namespace tg = tarnwick::engine::game;
constexpr double kPi = std::numbers::pi;

class TestLevelSightTest : public TestLevelTest {
protected:
    void start() {
        game->start("TestLevel");
        ASSERT_EQ(game->currentScene->name, "TestLevel") << capture.text();
        sentry = game->engine->getEntityByName("sentry");
        securityCamera = game->engine->getEntityByName("securityCamera");
        ASSERT_TRUE(sentry && securityCamera);
        game->engine->getSystem<tarnwick::engine::ai::AISystem>()->triggerSignal->add(
            tarnwick::engine::ai::TriggerSignal::Callback::method<&TestLevelSightTest::heard>(this));
        place(level().crew, {2.5, -7.5});
        sight::showFog(level());
        sight::addLights(level());
    }

    static tg::FieldOfViewComponent& fov(Entity* e) { return *e->get<tg::FieldOfViewComponent>(); }
    static void place(Entity* e, Vec2 at) {
        auto* t = e->get<tarnwick::engine::core::TransformComponent>();
        t->set_position(at);
        t->set_rotation(kPi / 2);  // facing +x
    }
    std::string nameOf(const Entity* e) {
        if (e == level().crew) return "crew";
        if (e == level().guard) return "guard";
        if (e == sentry) return "sentry";
        if (e == securityCamera) return "camera";
        return "?";
    }
    void heard(const std::string& name, const tarnwick::engine::ai::EntityRefs* to, Entity* triggering,
               const runtime::Value& payload) {
        if (name.find("Visible") == std::string::npos && name.find("Sight") == std::string::npos) return;
        const bool relayed = runtime::content::truthy(runtime::getField(payload, "relayed"));
        events.push_back(name + " " + (to && !to->empty() ? nameOf((*to)[0].get()) : "-") + " " + nameOf(triggering) +
                         (relayed ? " relayed" : ""));
    }
    // One frame, then what every frame must hold: a fog target is shown exactly while the
    // crew member (the only fog observer) sees it, and the guard's marker stands exactly
    // while it is unseen after having been seen.
    void step() {
        frameAfter(16);
        ++frame;
        Entity* crew = level().crew;
        for (Entity* target : {sentry, level().guard}) {
            auto* fowt = target->get<tg::FogOfWarTargetComponent>();
            const bool seen = fov(crew).canSee(target);
            ASSERT_EQ(fowt->seen, seen) << nameOf(target) << " at frame " << frame;
            ASSERT_EQ(target->get<tarnwick::engine::rendering::SpriteComponent>()->enabled(), seen)
                << nameOf(target) << " hidden unless seen, frame " << frame;
        }
        auto* marker = level().guard->get<tg::FogOfWarTargetComponent>()->_currentMarker.get();
        const bool standing = marker && marker->alive;
        const bool guardSeen = fov(crew).canSee(level().guard);
        guardEverSeen |= guardSeen;
        ASSERT_EQ(standing, guardEverSeen && !guardSeen) << "the guard's marker, frame " << frame;
        const bool sees = fov(sentry).canSee(crew);
        if (sees != sentrySees) sentryChanges.push_back(std::string(sees ? "gained" : "lost") + " at " + where());
        sentrySees = sees;
    }
    std::string where() {
        const Vec2 p = at(level().crew);
        char text[32];
        std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.y);
        return text;
    }
    // Walks the crew member to `to` at 3 units a second, then stands for `rest` frames.
    void walkTo(Vec2 to, int rest = 0) {
        for (;;) {
            const Vec2 from = at(level().crew), d = to - from;
            if (d.length() < 0.05) break;
            place(level().crew, from + d * (std::min(0.05, d.length()) / d.length()));
            step();
        }
        for (int i = 0; i < rest; ++i) step();
    }

    runtime::trace::Capture capture;
    Entity* sentry = nullptr;
    Entity* securityCamera = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> sentryChanges;
    bool sentrySees = false;
    bool guardEverSeen = false;
    int frame = 0;
};

TEST_F(TestLevelSightTest, TheSentrySeesTheCrewInTheLightAndLosesItBehindTheWallAndInTheDark) {
    start();
    for (int i = 0; i < 20; ++i) step();  // the light levels are measured
    ASSERT_FALSE(fov(sentry).canSee(level().crew)) << "out of range at the start";
    auto* crewLight = level().crew->get<tg::FieldOfViewMarkerComponent>();

    walkTo({4.5, -5}, 15);  // into the lit left room, in view through the door
    EXPECT_TRUE(fov(sentry).canSeeNotRelayed(level().crew));
    EXPECT_GE(crewLight->rgbBrightness, 0.3);
    EXPECT_TRUE(fov(level().crew).canSee(sentry)) << "and the crew member sees the sentry";
    walkTo({5, -2.5}, 15);  // behind the inner wall, in the cone and in range
    EXPECT_FALSE(fov(sentry).canSee(level().crew));
    walkTo({6.5, -5}, 15);  // in the door's light
    EXPECT_TRUE(fov(sentry).canSee(level().crew));
    EXPECT_TRUE(fov(securityCamera).canSee(level().crew));
    EXPECT_TRUE(fov(level().guard).canSee(level().crew)) << "the camera relays to the guard";

    const auto picture = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("testlevel_fog", picture);
    auto* lights = game->engine->getSystem<tg::FieldOfViewMarkerVisibilitySystem>();
    ASSERT_FALSE(lights->fbs.empty());
    auto buffer = lights->fbs[0][0]->readAllPixels();
    ASSERT_TRUE(buffer);
    rendering_testing::savePixels("testlevel_light_buffer", rendering_testing::Pixels{256, 256, *buffer});

    walkTo({8.3, -6.8}, 20);  // into the dark, still in the sentry's cone
    EXPECT_LT(crewLight->rgbBrightness, 0.3);
    EXPECT_FALSE(fov(sentry).canSee(level().crew)) << "darkness hides it from the sentry";
    EXPECT_TRUE(fov(securityCamera).canSee(level().crew)) << "the camera needs no light";

    ASSERT_EQ(sentryChanges.size(), 4u) << "gained on the way in, lost behind the wall, gained at the door, lost in the dark";
    EXPECT_TRUE(sentryChanges[0].starts_with("gained"));
    EXPECT_TRUE(sentryChanges[1].starts_with("lost"));
    EXPECT_TRUE(sentryChanges[2].starts_with("gained"));
    EXPECT_TRUE(sentryChanges[3].starts_with("lost"));

    // Every gain and loss of the sentry is queued for the crew member it concerns.
    auto count = [this](const std::string& line) { return std::count(events.begin(), events.end(), line); };
    EXPECT_EQ(count("otherGainedSight crew sentry"), 2);
    EXPECT_EQ(count("otherLostSight crew sentry"), 2);
    EXPECT_GE(count("otherGainedSight crew camera"), 1);
}

}  // namespace
}  // namespace app_testing::sight_cases
