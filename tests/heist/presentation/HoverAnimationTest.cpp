// The hover animation over frames of synthetic mouse motion through the real event pump: the
// pointer system, the tracker, the physics contacts between the selector and a button, the
// selection system's enter and leave callbacks, then the tween.
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "PresentationFixture.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/core/TransformSystem.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "heist/presentation/ClickableHoverAnimationSystem.h"

namespace presentation_test {
namespace {

using namespace tarnwick::engine::control;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::RigidBodyComponent;
using vesker::systems::ClickableHoverAnimationSystem;

// The camera shows the world at 10 pixels per unit, (0, 0) at the centre of the 64 x 48
// window: pixel (32 + 10x, 24 - 10y) is world point (x, y).
int px(double x) { return static_cast<int>(32 + 10 * x); }
// Window rows grow downward, hence the minus: y = 1 is row 14 and y = -1 is row 34.
int py(double y) { return static_cast<int>(24 - 10 * y); }

// Selector and buttons share group 1, which collides with and senses itself, so any two discs can
// report a contact. With radii 0.05 and 0.5 the pointer is on a button while the centres are less
// than 0.55 apart.
Value disc(double radius) {
    return Value(record({{"radius", Value(radius)},
                         {"collisionGroup", Value(1)},
                         {"collidesWith", test_support::ints({1})},
                         {"senses", test_support::ints({1})}}));
}

Value numbers(std::initializer_list<double> xs) {
    auto a = runtime::newArray();
    for (double x : xs) a->push(Value(x));
    return Value(a);
}

// Reads the values in the order the tween holds them, so a change of direction shows as a reversed
// list.
std::vector<double> valuesOf(const TweenerComponent& t) {
    std::vector<double> out;
    for (int i = 0; i < t.numberOfValues; ++i) out.push_back(runtime::toNumber(t.valueAt(i)));
    return out;
}

class HoverAnimationTest : public platform::testing::ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        // Registered again for each test, because TearDown clears the component types.
        registerPresentationTestClasses();
        game.w = 64;
        game.h = 48;
        game.layers = test_support::physicsLayers({{0, "world"}});
        game.engine = engine.get();
        game.stage = &stage();
        // The numbers set the order within a frame: tweens first, then pointer, tracker, physics
        // and selection. A hover callback thus comes after that frame's tween step, and the turned
        // tween first moves in the next frame.
        engine->addSystem(runtime::make<tarnwick::engine::core::TweenerSystem>().get(), 1, &game);
        engine->addSystem(runtime::make<PointerSystem>().get(), 2, &game);
        engine->addSystem(hovering.get(), hovering->getSystemPriority(), &game);
        engine->addSystem(runtime::make<PointerTrackerSystem>().get(), 8, &game);
        engine->addSystem(runtime::make<tarnwick::engine::physics::PhysicsSystem>(1.0).get(), 9, &game);
        engine->addSystem(runtime::make<ClickAndSelectSystem>().get(), 11, &game);
        engine->addSystem(runtime::make<tarnwick::engine::rendering::CameraSystem>().get(), 14, &game);
        engine->addSystem(runtime::make<tarnwick::engine::core::TransformSystem>().get(), 19, &game);
        engine->addSystem(runtime::make<PointerStateResetSystem>().get(), 19, &game);

        auto rig = Entity::construct();
        rig->add(Component::create<TransformComponent>());
        auto camera = Entity::construct();
        auto view = Component::create<TransformComponent>();
        // This scale gives the 10 pixels per unit that px() and py() assume; the three have to
        // change together.
        view->localScaleFromValues(10, 10);
        camera->add(view);
        camera->add(Component::create<tarnwick::engine::rendering::CameraComponent>());
        rig->addChild(camera.get());
        engine->addEntity(rig.get());
        for (auto* s = engine->systems().head; s; s = s->next) s->init();
        frames(2, 0.016);  // the pointer listeners attach in the second update

        auto selector = Entity::construct();
        selector->add(Component::create<TransformComponent>());
        selector->add(Component::create<RigidBodyComponent>());
        selector->add(Component::create<ColliderComponent>(disc(0.05)));
        auto tracker = Component::create<PointerTrackerComponent>();
        // moveTo() allows a single frame from the mouse event to the callback, so the selector has
        // to reach the pointer within that frame instead of trailing behind it.
        tracker->directFollow = true;
        selector->add(tracker);
        engine->addEntity(selector.get());
    }
    void TearDown() override {
        // Entities go before the systems that hold nodes for them. The pools and registered types
        // are static and would otherwise carry over into the next test.
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
        Component::clearRegisteredComponentTypes();
        ApplicationTest::TearDown();
    }

    // A button at `at` whose tween grows its scale through the values.
    Ref<Entity> button(Vec2 at, Value values, bool animateOnHover = true) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t);
        e->add(Component::create<RigidBodyComponent>());
        e->add(Component::create<ColliderComponent>(disc(0.5)));
        auto c = Component::create<ClickableComponent>();
        c->animateOnHover = animateOnHover;
        // The two strings are placeholders: a test sees from them whether the hover system has put
        // its own function in their place.
        c->enterCallback = Value("enter");
        c->leaveCallback = Value("leave");
        e->add(c);
        e->add(Component::create<TweenerComponent>(Value(record({{"component", Value("TransformComponent")},
                                                                 {"field", Value("simpleLocalScale")},
                                                                 {"duration", Value(0.5)},
                                                                 {"values", values}}))));
        // The tween and the callbacks are complete at this point, because the hover system wires
        // the button as it enters the engine; the first test checks the result without running a
        // frame.
        engine->addEntity(e.get());
        return e;
    }
    // The events, then n frames of dt seconds of real time at the game's time factor.
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) {
            app->pumpEvents();
            // The real frame time is passed apart from the scaled one. With a time factor of 0
            // update() gets 0, while a tween on unadjusted time still advances by dt.
            game.unadjustedFrameTime = dt;
            engine->update(dt * game.timeAdjustment);
        }
    }
    void moveTo(Vec2 at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = px(at.x);
        e.motion.y = py(at.y);
        // SDL_PushEvent returns 1 when the event was queued. A failed assertion ends only this
        // helper, not the calling test.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        frames(1, 0.01);
    }
    static double scale(const Ref<Entity>& e) { return e->get<TransformComponent>()->get_localScale().x; }
    static TweenerComponent& tween(const Ref<Entity>& e) { return *e->get<TweenerComponent>(); }

    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<ClickableHoverAnimationSystem> hovering = runtime::make<ClickableHoverAnimationSystem>();
};

TEST_F(HoverAnimationTest, OnlyAHoverAnimationOfTwoValuesIsWired) {
    auto wired = button({0, 0}, numbers({1.5, 1}));
    auto three = button({0, 0}, numbers({1, 1.5, 1}));
    auto plain = button({0, 0}, numbers({1.5, 1}), false);
    // Entry and exit are wired to the same function. It is not told which of the two happened, so
    // each call simply turns the tween round.
    const Value bound = runtime::getProperty(Value(hovering), "hover");
    EXPECT_TRUE(runtime::sameFunction(wired->get<ClickableComponent>()->enterCallback, bound));
    EXPECT_TRUE(runtime::sameFunction(wired->get<ClickableComponent>()->leaveCallback, bound));
    // The wired tween is switched off until the pointer arrives, or it would play by itself as
    // soon as the button appears. The two buttons left alone keep their running tween.
    EXPECT_FALSE(tween(wired).enabled());
    EXPECT_TRUE(tween(wired).useUnadjustedFrameTime);
    for (const auto& e : {three, plain}) {
        SCOPED_TRACE(e == three ? "three" : "plain");
        EXPECT_EQ(e->get<ClickableComponent>()->enterCallback, Value("enter"));
        EXPECT_EQ(e->get<ClickableComponent>()->leaveCallback, Value("leave"));
        EXPECT_TRUE(tween(e).enabled());
    }
}

// Values [1.5, 1]: the pointer's entry plays from 1 to 1.5, its exit back, each time with two
// values in the list.
TEST_F(HoverAnimationTest, EnteringAndLeavingAlternateTheDirection) {
    auto b = button({0, 0}, numbers({1.5, 1}));
    // The pointer starts clear of the button, so the first move onto it is a real entry.
    moveTo({3, 3});
    // The second turn shows that a finished tween is reversed in place: the list still has two
    // values and does not grow with each hover.
    for (int turn = 0; turn < 2; ++turn) {
        moveTo({0, 0});
        EXPECT_EQ(valuesOf(tween(b)), (std::vector<double>{1, 1.5}));
        // 60 frames of 0.01 make 0.6 seconds, past the tween's 0.5, so the end value is reached
        // exactly.
        frames(60, 0.01);
        EXPECT_DOUBLE_EQ(scale(b), 1.5);
        moveTo({3, 3});
        EXPECT_EQ(valuesOf(tween(b)), (std::vector<double>{1.5, 1}));
        frames(60, 0.01);
        EXPECT_DOUBLE_EQ(scale(b), 1.0);
    }
}

// Leaving half-way turns back from the value reached and ends exactly at the start value; the
// next entry drops the turning point. The game is frozen meanwhile: the hover runs on real time.
TEST_F(HoverAnimationTest, LeavingHalfWayTurnsBackToTheStartValueAtFullSpeedWhilePaused) {
    auto b = button({0, 0}, numbers({1.5, 1}));
    game.timeAdjustment = 0;
    moveTo({0, 0});
    // 25 frames are 0.25 of the 0.5 seconds, which puts the scale near 1.25. The bounds of 1.1 and
    // 1.4 below allow for the extra frame of each move and for easing.
    frames(25, 0.01);
    moveTo({3, 3});
    const double reached = scale(b);  // the value written in the frame the pointer left
    EXPECT_GT(reached, 1.1);
    EXPECT_LT(reached, 1.4);
    ASSERT_EQ(tween(b).numberOfValues, 3);
    // The value reached goes between the two ends as a turning point, so the way back starts where
    // the button stands and does not jump to 1.5 first.
    EXPECT_EQ(valuesOf(tween(b)), (std::vector<double>{1.5, reached, 1}));
    frames(60, 0.01);
    EXPECT_DOUBLE_EQ(scale(b), 1.0) << "exactly the start value";
    moveTo({0, 0});
    EXPECT_EQ(valuesOf(tween(b)), (std::vector<double>{1, 1.5}));
}

TEST_F(HoverAnimationTest, HoverIsCalledByNameAsAFunctionValue) {
    auto b = button({5, 5}, numbers({1.5, 1}));
    const Value hover = runtime::getProperty(Value(hovering), "hover");
    const Value args[] = {Value(b)};
    // The pointer never comes near this button; the entity as the only argument is enough to turn
    // the tween and start it, before any frame has run.
    runtime::callFunction(Value(), hover, args);
    EXPECT_EQ(valuesOf(tween(b)), (std::vector<double>{1, 1.5}));
    EXPECT_TRUE(tween(b).isTweening());
    const Value none[] = {Value()};
    runtime::callFunction(Value(), hover, none);  // no entity: nothing happens
}

}  // namespace
}  // namespace presentation_test
