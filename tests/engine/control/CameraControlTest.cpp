// The camera rig driven by keys and the wheel through the real event pump.
#include <cmath>
#include <vector>

#include "ControlFixture.h"
#include "engine/control/CameraControlSystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "platform/KeyPoll.h"

using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::CameraSystem;

namespace {

// Queues one wheel event of y notches. The position (x, atY) goes into the event only where SDL is
// at least 2.26, as the fields don't exist before that; with an older SDL the pointer is known
// only from the motion events a test pushes.
void pushWheel(int y, int x = 0, int atY = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    e.wheel.mouseX = x;
    e.wheel.mouseY = atY;
#endif
    // SDL_PushEvent returns 1 only when the event was really queued, 0 when a filter dropped it
    // and a negative number on an error, so a lost event shows up here and not as a camera that
    // fails to zoom.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Keycode and scancode travel together because pushKey needs both to build a key event.
struct Key {
    SDL_Keycode sym;
    SDL_Scancode scan;
};
constexpr Key LEFT{SDLK_LEFT, SDL_SCANCODE_LEFT}, Z{SDLK_z, SDL_SCANCODE_Z}, X{SDLK_x, SDL_SCANCODE_X};

// Wraps the numbers in a runtime array, the form in which the component holds its key code lists
// and its edge thresholds. An empty list gives an empty array, which is not the same as the null
// Value used in AMissingKeyListLeavesTheRigAlone.
runtime::Value codes(std::initializer_list<int> list) {
    auto a = runtime::newArray();
    for (int c : list) a->items.emplace_back(c);
    return runtime::Value(a);
}

class CameraControlTest : public platform::testing::ApplicationTest {
protected:
    // The classes are registered before the entity with its components is built, and the stage and
    // key poll are in the services before the system is handed their address.
    void SetUp() override {
        ApplicationTest::SetUp();
        tarnwick::engine::core::registerCoreClasses();
        registerControlClasses();
        Component::registerComponentType(TransformComponent::staticClass());
        keys = std::make_unique<platform::KeyPoll>(stage());
        game.w = 640;
        game.h = 480;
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
        // 128 pixels a unit is the starting zoom the tests count from: one pan step is then 1/128
        // of a unit, and the upper zoom limit at the reference width is 128 as well.
        rig->get<TransformComponent>()->localScaleFromValues(128, 128);
    }
    // Entities and systems leave the engine while the key poll still exists, because the services
    // hold it as a bare pointer. The poll in turn goes before the base class tears down, as it was
    // built on the stage.
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        keys.reset();
        Component::clearRegisteredComponentTypes();
        ApplicationTest::TearDown();
    }
    TransformComponent& t() { return *rig->get<TransformComponent>(); }
    CameraControlComponent& c() { return *rig->get<CameraControlComponent>(); }
    // One update with the keys held, released again afterwards (before the next update).
    void stepHolding(const std::vector<Key>& held) {
        for (const Key& k : held) platform::testing::pushKey(SDL_KEYDOWN, k.sym, k.scan);
        step();
        for (const Key& k : held) platform::testing::pushKey(SDL_KEYUP, k.sym, k.scan);
        app->pumpEvents();
    }
    // The pump comes first so that the queued events have reached the key poll and the stage when
    // the system updates. Without it a pushed key or wheel turn would count one step late.
    void step() {
        app->pumpEvents();
        engine->update(0.016);
    }

    // Declared first and so destroyed last: the control system was added with this object's
    // address.
    test_support::TestServices game;
    std::unique_ptr<platform::KeyPoll> keys;
    runtime::Ref<Engine> engine = runtime::make<Engine>();
    runtime::Ref<CameraControlSystem> control = runtime::make<CameraControlSystem>();
    runtime::Ref<CameraSystem> cameras = runtime::make<CameraSystem>();
    runtime::Ref<CameraComponent> cameraComponent;
    runtime::Ref<Entity> rig;
};

// A single key-down event is followed by two updates, so the second step has to come from the
// key's held state. For the left key x ends at -2/128 = -0.015625; W moves y up by the same
// amount.
TEST_F(CameraControlTest, HeldKeysPanOneStepPerUpdateScaledByZoom) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        double dx, dy;
    } cases[] = {{SDLK_LEFT, SDL_SCANCODE_LEFT, -1.0 / 128, 0}, {SDLK_d, SDL_SCANCODE_D, 1.0 / 128, 0},
                 {SDLK_w, SDL_SCANCODE_W, 0, 1.0 / 128}, {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, -1.0 / 128}};
    for (const Case& c : cases) {
        t().localPositionFromValues(0, 0);
        platform::testing::pushKey(SDL_KEYDOWN, c.sym, c.scan);
        step();
        step();
        EXPECT_NEAR(t().get_localPosition().x, 2 * c.dx, 1e-12) << c.sym;
        EXPECT_NEAR(t().get_localPosition().y, 2 * c.dy, 1e-12) << c.sym;
        platform::testing::pushKey(SDL_KEYUP, c.sym, c.scan);
        // Lets the system see the key released before the next case. If this update still moved
        // the rig it would not matter, since the position is set back at the top of the loop.
        step();
    }
}

// The two events add up to 3, but the scale grows by a single factor: 128 * 1.2 = 153.6.
TEST_F(CameraControlTest, WheelZoomWithNoReferenceWidthStaysFinite) {
    pushWheel(1);
    pushWheel(2);
    step();
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128 * 1.2);  // one step whatever the sum
    // The update uses up the wheel amount; left standing, it would zoom again on the next update.
    EXPECT_EQ(control->wheelAmount, 0);
    pushWheel(-1);
    const geom::Vec2 at = t().get_localPosition();
    step();
    // Zooming out divides by the same factor, 153.6 / 1.2, and so lands on the starting scale.
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);
    EXPECT_EQ(t().get_localPosition(), at);  // a zoom-out does not pull
}

// The upper limit grows with the ratio of display width to reference width. At 640 / 640 three
// wheel turns leave the scale at 128; at 1280 / 640 there is room for a step to 153.6.
TEST_F(CameraControlTest, ZoomLimitsFollowTheDisplayWidth) {
    rig->get<CameraControlComponent>()->referenceZoomDisplayArea = 640;
    cameraComponent->screenWidth = 640;
    for (int i = 0; i < 3; ++i) {
        pushWheel(1);
        step();
    }
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);  // maxZoom 1 at the reference width
    cameraComponent->screenWidth = 1280;
    pushWheel(1);
    step();
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128 * 1.2);
}

// Both inputs are given at once to show that the missing camera stops the pan as well as the zoom.
TEST_F(CameraControlTest, NoCurrentCameraLeavesTheRigAlone) {
    cameras->current = nullptr;
    pushWheel(1);
    platform::testing::pushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT);
    step();
    EXPECT_EQ(t().get_localPosition(), geom::Vec2(0, 0));
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);
}

TEST_F(CameraControlTest, EdgeZonesPanOnceWhateverElsePans) {
    // Stage 640 x 480 with zones 10 deep; one step is 1/128 game units at 128 pixels a unit.
    constexpr double S = 1.0 / 128;
    // The position is checked against dx and dy, so a key and a zone on the same axis show how
    // they combine: opposite directions cancel to 0, equal ones give one step and not two. The
    // axes are independent, as in the corner. The top zone gives a positive dy because window y
    // runs down and world y runs up.
    struct Case {
        const char* name;
        int x, y;
        std::vector<Key> held;
        bool buttonDown = false;
        bool noThresholds = false;
        double dx = 0, dy = 0;
    } cases[] = {
        {"left zone", 5, 240, {}, false, false, -S, 0},
        {"right zone", 635, 240, {}, false, false, S, 0},
        {"top zone pans up", 320, 5, {}, false, false, 0, S},
        {"bottom zone", 320, 475, {}, false, false, 0, -S},
        {"corner", 5, 475, {}, false, false, -S, -S},
        {"middle", 320, 240, {}, false, false, 0, 0},
        {"left key against the right zone", 635, 240, {LEFT}, false, false, 0, 0},
        {"left key in the left zone: one step", 5, 240, {LEFT}, false, false, -S, 0},
        {"a button held stops edge scrolling", 5, 240, {}, true, false, 0, 0},
        {"no thresholds: inside the window", 5, 240, {}, false, true, 0, 0},
        {"no thresholds: at the border", 0, 240, {}, false, true, -S, 0},
    };
    auto tracker = Component::create<PointerTrackerComponent>();
    rig->add(tracker);
    for (const Case& k : cases) {
        t().localPositionFromValues(0, 0);
        tracker->down = k.buttonDown;
        // Four depths of 10 make x = 5 part of the left zone. With an empty list the same point is
        // inside the window, and a pan needs the pointer on the border itself, x = 0.
        c().edgeScrollThresholds = k.noThresholds ? codes({}) : codes({10, 10, 10, 10});
        pushMotion(k.x, k.y);
        stepHolding(k.held);
        EXPECT_NEAR(t().get_localPosition().x, k.dx, 1e-12) << k.name;
        EXPECT_NEAR(t().get_localPosition().y, k.dy, 1e-12) << k.name;
    }
    control->edgeScroll = false;
    t().localPositionFromValues(0, 0);
    tracker->down = false;
    pushMotion(5, 5);
    step();
    EXPECT_EQ(t().get_localPosition(), geom::Vec2(0, 0));  // switched off for the system
}

TEST_F(CameraControlTest, ZoomStaysWithinTheLimitsAndPullsTowardThePointer) {
    // The camera shows the world point (100, -50) at the pointer (100, 50): a zoom that pulls
    // moves the rig a fifth of the way there.
    const geom::Vec2 pulled(20, -10), still(0, 0);
    // The pull is the same fifth whatever the zoom factor, so the key's 1.01 moves the rig as far
    // as the wheel's 1.2. With Z and X both held the scale shrinks to 128 / 1.01, yet the rig is
    // still pulled. At the upper limit the scale can't change and the rig stays.
    struct Case {
        const char* name;
        std::vector<Key> held;
        int wheel;
        int reference;
        bool limits;
        double from, to;
        geom::Vec2 at;
    } cases[] = {
        {"wheel in", {}, 1, 0, true, 128, 128 * 1.2, pulled},
        {"wheel out stays put", {}, -1, 0, true, 128, 128 / 1.2, still},
        {"zoom key in", {Z}, 0, 0, true, 128, 128 * 1.01, pulled},
        {"zoom keys in and out: out", {Z, X}, 0, 0, true, 128, 128 / 1.01, pulled},
        {"the wheel overrides the keys", {Z, X}, 1, 0, true, 128, 128 * 1.2, pulled},
        {"at the upper limit", {}, 1, 640, true, 128, 128, still},
        {"clamped at the lower limit", {}, -1, 640, true, 35, 32, still},
        {"limits off", {}, 1, 640, false, 128, 128 * 1.2, pulled},
        {"no reference width: no limits", {}, 1, 0, true, 1000, 1200, pulled},
    };
    // Equal to the reference of 640 in the limited cases, which puts the limits at 128 and 32:
    // from 35 a wheel step out would give 35 / 1.2 = 29.17 and is clamped to 32.
    cameraComponent->screenWidth = 640;
    c().zoomInKeyCodes = codes({90});   // Z
    c().zoomOutKeyCodes = codes({88});  // X
    for (const Case& k : cases) {
        t().localPositionFromValues(0, 0);
        t().localScaleFromValues(k.from, k.from);
        c().referenceZoomDisplayArea = k.reference;
        control->limitZooming = k.limits;
        // The key cases need the pointer too, since their zoom pulls toward it.
        pushMotion(100, 50);
        // A wheel of 0 means no event at all, leaving the keys to decide the zoom.
        if (k.wheel) pushWheel(k.wheel, 100, 50);
        stepHolding(k.held);
        EXPECT_NEAR(t().get_localScale().x, k.to, 1e-9) << k.name;
        EXPECT_NEAR(t().get_localScale().y, k.to, 1e-9) << k.name;
        EXPECT_NEAR(t().get_localPosition().x, k.at.x, 1e-9) << k.name;
        EXPECT_NEAR(t().get_localPosition().y, k.at.y, 1e-9) << k.name;
        EXPECT_EQ(control->wheelAmount, 0) << k.name;
    }
}

// Neither the wheel zooming in nor the left key needs the zoom-out list, yet a null list holds
// back the whole update.
TEST_F(CameraControlTest, AMissingKeyListLeavesTheRigAlone) {
    c().zoomOutKeyCodes = runtime::Value();
    pushWheel(1);
    stepHolding({LEFT});
    EXPECT_EQ(t().get_localPosition(), geom::Vec2(0, 0));
    EXPECT_DOUBLE_EQ(t().get_localScale().x, 128);
}

}  // namespace
