// Pointer input from synthetic SDL events through the real event pump, into the pointer
// records, the end-of-frame reset and the trackers.
#include "ControlFixture.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "platform/Multitouch.h"

using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::CameraSystem;

namespace {

void pushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class PointerTest : public platform::testing::ApplicationTest {
protected:
    // `listening`: with the two updates after which the pointer system hears the stage.
    void start(bool touch, bool listening = true) {
        platform::multitouch::setSupportsTouchEvents(touch);
        tarnwick::engine::core::registerCoreClasses();
        registerControlClasses();
        Component::registerComponentType(TransformComponent::staticClass());
        game.stage = &stage();
        game.engine = engine.get();
        engine->addSystem(pointers.get(), 2, &game);
        engine->addSystem(runtime::make<PointerTrackerSystem>().get(), 8, &game);
        engine->addSystem(runtime::make<PointerStateResetSystem>().get(), 19, &game);
        for (auto* s = engine->systems().head; s; s = s->next) s->init();
        if (!listening) return;
        engine->update(0.016);  // the listeners attach in the second update
        engine->update(0.016);
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        Component::clearRegisteredComponentTypes();
        platform::multitouch::setSupportsTouchEvents(false);
        ApplicationTest::TearDown();
    }
    // Events delivered between two updates, then one engine update with `check` inside it.
    void frame() { app->pumpEvents(); }

    // A tracker entity in the engine.
    runtime::Ref<Entity> addTracker(const runtime::Ref<PointerTrackerComponent>& c) {
        auto e = Entity::construct();
        e->add(Component::create<TransformComponent>());
        e->add(c);
        engine->addEntity(e.get());
        return e;
    }

    test_support::TestServices game;
    runtime::Ref<Engine> engine = runtime::make<Engine>();
    runtime::Ref<PointerSystem> pointers = runtime::make<PointerSystem>();
};

TEST_F(PointerTest, PressAndReleaseBetweenUpdatesIsSeenForOneUpdate) {
    start(false);
    auto tracker = Entity::construct();
    tracker->add(Component::create<TransformComponent>());
    tracker->add(Component::create<PointerTrackerComponent>());
    engine->addEntity(tracker.get());
    auto& t = *tracker->get<PointerTrackerComponent>();

    pushMotion(10, 20);
    platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    platform::testing::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
    frame();
    const Pointer& p = *pointers->pointers[0];
    EXPECT_TRUE(p.pressed && p.up && p.clicked && !p.down);
    engine->update(0.016);
    EXPECT_TRUE(t.clicked && t.pressed && t.up && !t.down);  // the tracker copied them
    EXPECT_FALSE(p.clicked || p.pressed || p.up || p.positionChanged);  // reset at the end
    engine->update(0.016);
    EXPECT_FALSE(t.clicked);
    EXPECT_EQ(t.screenPosition, geom::Vec2(10, 20));  // no camera: world positions untouched
    EXPECT_EQ(t.worldPosition, geom::Vec2(0, 0));
}

TEST_F(PointerTest, RecordsOutliveTheSystemForTheirHolders) {
    start(false);
    std::shared_ptr<Pointer> held = pointers->pointers[0];
    engine->removeSystem(pointers.get());
    EXPECT_TRUE(pointers->pointers.empty());
    held->currentPosition = {1, 2};  // still valid memory
    EXPECT_EQ(held->currentPosition, geom::Vec2(1, 2));
}

TEST_F(PointerTest, EachTouchPointKeepsItsRecordAndExtraFingersAreIgnored) {
    start(true);
    ASSERT_EQ(pointers->pointers.size(), 2u);
    const int w = app->window().drawableWidth();
    pushFinger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 2, 0.75f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.25f);   // a third finger
    pushFinger(SDL_FINGERMOTION, 3, 0.1f, 0.1f);
    frame();
    engine->update(0.016);
    const Pointer& p0 = *pointers->pointers[0];
    const Pointer& p1 = *pointers->pointers[1];
    EXPECT_DOUBLE_EQ(p0.currentPosition.x, 0.25 * w);
    EXPECT_DOUBLE_EQ(p1.currentPosition.x, 0.75 * w);  // not overwritten by the third finger
    EXPECT_DOUBLE_EQ(p0.distanceToPointer, 0.5 * w);
    EXPECT_TRUE(p1.down);
}

TEST_F(PointerTest, SecondTouchTrackerOnAMouseTracksNothing) {
    start(false);
    auto tracker = Entity::construct();
    tracker->add(Component::create<TransformComponent>());
    auto c = Component::create<PointerTrackerComponent>();
    c->trackPrimary = false;
    tracker->add(c);
    engine->addEntity(tracker.get());
    EXPECT_FALSE(c->hasPointer);
    EXPECT_EQ(c->toString(), "Pointer clicked: false, pressed: false, down: false, enabled: true,\n"
                             "screen position: null,\nworld position: null");
}

TEST_F(PointerTest, AScreenProjectedTrackerMovesWithThePointerInScreenPixels) {
    start(false);
    auto camera = Component::create<CameraComponent>();
    camera->screenProjection = true;
    auto c = Component::create<PointerTrackerComponent>();
    c->camera = camera.get();
    auto tracker = addTracker(c);
    pushMotion(10, 20);
    frame();
    engine->update(0.016);
    pushMotion(30, 25);
    frame();
    engine->update(0.016);
    EXPECT_EQ(tracker->get<TransformComponent>()->get_localPosition(), geom::Vec2(30, 25));
    engine->removeEntity(tracker.get());
    EXPECT_EQ(c->camera, nullptr);  // a tracker out of the system forgets its camera
}

// A scene starts while the mouse moves and then rests: the move before the listeners came is
// not heard, yet the pointer starts where the mouse is, and a click without a further move
// lands there.
TEST_F(PointerTest, APointerThatStartsListeningStartsWhereTheMouseRests) {
    start(false, false);
    auto camera = Component::create<CameraComponent>();
    camera->screenProjection = true;
    auto c = Component::create<PointerTrackerComponent>();
    c->camera = camera.get();
    auto tracker = addTracker(c);
    pushMotion(30, 25);
    frame();
    engine->update(0.016);  // deaf still
    EXPECT_EQ(pointers->pointers[0]->currentPosition, geom::Vec2(0, 0));
    engine->update(0.016);  // listening from now on
    EXPECT_EQ(pointers->pointers[0]->currentPosition, geom::Vec2(30, 25));
    EXPECT_EQ(tracker->get<TransformComponent>()->get_localPosition(), geom::Vec2(30, 25));
    platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 25);
    platform::testing::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 25);
    frame();
    engine->update(0.016);
    EXPECT_TRUE(c->clicked);
    EXPECT_EQ(tracker->get<TransformComponent>()->get_localPosition(), geom::Vec2(30, 25));
}

TEST_F(PointerTest, APinchFromTwoTouchesAtOnePointDoesNotScale) {
    start(true);
    auto tracker = addTracker(Component::create<PointerTrackerComponent>());
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
    frame();
    engine->update(0.016);
    pushFinger(SDL_FINGERMOTION, 1, 0.25f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 2, 0.75f, 0.5f);  // apart from a distance of 0
    frame();
    engine->update(0.016);
    EXPECT_GT(pointers->pointers[0]->distanceToPointer, 0);
    EXPECT_EQ(tracker->get<TransformComponent>()->get_localScale(), geom::Vec2(1, 1));
}

TEST_F(PointerTest, WithoutACurrentCameraWorldPositionsStayAsTheyWere) {
    start(false);
    auto cameras = runtime::make<CameraSystem>();
    cameras->current = Component::create<CameraComponent>();
    pointers->cameraSystem = cameras.get();  // a current camera without a GL scene
    pushMotion(10, 20);
    frame();
    engine->update(0.016);
    const Pointer& p = *pointers->pointers[0];
    const geom::Vec2 seen = p.worldPosition;
    EXPECT_EQ(seen, geom::Vec2(10, -20));  // screen y down, world y up
    cameras->current = nullptr;
    pushMotion(30, 40);
    frame();
    engine->update(0.016);
    EXPECT_EQ(p.currentPosition, geom::Vec2(30, 40));
    EXPECT_EQ(p.worldPosition, seen);
}

}  // namespace
