// The camera rig driven by keys and the wheel through the real event pump.
#include <gtest/gtest.h>

#include <cmath>

#include "PlatformFixture.h"
#include "ecs/Ecs.h"
#include "engine/control/CameraControlSystem.h"
#include "engine/control/ControlClasses.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/CameraComponent.h"
#include "engine/rendering/CameraSystem.h"
#include "engine/services/GameServices.h"
#include "platform/KeyPoll.h"

using namespace tarnwick::engine::control;
using ecs::core::Engine;
using ecs::core::Entity;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::CameraSystem;

namespace {

// Hands the control system its stage, key poll and a fixed 640 x 480 size. Both pointers are
// borrowed and start null; the fixture fills them in before it adds the system.
class KeysGame : public tarnwick::engine::GameServices {
public:
    platform::Stage* get_mainStage() const override { return stage; }
    platform::KeyPoll* get_keyPoll() const override { return keys; }
    int get_w() const override { return 640; }
    int get_h() const override { return 480; }
    platform::Stage* stage = nullptr;
    platform::KeyPoll* keys = nullptr;
};

// Only queues the event: the rig sees it at the next step(). A failed push ends this helper, not
// the test that called it.
void pushWheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Input travels the whole way here: a pushed SDL event waits in the queue, step() pumps it into
// the application, and the engine's update lets the control system change the rig's transform,
// which the tests read through t().
class CameraControlTest : public platform::testing::ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        tarnwick::engine::core::registerCoreClasses();
        registerControlClasses();
        Component::registerComponentType(TransformComponent::staticClass());
        // The poll is built on the stage, so the base SetUp has to run first.
        keys = std::make_unique<platform::KeyPoll>(stage());
        game.stage = &stage();
        game.keys = keys.get();
        engine->addSystem(control.get(), 5, &game);
        control->init();
        cameraComponent = Component::create<CameraComponent>();
        cameras->current = cameraComponent;
        control->cameraSystem = cameras.get();  // a current camera without a GL scene
        rig = Entity::construct();
        rig->add(Component::create<TransformComponent>());
        rig->add(Component::create<CameraControlComponent>());
        engine->addEntity(rig.get());
        // The starting scale sets the numbers below: one update of panning is 1/128, and one wheel
        // step leads to 128 * 1.2 = 153.6.
        rig->get<TransformComponent>()->localScaleFromValues(128, 128);
    }
    void TearDown() override {
        // The system holds a game whose key poll is a raw pointer, so entities and systems leave
        // the engine before the poll is destroyed, and the poll goes before the base class tears
        // down.
        engine->removeAllEntities();
        engine->removeAllSystems();
        keys.reset();
        // Registered component types are static state and would otherwise carry over into the next
        // test.
        Component::clearRegisteredComponentTypes();
        ApplicationTest::TearDown();
    }
    TransformComponent& t() { return *rig->get<TransformComponent>(); }
    // Pumps first, so that events pushed before the call count in this very update.
    void step() {
        app->pumpEvents();
        engine->update(0.016);
    }

    KeysGame game;
    std::unique_ptr<platform::KeyPoll> keys;
    runtime::Ref<Engine> engine = runtime::make<Engine>();
    runtime::Ref<CameraControlSystem> control = runtime::make<CameraControlSystem>();
    runtime::Ref<CameraSystem> cameras = runtime::make<CameraSystem>();
    runtime::Ref<CameraComponent> cameraComponent;
    runtime::Ref<Entity> rig;
};

TEST_F(CameraControlTest, HeldKeysPanOneStepPerUpdateScaledByZoom) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        double dx, dy;
    } cases[] = {{SDLK_LEFT, SDL_SCANCODE_LEFT, -1.0 / 128, 0}, {SDLK_d, SDL_SCANCODE_D, 1.0 / 128, 0},
                 {SDLK_w, SDL_SCANCODE_W, 0, 1.0 / 128}, {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, -1.0 / 128}};
    for (const Case& c : cases) {
        // Each case starts from the origin, so the expected offset is that of its own two updates:
        // for Left, 2 * -1/128 = -0.015625.
        t().localPositionFromValues(0, 0);
        platform::testing::pushKey(SDL_KEYDOWN, c.sym, c.scan);
        step();
        step();
        EXPECT_NEAR(t().get_localPosition().x, 2 * c.dx, 1e-12) << c.sym;
        EXPECT_NEAR(t().get_localPosition().y, 2 * c.dy, 1e-12) << c.sym;
        // Without the release and the step that delivers it, this key would still be held during
        // the next case.
        platform::testing::pushKey(SDL_KEYUP, c.sym, c.scan);
        step();
    }
}

TEST_F(CameraControlTest, WheelZoomWithNoReferenceWidthStaysFinite) {
    pushWheel(1);
    pushWheel(2);
    step();
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128 * 1.2);  // one step whatever the sum
    EXPECT_EQ(control->wheelAmount, 0);
    pushWheel(-1);
    // Read after the zoom-in but before the step that delivers the zoom-out, so only the latter's
    // effect is compared.
    const geom::Vec2 at = t().get_localPosition();
    step();
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);
    EXPECT_EQ(t().get_localPosition(), at);  // a zoom-out does not pull
}

TEST_F(CameraControlTest, ZoomLimitsFollowTheDisplayWidth) {
    rig->get<CameraControlComponent>()->referenceZoomDisplayArea = 640;
    cameraComponent->screenWidth = 640;
    // One notch per step, since notches that arrive together count as a single zoom step.
    for (int i = 0; i < 3; ++i) {
        pushWheel(1);
        step();
    }
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);  // maxZoom 1 at the reference width
    // At twice the reference width the limit is higher, and the same notch that was refused at 640
    // now takes the scale to 153.6.
    cameraComponent->screenWidth = 1280;
    pushWheel(1);
    step();
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128 * 1.2);
}

TEST_F(CameraControlTest, NoCurrentCameraLeavesTheRigAlone) {
    // SetUp made a camera current; with it, this input would pan to -1/128 and zoom to 153.6.
    cameras->current = nullptr;
    pushWheel(1);
    platform::testing::pushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT);
    step();
    EXPECT_EQ(t().get_localPosition(), geom::Vec2(0, 0));
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);
}

}  // namespace
