// The shared steering functions and each behaviour's output for known inputs.
#include <cmath>
#include <limits>

#include "engine/steering/AlignBehavior.h"
#include "engine/steering/ArriveBehavior.h"
#include "engine/steering/FaceBehavior.h"
#include "engine/steering/HumanFilter.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/WanderBehavior.h"
#include "runtime/GeomValues.h"
#include "runtime/Random.h"
#include "SteeringTestUtil.h"

namespace steering_test {
namespace {

// Pins the steering arithmetic with hand-computed numbers, mostly as tables of cases fed through
// inputs from `body()`, whose results imply a mass of 1 and a speed limit of 10. The shared
// functions seek, flee, arrive and align are checked first against literal forces and torques.
// Later tests lean on them: path following and wandering are compared with the behaviour's own
// seek or arrive, so a change in that arithmetic shows up in the early tests rather than there.
// Throughout, an empty result (no output) is kept distinct from an output whose force or torque is
// zero.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SteeringFunctions, SeekAndFleeGoFullSpeedAndStopOnlyExactlyOnTheTarget) {
    SteeringBehavior b;
    const SteeringInput moving = body({1, 1}, {3, 0});
    // Standing exactly on the target leaves no direction to steer in, so the result is empty even
    // though the body is moving at 3.
    EXPECT_FALSE(b.seek(moving, {1, 1}));
    EXPECT_FALSE(b.flee(moving, {1, 1}));
    // A millionth away the desired velocity still has the full maxSpeed.
    expectForce(b.seek(body(), {0.000001, 0}), {10, 0});
    expectForce(b.flee(body(), {0.000001, 0}), {-10, 0});
    // (desired − velocity) × mass.
    SteeringInput heavy = body({0, 0}, {2, 1});
    heavy.mass = 3;
    // Desired velocity is (0, 10); less (2, 1) that is (-2, 9), times mass 3 gives (-6, 27).
    // Fleeing starts from (0, -10) and ends at (-6, -33).
    expectForce(b.seek(heavy, {0, 5}), {-6, 27});
    expectForce(b.flee(heavy, {0, 5}), {-6, -33});
}

TEST(SteeringFunctions, ArriveIsASpringThatLetsGoAtTheTarget) {
    SteeringBehavior b;
    struct Case {
        double distance;
        Vec2 velocity;
        bool output;
    } cases[] = {
        {0.0249, {0.0, 0.3}, false},
        {0.025, {0.0, 0.3}, true},  // the test is strict
        {0.05, {0.0, 0.22}, false},  // speed² 0.0484
        {0.05, {0.0, 0.3}, true},    // speed² 0.09
        {0.099, {}, false},
        {0.1, {}, true},
    };
    // The table brackets three zones: below 0.025 there is no output even when moving; from 0.025
    // up to 0.1 there is one only if the body is fast enough, with the limit on squared speed
    // between 0.0484 and 0.09; from 0.1 on there is one even at rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(b.arrive(body({0, 0}, c.velocity), {c.distance, 0}).has_value(), c.output);
    }
    SteeringInput in = body({0, 0});
    in.mass = 2;
    expectForce(b.arrive(in, {1, 0}), {8, 0});  // 4 × mass toward the target
    // The spring pulls with 4 × distance 2 = 8, and damping takes off 6.95 × velocity 1.
    expectForce(b.arrive(body({0, 0}, {1, 0}), {2, 0}), {8 - 6.95, 0});
}

TEST(SteeringFunctions, AlignPredictsFourFramesAheadAndWrapsTheDifference) {
    SteeringBehavior b;
    struct Case {
        double rotation, angularVelocity, target, tolerance, torque;
        bool output;
    } cases[] = {
        {0, 0, -kPi, 0, 100 * kPi, true},   // −π wraps to π
        {0, 0, kPi, 0, 100 * kPi, true},    // π stays π
        {0, 0, 0, 0, 0, true},              // tolerance 0: always an output
        {0, 1.0, 0, 0, -6.4, true},         // predicts 0.064 ahead
        {0, 0, 0.09, 0.1, 0, false},
        {0, 0, 0.11, 0.1, 11, true},
        {3, 0, -3, 0, 100 * (2 * kPi - 6), true},
    };
    // Torque is 100 times the wrapped difference between the target and the predicted rotation,
    // which is rotation + 0.064 × angularVelocity. Going from 3 to -3 is -6 raw, which wraps to 2π
    // − 6, about 0.283, so the body turns the short way with a torque near 28.3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SteeringInput in = body();
        in.rotation = c.rotation;
        in.angularVelocity = c.angularVelocity;
        MaybeOutput out = b.align(in, c.target, c.tolerance);
        ASSERT_EQ(out.has_value(), c.output);
        if (c.output) expectTorque(out, c.torque);
    }
    // Without inertia the torque is 0, where the same difference of 1 would otherwise give 100.
    SteeringInput noInertia = body();
    noInertia.inertia = 0;
    expectTorque(b.align(noInertia, 1, 0), 0);
}

TEST(SteeringFunctions, NonFiniteTargetsGiveNoOutput) {
    SteeringBehavior b;
    // Infinity and NaN are both covered, in one component or in both, because a non-finite target
    // must not leak into a force.
    for (Vec2 target : {Vec2(kInf, 0), Vec2(kNaN, 1), Vec2(-kInf, kInf)}) {
        SCOPED_TRACE(target.toString());
        EXPECT_FALSE(b.seek(body(), target));
        EXPECT_FALSE(b.flee(body(), target));
        EXPECT_FALSE(b.arrive(body(), target));
    }
    EXPECT_FALSE(b.align(body(), kInf, 0));
    EXPECT_FALSE(b.align(body(), kNaN, 0));
}

TEST(SteeringBehaviors, ParametersSetFieldsByNameButNotTheOwnedVectors) {
    registerSteeringClasses();
    // An unknown name is ignored without disturbing the rest, and `target` keeps its default (0,
    // 0) although the record supplies (4, 4). Point targets have to be assigned on the behaviour
    // itself.
    auto seek = makeBehavior<SeekBehavior>(record({{"weight", 2.5}, {"nonsense", 3}, {"target", runtime::toValue(Vec2(4, 4))}}));
    EXPECT_EQ(seek->weight, 2.5);
    EXPECT_EQ(seek->priority, 1.0);
    EXPECT_TRUE(seek->enabled);
    EXPECT_EQ(seek->target, Vec2());
    auto face = makeBehavior<FaceBehavior>(record({{"targetRadius", 0.2}, {"target", runtime::toValue(Vec2(1, 1))}}));
    EXPECT_EQ(face->targetRadius, 0.2);
    EXPECT_EQ(face->target, Vec2());
    auto path = makeBehavior<PathFollowingBehavior>(record({{"targetRadius", 0.5}, {"slowDownRadius", 2}}));
    EXPECT_EQ(path->targetRadius, 0.5);
    EXPECT_EQ(path->slowDownRadius, 2);
    auto align = makeBehavior<AlignBehavior>(record({{"targetRotation", 1.5}}));
    EXPECT_EQ(align->targetRotation, 1.5);
    EXPECT_EQ(align->targetRadius, 0.1);
    EXPECT_EQ(seek->toString(), "tarnwick.engine.steering.SeekBehavior: true");
    SteeringBehavior base;
    EXPECT_FALSE(base.calculate(body()));
    SteeringFilter filter;
    SteeringOutput out = SteeringOutput::force({1, 2});
    // Compares addresses: the base filter hands back the very object it was given, not an equal
    // copy.
    EXPECT_EQ(&filter.filter(body(), out), &out);
}

TEST(SteeringBehaviors, SeekAndArriveAtPointTargets) {
    SeekBehavior seek;
    ArriveBehavior arrive;
    EXPECT_FALSE(seek.calculate(body()));  // the unset target is the origin
    expectForce(seek.calculate(body({3, 4})), {-6, -8});
    seek.target = arrive.target = Vec2(2, 0);
    expectForce(seek.calculate(body()), {10, 0});
    expectForce(arrive.calculate(body()), {8, 0});
    // At 0.05 from the target a resting body is left alone. The next check moves it at 0.3, which
    // is enough to bring the output back as a braking force of 0.2 − 2.085 = -1.885.
    EXPECT_FALSE(arrive.calculate(body({1.95, 0})));
    expectForce(arrive.calculate(body({1.95, 0}, {0.3, 0})), {4 * 0.05 - 6.95 * 0.3, 0});
}

TEST(SteeringBehaviors, PathFollowingPredictsAheadAndBrakesWithinItsRadii) {
    PathFollowingBehavior p;
    EXPECT_FALSE(p.calculate(body({5, 5}, {1, 0})));  // empty segment
    p.from = Vec2(-5, 0);
    p.to = Vec2(0, 0);
    struct Case {
        Vec2 position, velocity;
        double time, targetRadius, slowDownRadius;
        const char* expect;  // "none", "seek" or "arrive", each toward `to`
    } cases[] = {
        {{-0.3, 0}, {}, 0.1, 0.5, 0, "none"},
        {{-0.3, 0}, {}, 0.1, 0.2, 1.0, "arrive"},
        {{-0.3, 0}, {}, 0.1, 0.2, 0.25, "seek"},
        {{-0.7, 0}, {5, 0}, 0.1, 0.3, 0, "none"},  // judged 0.5 nearer
        {{-0.7, 0}, {}, 0.1, 0.3, 0, "seek"},
        {{-2, 0}, {}, 0.1, 0, 0, "seek"},
    };
    // The radii are tested against the position predicted `time` ahead: -0.7 + 5 × 0.1 = -0.2 lies
    // inside the target radius 0.3, so there is no output, while the same place at rest still
    // seeks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.x);
        p.targetRadius = c.targetRadius;
        p.slowDownRadius = c.slowDownRadius;
        SteeringInput in = body(c.position, c.velocity);
        in.time = c.time;
        MaybeOutput out = p.calculate(in);
        const std::string kind = c.expect;
        if (kind == "none") {
            EXPECT_FALSE(out);
        } else if (kind == "seek") {
            // The reference force uses the unpredicted input, so prediction may affect which
            // behaviour is chosen but not the force itself.
            expectForce(out, *p.seek(in, p.to)->linear);
        } else {
            expectForce(out, *p.arrive(in, p.to)->linear);
        }
    }
    // Past `to` by more than maxSpeed / 2 along the segment: on to the look-ahead point (10, 0).
    p.targetRadius = p.slowDownRadius = 0;
    expectForce(p.calculate(body({6, 0})), {10, 0});
    // Only 4 past `to`, within maxSpeed / 2 = 5, so the body is still sent back to `to`.
    expectForce(p.calculate(body({4, 0})), {-10, 0});
}

TEST(SteeringBehaviors, FaceTurnsTowardTheHeadingOfItsTarget) {
    FaceBehavior face;
    face.targetRadius = 0;
    const Vec2 at(2, 3);
    struct Case {
        Vec2 offset;
        double heading;
    } cases[] = {{{1, 0}, 0}, {{0, 1}, kPi / 2}, {{-1, 0}, kPi}, {{0, -1}, -kPi / 2}};
    // Offsets are taken from (2, 3) rather than the origin, so a heading computed from the
    // target's absolute position would fail.
    for (const Case& c : cases) {
        face.target = at + c.offset;
        expectTorque(face.calculate(body(at)), 100 * c.heading);
    }
    face.target = at;
    // A target on the body has no heading, hence no output, even with a radius of 0; a millionth
    // away there is one again.
    EXPECT_FALSE(face.calculate(body(at)));
    face.target = at + Vec2(0.000001, 0);
    EXPECT_TRUE(face.calculate(body(at)));
    // For this behaviour `targetRadius` is an angle, not a distance: being off by 0.09 is close
    // enough, while 0.11 gives 100 × 0.11 = 11.
    face.targetRadius = 0.1;
    SteeringInput turned = body(at);
    turned.rotation = 0.09;
    EXPECT_FALSE(face.calculate(turned));
    turned.rotation = -0.11;
    expectTorque(face.calculate(turned), 11);
}

TEST(SteeringBehaviors, AlignWrapsTargetsOutsideOneTurn) {
    AlignBehavior a;
    a.targetRadius = 0;
    a.targetRotation = 0.5;
    const MaybeOutput near = a.calculate(body());
    a.targetRotation = 2 * kPi + 0.5;
    // 2π + 0.5 must act like 0.5, a torque of about 50, not about 678.
    expectTorque(a.calculate(body()), near->angular);
}

TEST(SteeringBehaviors, WanderSeeksAJitteredPointOnACircleAhead) {
    WanderBehavior w;
    EXPECT_FALSE(w.calculate(body({1, 1}, {2, 0})));  // unconfigured: target is the position
    w.wanderR = 0.24;
    w.wanderD = 1.41421;
    // Moving along +x, angle 0: the target is position + (1.65421, 0).
    SteeringInput in = body({1, 1}, {2, 0});
    expectForce(w.calculate(in), *w.seek(in, {1 + 1.65421, 1})->linear);
    // At rest: heading 0, circle on the body.
    w.wanderTheta = 1.0;
    in = body({1, 1});
    // `change` has not been set yet, so the angle stays at exactly 1.0 and the expected point can
    // be computed. With no velocity the distance `wanderD` drops out.
    expectForce(w.calculate(in), *w.seek(in, {1 + 0.24 * std::cos(1.0), 1 + 0.24 * std::sin(1.0)})->linear);
    // The jitter: uniform in [−|change|, |change|), the same for either sign, never wrapped.
    for (double change : {0.3, -0.3}) {
        SCOPED_TRACE(::testing::Message() << "change " << change);
        // Seeding twice with the same number lets the test learn the draw `u` that `calculate`
        // will then consume as its first one.
        runtime::setRandomSeed(77);
        const double u = runtime::random();
        runtime::setRandomSeed(77);
        w.change = change;
        w.wanderTheta = 20.0;
        (void)w.calculate(in);
        // The start of 20 is well beyond a full turn, so any wrapping would show; the result must
        // lie in [19.7, 20.3).
        EXPECT_NEAR(w.wanderTheta, 20.0 - 0.3 + u * 0.6, 1e-12);
    }
}

TEST(HumanFilterTest, TurnsTowardAForwardPushAndCancelsTheSlide) {
    HumanFilter f;
    struct Case {
        const char* name;
        Vec2 linear;
        double angular;
        Vec2 velocity, lateral;
        double mass;
        Vec2 expectLinear;
        double expectAngular;
    } cases[] = {
        {"no push", {0, 0}, 0.7, {2, 0}, {0, 3}, 1, {0, 0}, 0.7},
        {"from standstill", {1, 0}, 0, {0, 0}, {0, 3}, 1, {1, 0}, 0},
        {"backward", {-1, 0}, 0, {2, 0}, {0, 3}, 1, {-1, 0}, 0},
        {"turn", {1, 0}, 0, {2, 0}, {0, 0}, 1, {1, 0}, 100 * (0 - kPi / 2)},
        {"turn requested", {1, 0}, 0.5, {2, 0}, {0, 0.011}, 2, {1, -0.022}, 0.5},
        {"slow slide", {1, 0}, 0.5, {2, 0}, {0, 0.009}, 2, {1, 0}, 0.5},
    };
    // The filter acts only when the push points along the current motion; the first three rows
    // fail that and pass through unchanged despite a slide of 3. Otherwise a missing torque is
    // filled in by aligning from π/2 to heading 0, while a requested 0.5 is kept. The slide is
    // cancelled by −mass × lateral, -2 × 0.011 = -0.022, but one of 0.009 is too slow to count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteeringInput in = body({}, c.velocity);
        in.rotation = kPi / 2;
        in.lateralVelocity = c.lateral;
        in.mass = c.mass;
        SteeringOutput out{c.linear, c.angular};
        SteeringOutput& back = f.filter(in, out);
        // The output is edited in place, so the checks below read `out` directly.
        EXPECT_EQ(&back, &out);
        EXPECT_NEAR(out.linear->x, c.expectLinear.x, 1e-12);
        EXPECT_NEAR(out.linear->y, c.expectLinear.y, 1e-12);
        EXPECT_NEAR(out.angular, c.expectAngular, 1e-9);
    }
    // An output carrying only a torque has no linear part for the filter to look at, and must come
    // through intact.
    SteeringOutput turnOnly = SteeringOutput::torque(3);
    EXPECT_EQ(f.filter(body(), turnOnly).angular, 3);
}

}  // namespace
}  // namespace steering_test
