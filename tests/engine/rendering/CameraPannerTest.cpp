// Camera tours, driven frame by frame through the tweener as a scene runs them.
#include <gtest/gtest.h>

#include <functional>

#include "RenderTestGame.h"
#include "ecs/Ecs.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/rendering/cameras/CameraPannerSystem.h"

using ecs::core::Engine;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::core::TweenerSystem;
using tarnwick::engine::rendering::CameraPannerComponent;
using tarnwick::engine::rendering::CameraPannerSystem;

namespace {

// Steps a real tweener and panner through 0.1 s frames and watches where the camera stands after
// each. A test gives the panner its targets, adds the camera entity to the engine, and then turns
// each question into a frame count: how many updates pass until a condition holds. Every wait
// carries on from the state the previous one left, so arrival has to be awaited before departure
// can be timed.
Value point(double x, double y) {
    auto r = runtime::newRecord();
    r->set("x", x);
    r->set("y", y);
    return Value(r);
}

class CameraPannerTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::core::registerCoreClasses();
        Component::registerComponentType(TransformComponent::staticClass());
        game.engine = engine.get();
        // The Ref made here is a temporary that ends with the statement, so the system lives on
        // only through the engine's own hold on it.
        engine->addSystem(runtime::make<TweenerSystem>().get(), 1, &game);
        engine->addSystem(runtime::make<CameraPannerSystem>().get(), 14, &game);
        camera = Entity::construct();
        camera->add(Component::create<TransformComponent>());
        camera->add(Component::create<TweenerComponent>());
        camera->add(Component::create<CameraPannerComponent>());
    }
    void TearDown() override {
        // Entities go first, while their component types are still registered; the registry is
        // static and would otherwise carry over into the next test.
        engine->removeAllEntities();
        Component::clearRegisteredComponentTypes();
    }

    TransformComponent& transform() { return *camera->get<TransformComponent>(); }
    TweenerComponent& tweener() { return *camera->get<TweenerComponent>(); }
    CameraPannerComponent& panner() { return *camera->get<CameraPannerComponent>(); }
    Vec2 at() { return transform().get_position(); }

    // Frames of 0.1 s (game time scaled by `slowdown`) until `done`, at most `limit`.
    int framesUntil(const std::function<bool()>& done, int limit = 200, double slowdown = 1) {
        // The condition is tested after each update, so one that already holds still costs a frame
        // and gives 1. Frames that lie before the call are not counted.
        for (int i = 1; i <= limit; ++i) {
            // The real-time clock advances 0.1 s whatever the slowdown, while the engine gets the
            // scaled step: at a slowdown of 0.1 that is 0.01 s.
            game.unadjustedFrameTime = 0.1;
            engine->update(0.1 * slowdown);
            if (done()) return i;
        }
        // Below every possible count, so a check for more than 0 reads as "it happened within the
        // limit".
        return -1;
    }
    std::function<bool()> standsAt(double x, double y) {
        // x and y are captured by value because the function is called after standsAt has
        // returned.
        return [this, x, y] { return at() == Vec2(x, y); };
    }
    std::function<bool()> leaves(double x, double y) {
        return [this, x, y] { return at() != Vec2(x, y); };
    }

    rendering_testing::TestGame game;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<Entity> camera;
};

TEST_F(CameraPannerTest, ATourGlidesHoldsAndLoopsOverEveryKindOfTarget) {
    auto post = Entity::construct();
    post->add(Component::create<TransformComponent>());
    post->get<TransformComponent>()->localPositionFromValues(0, 10);
    auto mark = Component::create<TransformComponent>();
    mark->localPositionFromValues(10, 10);
    panner().targets = Value(runtime::newArray({point(10, 0), Value(mark), Value(post)}));
    engine->addEntity(camera.get());

    // One second of glide (a frame to set it up, the first frame writes the start).
    const int arrive = framesUntil(standsAt(10, 0));
    // One second at 0.1 s is 10 frames; the upper bound leaves room for the set-up frame, the
    // start frame and rounding.
    EXPECT_GE(arrive, 10);
    EXPECT_LE(arrive, 13);
    // Three seconds of hold.
    const int hold = framesUntil(leaves(10, 0));
    EXPECT_GE(hold, 30);
    EXPECT_LE(hold, 32);
    EXPECT_GT(framesUntil(standsAt(10, 10)), 0);
    EXPECT_GT(framesUntil(standsAt(0, 10)), 0);
    // The entity moves after its leg: the next lap goes where it is then.
    post->get<TransformComponent>()->localPositionFromValues(-5, 10);
    EXPECT_GT(framesUntil(standsAt(10, 0)), 0);
    // Index 0 after the third target shows that the tour wrapped round instead of ending.
    EXPECT_EQ(panner().currentTargetIndex, 0);
    EXPECT_GT(framesUntil(standsAt(10, 10)), 0);
    EXPECT_GT(framesUntil(standsAt(-5, 10)), 0);
}

TEST_F(CameraPannerTest, AOneTargetTourWithoutLoopEndsAndSwitchesTheTweenerOff) {
    panner().loop = false;
    panner().targets = Value(runtime::newArray({point(4, 8)}));
    engine->addEntity(camera.get());
    EXPECT_GT(framesUntil(standsAt(4, 8)), 0);
    // The hold of about 30 frames comes before the targets are dropped; a tour that ended on
    // arrival would give a small count, and one that never ended -1.
    EXPECT_GT(framesUntil([this] { return panner().targets.isNull(); }), 28);
    EXPECT_EQ(panner().currentTargetIndex, -1);
    // A condition that is never true simply runs the full limit, here five more frames.
    framesUntil([] { return false; }, 5);
    EXPECT_FALSE(tweener().enabled());
    EXPECT_TRUE(tweener().values.isNull());
    EXPECT_EQ(at(), Vec2(4, 8));
}

TEST_F(CameraPannerTest, WithoutATourTheTweenerStaysOff) {
    struct Case {
        const char* name;
        Value targets;
        int index;
    };
    const Case cases[] = {
        {"empty targets", Value(runtime::newArray()), -1},
        {"no targets", Value(), -1},
        {"no targets at a valid index", Value(), 0},  // the list went missing mid-tour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transform().localPositionFromValues(3, 3);
        // Switched on before each case, so that finding it off afterwards shows the systems did
        // it.
        tweener().set_enabled(true);
        panner().targets = c.targets;
        panner().currentTargetIndex = c.index;
        // The first case joins the camera; the later ones change a panner that is already running.
        if (!camera->alive) engine->addEntity(camera.get());
        framesUntil([] { return false; }, 3);
        EXPECT_EQ(panner().currentTargetIndex, -1);
        EXPECT_FALSE(tweener().enabled());
        EXPECT_TRUE(tweener().values.isNull());
        EXPECT_EQ(at(), Vec2(3, 3));
    }
}

TEST_F(CameraPannerTest, TheHoldCountsRealTimeUnlessToldOtherwise) {
    for (bool realTime : {true, false}) {
        SCOPED_TRACE(realTime ? "real time" : "game time");
        panner().useUnadjustedFrameTime = realTime;
        panner().targets = Value(runtime::newArray({point(1, 0), point(2, 0)}));
        // Restarts the tour from its first target for the second pass, where the camera is already
        // in the engine.
        panner().currentTargetIndex = -1;
        transform().localPositionFromValues(0, 0);
        if (!camera->alive) engine->addEntity(camera.get());
        ASSERT_GT(framesUntil(standsAt(1, 0)), 0);
        // Game time at a tenth: the hold of 3 s takes 30 frames of real time, 300 of game time.
        const int hold = framesUntil(leaves(1, 0), 400, 0.1);
        if (realTime) {
            EXPECT_GE(hold, 30);
            EXPECT_LE(hold, 32);
        } else {
            EXPECT_GE(hold, 299);
            EXPECT_LE(hold, 304);
        }
    }
}

TEST_F(CameraPannerTest, ADisabledPannerFinishesItsGlideButStartsNoNewLeg) {
    panner().targets = Value(runtime::newArray({point(6, 0), point(0, 6)}));
    engine->addEntity(camera.get());
    // Three frames start the glide but cannot finish it, since a glide takes at least ten.
    framesUntil([] { return false; }, 3);
    panner().set_enabled(false);
    EXPECT_GT(framesUntil(standsAt(6, 0)), 0);
    // Here -1 is the success: 60 frames are 6 s, twice the hold, and the camera has not moved on.
    EXPECT_EQ(framesUntil(leaves(6, 0), 60), -1);
    panner().set_enabled(true);
    EXPECT_GT(framesUntil(standsAt(0, 6), 60), 0);
}

TEST_F(CameraPannerTest, TheTextFormListsTheTargets) {
    // Plain numbers are no places to go to, but the camera never joins the engine here, so they
    // are only printed.
    panner().targets = Value(runtime::newArray({Value(1), Value(2)}));
    EXPECT_EQ(panner().toString(), "Camera Panner, targets: [1,2]");
}

}  // namespace
