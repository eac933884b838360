// The simple mover, the shakes and the position limiter, with a fixed random seed.
#include <cmath>
#include <numbers>

#include "PhysicsFixture.h"
#include "engine/movement/CameraShakeSystem.h"
#include "engine/movement/PositionLimiterSystem.h"
#include "engine/movement/ShakeSystem.h"
#include "engine/movement/SimpleMoverSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "runtime/Random.h"

namespace physics_test::movement {
namespace {

using namespace tarnwick::engine::movement;
// Half turns and quarter turns below are written as fractions of this.
constexpr double kPi = std::numbers::pi;

// Adds the three movement systems to the base scene. Entities built by with() get no rigid body,
// so a position read after frame() comes from the movement systems alone.
class Movement : public PhysicsFixture {
protected:
    // The base set-up goes first: it registers the component classes and puts the transform and
    // physics systems into the engine before the movement systems join.
    void SetUp() override {
        PhysicsFixture::SetUp();
        // The shakes draw random offsets. A fixed seed repeats the same offsets on each run, so
        // the bounds checked below cannot pass one day and fail the next.
        runtime::setRandomSeed(1234);
        engine->addSystem(movers.get(), 12, &game);
        engine->addSystem(shakes.get(), 8, &game);
        engine->addSystem(limiter.get(), 7, &game);
    }
    // Places the transform before the entity enters the engine, so a system that looks at it on
    // arrival already finds it at `at`. The component is created by the caller, who keeps a Ref to
    // read its fields after a frame.
    Ref<Entity> with(Ref<Component> c, Vec2 at = {}) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t);
        e->add(c);
        engine->addEntity(e.get());
        return e;
    }
    Ref<SimpleMoverSystem> movers = runtime::make<SimpleMoverSystem>();
    Ref<ShakeSystem> shakes = runtime::make<ShakeSystem>();
    Ref<PositionLimiterSystem> limiter = runtime::make<PositionLimiterSystem>();
};

TEST_F(Movement, AMoverAtRestStartsOneUpdateAfterItsAcceleration) {
    auto mover = Component::create<SimpleMoverComponent>(record({{"speed", record({{"x", Value(9)}})}}));
    EXPECT_EQ(mover->speed, Vec2(0, 0)) << "only x and y set the velocity";
    // Trace of the first update: the speed is zero at its start, so nothing moves, and 2 × 0.5 s
    // then leaves a speed of 1.
    mover->acceleration = Vec2(0, 2);
    mover->ignoreRotation = true;
    auto e = with(mover);
    frame(0.5);
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(0, 0));
    EXPECT_EQ(mover->speed, Vec2(0, 1));
    frame(0.5);
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(0, 1)) << "at the velocity the first update reached";
}

TEST_F(Movement, DampingActsPerUpdateAndStopsBelowHalf) {
    auto mover = Component::create<SimpleMoverComponent>(record({{"x", Value(2)}, {"damping", Value(0.5)}}));
    auto e = with(mover);
    // Speeds at the start of the updates, with half lost in each: 2, 1, 0.5, 0.25. A start of
    // exactly 0.5 is not below half and still goes on to 0.25; the fourth update starts below it,
    // makes its move and then sets the speed to zero, so the fifth moves by 0.
    const double expectedMoves[] = {2, 1, 0.5, 0.25, 0};
    double y = 0;
    for (const double& move : expectedMoves) {
        // The loop takes its element by reference, so the address minus the start of the array is
        // the index. A copy would make this subtraction meaningless.
        SCOPED_TRACE(::testing::Message() << "update " << (&move - expectedMoves));
        tf(e).transformChangedDuringCurrentFrame = false;
        frame(1.0);
        y += move;  // along the facing (0, 1) by the length measured at the start
        EXPECT_NEAR(tf(e).get_localPosition().y, y, 1e-12);
    }
    EXPECT_EQ(mover->speed, Vec2(0, 0));
    // The damping was given as 0.5, yet it reads 0 here once the mover has stopped.
    EXPECT_EQ(mover->toString(), "sX: 0, sY: 0\naX: 0, aY: 0, damp: 0");
}

TEST_F(Movement, TheFacingCarriesTheSpeedsLengthAndTheCapIsOneUpdateLate) {
    auto mover = Component::create<SimpleMoverComponent>(record({{"x", Value(3)}, {"y", Value(4)}}));
    auto e = with(mover);
    // Rotation 0 faces (0, 1) and π/2 faces (1, 0). The speed (3, 4) gives its length 5 and not
    // its direction, so 0.1 s moves the entity 0.5 along x and nothing along y.
    tf(e).set_localRotation(kPi / 2);  // facing +x
    frame(0.1);
    EXPECT_NEAR(tf(e).get_localPosition().x, 0.5, 1e-12);
    EXPECT_NEAR(tf(e).get_localPosition().y, 0, 1e-12);

    // The cap comes after the move: 0.5 + 3 × 1 = 3.5, and then the speed is cut from 3 to 2 for
    // the next update.
    mover->maxSpeed = 2;
    mover->speed = Vec2(3, 0);
    frame(1);
    EXPECT_NEAR(tf(e).get_localPosition().x, 3.5, 1e-12) << "moves with length 3 in that update";
    EXPECT_NEAR(mover->speed.length(), 2, 1e-12);

    // A velocity zeroed by damping has no direction: the cap leaves it at zero.
    mover->speed = Vec2(3, 0);
    // Damping 1 takes the whole speed in one update while the cap of 2 is still set. Scaling a
    // zero vector to a length would divide by zero, and a NaN would fail the equality below.
    mover->damping = 1;
    frame(1);
    EXPECT_EQ(mover->speed, Vec2(0, 0));
}

TEST_F(Movement, TurningWrapsTheLocalRotation) {
    // Half a turn per second for 1.5 s is 3π/2, which lies above π and is stored one full turn
    // lower, as −π/2.
    auto mover = Component::create<SimpleMoverComponent>(record({{"angularVelocity", Value(kPi)}}));
    auto e = with(mover);
    frame(1.5);
    EXPECT_NEAR(tf(e).get_localRotation(), -kPi / 2, 1e-12);
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(0, 0)) << "no speed: it only turns";

    SimpleMoverSystem& s = *movers;
    EXPECT_NEAR(s.wrapAngle(3 * kPi / 2), -kPi / 2, 1e-12);
    // Exact equality holds because one full turn is taken off once, with the same double as
    // written here. 4.0 is above π, so it wraps; −4.0 is the mirror case.
    EXPECT_EQ(s.wrapAngle(4.0), 4.0 - 6.283185307179586);
    EXPECT_EQ(s.wrapAngle(-4.0), 6.283185307179586 - 4.0);
    // Both ends of the range stay as they are: π is not turned into −π, nor −π into π.
    EXPECT_EQ(s.wrapAngle(kPi), kPi);
    EXPECT_EQ(s.wrapAngle(-kPi), -kPi);
    // Several turns need several steps or a division, so rounding is allowed for: 7π less three
    // turns is π.
    EXPECT_NEAR(s.wrapAngle(7 * kPi), kPi, 1e-12);
    // Infinity and NaN have no place in the range and come back as they are; the call must still
    // return.
    EXPECT_TRUE(std::isinf(s.wrapAngle(INFINITY)));
    EXPECT_TRUE(std::isnan(s.wrapAngle(NAN)));
    // Neighbouring doubles near 1e300 are much further apart than 2π, so taking off one turn at a
    // time would leave the value unchanged and never end.
    const double huge = s.wrapAngle(1e300);
    EXPECT_TRUE(huge >= -kPi && huge <= kPi);
}

TEST_F(Movement, AShakeFadesAndPutsItsEntityBack) {
    auto shake = Component::create<ShakeComponent>(record({{"duration", Value(1.0)}, {"magnitude", Value(1.0)}}));
    auto e = with(shake, {5, 5});
    // Seven updates of 0.125 s reach 0.875 of the 1 s duration, so the shake is still running
    // throughout. 0.125 is exact in binary, which lets the eighth update land on 1.0 without
    // rounding.
    for (int i = 1; i <= 7; ++i) {
        frame(0.125);
        const Vec2 p = tf(e).get_localPosition();
        // The offset is measured from the captured place (5, 5), not from the last jolt, so it
        // stays within the magnitude of 1 however many updates run.
        EXPECT_LE(std::abs(p.x - 5), 1.0) << "update " << i;
        EXPECT_LE(std::abs(p.y - 5), 1.0);
        ASSERT_TRUE(shake->originalPosition);
    }
    frame(0.125);
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(5, 5));
    // The capture is dropped once the entity is back. It tells a running shake from a finished
    // one, and a finished one leaves the position alone.
    EXPECT_FALSE(shake->originalPosition);
    frame(0.125);
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(5, 5));

    // Seeded: the same seed gives the same jolts.
    auto replay = [&] {
        // Resetting the seed and the elapsed time starts the finished shake again from the same
        // random state.
        runtime::setRandomSeed(99);
        shake->elapsed = 0;
        frame(0.125);
        return tf(e).get_localPosition();
    };
    const Vec2 first = replay();
    // Takes the elapsed time from 0.125 to 1.125, past the duration, so the entity is back at (5,
    // 5) before the second replay captures its place.
    frame(1);
    EXPECT_EQ(replay(), first);
}

TEST_F(Movement, OffsetsShrinkWithTheScaleAndVanishOnAZeroAxis) {
    auto shake = Component::create<ShakeComponent>(record({{"magnitude", Value(2.0)}, {"duration", Value(100.0)}}));
    auto e = with(shake);
    // The offset is divided by the scale: on x at most 2 / 2 = 1, on y at most 2 / 0.5 = 4. A
    // multiplication would hold y to 2 × 0.5 = 1, which the check for more than 1 rules out.
    tf(e).localScaleFromValues(2, 0.5);
    double maxX = 0, maxY = 0;
    // 200 updates of 0.01 s use 2 of the 100 seconds, so the fade has hardly begun and the largest
    // jolts come close to the full magnitude.
    for (int i = 0; i < 200; ++i) {
        frame(0.01);
        maxX = std::max(maxX, std::abs(tf(e).get_localPosition().x));
        maxY = std::max(maxY, std::abs(tf(e).get_localPosition().y));
    }
    EXPECT_LE(maxX, 1.0);
    EXPECT_GT(maxY, 1.0);
    EXPECT_LE(maxY, 4.0);
    // Dividing by this scale would give infinity or NaN, and the position would be lost for good.
    tf(e).localScaleFromValues(0, 1);
    frame(0.01);
    EXPECT_TRUE(std::isfinite(tf(e).get_localPosition().x));
    EXPECT_EQ(tf(e).get_localPosition().x, 0) << "no offset on an axis of scale 0";

    // A shake of no duration is over before it starts: it captures nothing and writes nothing.
    auto still = Component::create<ShakeComponent>(record({{"duration", Value(0.0)}}));
    auto s = with(still, {1, 1});
    frame(0.1);
    EXPECT_FALSE(still->originalPosition);
    EXPECT_EQ(tf(s).get_localPosition(), Vec2(1, 1));
}

TEST_F(Movement, TheRealTimeClockRunsThroughSlowMotion) {
    auto shake = Component::create<ShakeComponent>(
        record({{"duration", Value(0.5)}, {"useUnadjustedFrameTime", Value(true)}}));
    auto e = with(shake, {1, 1});
    // The shake reads this clock from the services in place of the engine's frame time. Two
    // updates of 0.25 s make up the 0.5 s duration although the engine is told that no time
    // passes.
    game.unadjustedFrameTime = 0.25;
    frame(0);  // paused game time
    frame(0);
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(1, 1));
    EXPECT_GE(shake->elapsed, 0.5);
}

TEST_F(Movement, ACameraShakeRestartsAndKeepsTheFirstCapture) {
    auto cameras = runtime::make<CameraShakeSystem>();
    engine->addSystem(cameras.get(), 8, &game);
    auto camera = Component::create<tarnwick::engine::rendering::CameraComponent>();
    auto cameraEntity = with(camera, {3, 4});
    // Set by hand, since no CameraSystem is in this engine. The shake is expected on this entity.
    camera->entity = cameraEntity.get();
    // A request is an entity of its own that names the camera. Adding it to the engine is enough:
    // the camera's shake is there before the next frame.
    auto ask = [&](double duration, double magnitude) {
        auto shaker = Component::create<CameraShakerComponent>(
            record({{"duration", Value(duration)}, {"magnitude", Value(magnitude)}}));
        shaker->camera = camera;
        return with(shaker);
    };
    auto first = ask(1.0, 1.0);
    auto* shake = cameraEntity->get<ShakeComponent>();
    ASSERT_TRUE(shake);
    EXPECT_FALSE(first->get<ShakeComponent>()) << "the asker does not shake itself";
    // Lets the first shake capture (3, 4) and move the camera off it. Without this frame the
    // second request would have no capture to keep.
    frame(0.25);
    ASSERT_TRUE(shake->originalPosition);
    ask(2.0, 0.5);
    EXPECT_EQ(cameraEntity->get<ShakeComponent>(), shake) << "restarted, not replaced";
    EXPECT_EQ(shake->elapsed, 0);
    EXPECT_EQ(shake->duration, 2.0);
    // Capturing again in the middle of a shake would take a jolted place for the resting one, and
    // the camera would drift with each new request.
    EXPECT_EQ(*shake->originalPosition, Vec2(3, 4));
    // 2.5 s is past the new duration of 2 s, so the shake ends and puts the camera back.
    for (int i = 0; i < 10; ++i) frame(0.25);
    EXPECT_EQ(tf(cameraEntity).get_localPosition(), Vec2(3, 4));

    // No camera anywhere: the request is dropped.
    auto lost = Component::create<CameraShakerComponent>();
    EXPECT_NO_THROW(with(lost));
}

TEST_F(Movement, TheLimiterClampsTheGlobalPositionEveryUpdate) {
    auto lim = Component::create<PositionLimiterComponent>();
    // Both values lie outside the default box of ±10000, one above and one below.
    auto e = with(lim, {12000, -20000});
    frame();
    EXPECT_EQ(tf(e).get_localPosition(), Vec2(10000, -10000));
    // Cleared by hand so that the next check sees a mark made by the frame(0) update, not one left
    // from the clamp before.
    tf(e).transformChangedDuringCurrentFrame = false;
    frame(0);
    EXPECT_TRUE(tf(e).transformChangedDuringCurrentFrame) << "written and marked even inside the box";
    // With x at 10000, the maximum gives 3 and the minimum then lifts it to 5. In the other order
    // the result would be 3.
    lim->minX = 5;
    lim->maxX = 3;
    frame();
    EXPECT_EQ(tf(e).get_localPosition().x, 5) << "a minimum above the maximum wins";
    EXPECT_EQ(lim->toString(), "Position Limiter 5,-10000 to 3,10000");

    auto parent = with(Component::create<PositionLimiterComponent>(), {100, 0});
    auto childLim = Component::create<PositionLimiterComponent>();
    childLim->maxX = 50;
    auto child = with(childLim, {20, 0});
    // The child keeps its local 20, so its global x becomes 120. The limiter cuts that to 50, and
    // the local value is what remains after the parent's 100.
    parent->addChild(child.get());
    frame();
    EXPECT_NEAR(tf(child).get_localPosition().x, -50, 1e-9) << "50 − the parent's 100";
}

}  // namespace
}  // namespace physics_test::movement
