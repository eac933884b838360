// The direct-input behaviour's force and torque and the slide-killing filter's corrections,
// on hand-made steering inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "heist/control/DirectInputBehavior.h"
#include "heist/control/DirectInputSlideKillingFilter.h"
#include "runtime/Reflect.h"
#include "support/Values.h"

namespace {

using geom::Vec2;
using runtime::Value;
using tarnwick::engine::steering::makeBehavior;
using tarnwick::engine::steering::SteeringInput;
using tarnwick::engine::steering::SteeringOutput;
using vesker::control::DirectInputBehavior;
using vesker::control::DirectInputSlideKillingFilter;

// A body of mass 2 and inertia 0.5 at (1, 1) facing +x, walking at 10 units per second.
SteeringInput body() {
    // Every field not set here keeps its default, so a test sets only what its case is about, such
    // as velocity or rotation.
    SteeringInput in;
    in.position = {1, 1};
    in.mass = 2;
    in.inertia = 0.5;
    in.maxSpeed = 10;
    return in;
}

// What `align` gives for the target rotation: inertia × 100 × the remaining angle.
double alignTorque(const SteeringInput& in, double target) {
    // The remaining angle counts from the rotation moved on by angularVelocity × 0.064, so a
    // spinning body gets a torque against its spin even when the target is its present rotation.
    // With rotation 0.3, angular velocity 2 and target 0.3, the angle is -0.128 and the torque 0.5
    // × 100 × -0.128 = -6.4.
    return in.inertia * 100 *
           tarnwick::engine::steering::wrapSteeringAngle(target - (in.rotation + in.angularVelocity * 0.064));
}

// The case table fills these by position, so the order left, right, forward, backward must stay as
// it is.
struct Flags {
    bool left, right, forward, backward;
};

TEST(DirectInputBehavior, PushesAlongOrAgainstTheFacingAndTurnsByTheTurningAngle) {
    const SteeringInput in = body();
    // For a body at rest facing +x this is 0.5 × 100 × 0.55 = 27.5. Turning right expects the same
    // size with the opposite sign.
    const double turn = alignTorque(in, 0.55);
    // The expected linear is a force, not a speed: mass 2 × maxSpeed 10 gives the 20 in the
    // pushing cases.
    struct Case {
        const char* what;
        Flags flags;
        Vec2 linear;
        double angular;
    } cases[] = {
        {"nothing held", {false, false, false, false}, {0, 0}, 0},
        {"forward: maxSpeed along +x", {false, false, true, false}, {20, 0}, 0},
        {"backward: maxSpeed along -x", {false, false, false, true}, {-20, 0}, 0},
        {"both pushes cancel", {false, false, true, true}, {0, 0}, 0},
        {"left: toward 0.55 above", {true, false, false, false}, {0, 0}, turn},
        {"right: toward 0.55 below", {false, true, false, false}, {0, 0}, -turn},
        {"both turns cancel", {true, true, true, false}, {20, 0}, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh behaviour, so no flag carries over from the case before.
        auto b = makeBehavior<DirectInputBehavior>();
        b->turnLeft = c.flags.left, b->turnRight = c.flags.right;
        b->moveForward = c.flags.forward, b->moveBackward = c.flags.backward;
        const auto out = b->calculate(in);
        ASSERT_TRUE(out && out->linear) << c.what << ": always a record with a force";
        EXPECT_NEAR(out->linear->x, c.linear.x, 1e-9) << c.what;
        EXPECT_NEAR(out->linear->y, c.linear.y, 1e-9) << c.what;
        EXPECT_NEAR(out->angular, c.angular, 1e-9) << c.what;
    }
}

TEST(DirectInputBehavior, ADistanceOfZeroAddsNoForce) {
    SteeringInput in = body();
    // The body is already moving, so a force that corrected for the current velocity would show up
    // here as something other than zero.
    in.velocity = {3, 0};
    // Each field name does two jobs: it is the parameter set to 0 and it picks which push is held,
    // so the zero is tested on the direction that uses it.
    for (const char* field : {"forwardSpeed", "backWardSpeed"}) {
        auto params = test_support::record({{field, Value(0.0)}, {"turningSpeed", Value(0.0)}});
        auto b = makeBehavior<DirectInputBehavior>(Value(params));
        // One side must be a std::string, since comparing two char pointers would compare
        // addresses and not the text.
        b->moveForward = std::string(field) == "forwardSpeed";
        b->moveBackward = !b->moveForward;
        b->turnLeft = true;
        const auto out = b->calculate(in);
        ASSERT_TRUE(out && out->linear) << field;
        EXPECT_EQ(*out->linear, Vec2(0, 0)) << field << ": the seek target is the body itself";
        EXPECT_EQ(out->angular, 0) << "a turning angle of 0 aligns to where it already is";
    }
}

TEST(DirectInputBehavior, ReflectsTheBaseFieldsThenItsSeven) {
    auto b = makeBehavior<DirectInputBehavior>(Value(test_support::record({{"turningSpeed", Value(1.5)}})));
    EXPECT_EQ(b->turningSpeed, 1.5) << "the parameter object overrides a default";
    EXPECT_EQ(b->priority, 1.0);
    const std::vector<std::string> names = runtime::fieldNames(Value(b));
    // This has to be an ASSERT: the iterator begin() + 5 below is valid only if the list is long
    // enough. The first five names belong to the base.
    ASSERT_EQ(names.size(), 12u);
    const std::vector<std::string> own(names.begin() + 5, names.end());
    EXPECT_EQ(own, (std::vector<std::string>{"turnLeft", "turnRight", "moveForward", "moveBackward",
                                             "turningSpeed", "forwardSpeed", "backWardSpeed"}));
    EXPECT_EQ(b->getClass()->name(), "vesker.control.DirectInputBehavior");
    EXPECT_EQ(b->getClass()->shortName(), "DirectInputBehavior");
}

TEST(DirectInputSlideKillingFilter, StopsSpinsBrakesAndKillsDriftOnlyWhilePushedAlong) {
    const double mass = 2;
    struct Case {
        const char* what;
        // The filter takes the sideways velocity as its own input, so each case has to give a
        // lateral that agrees with its velocity.
        Vec2 velocity, lateral;
        double angularVelocity;
        // The filter writes into this record, which is why the loop below takes each case by
        // non-const reference. The two drift cases lie either side of the limit once squared:
        // 0.0099² = 0.00009801 and 0.0101² = 0.00010201, against 0.0001.
        SteeringOutput output;
        Vec2 linear;
        bool counterTorque;  // angular becomes align toward the current rotation
    } cases[] = {
        {"at rest, nothing asked", {0, 0}, {0, 0}, 0, {Vec2(), 0}, {0, 0}, false},
        {"moving: brake -20 × mass × v", {1, 2}, {0, 0}, 0, {Vec2(), 0}, {-40, -80}, false},
        {"spinning: counter-torque, brake", {1, 0}, {0, 0}, 2, {Vec2(), 0}, {-40, 0}, true},
        {"spinning, torque asked: kept", {0, 0}, {0, 0}, 2, {Vec2(), 7}, {0, 0}, false},
        {"a pure torque: no force", {1, 0}, {0, 0}, 0, SteeringOutput::torque(3), {-40, 0}, false},
        {"drift below 0.0001: kept", {1, 0.0099}, {0, 0.0099}, 0, {Vec2(5, 0), 0}, {5, 0}, false},
        {"drift above: -mass × lateral", {1, 0.0101}, {0, 0.0101}, 0, {Vec2(5, 0), 0}, {5, -0.0202}, false},
        {"pushed against the motion", {1, 0.5}, {0, 0.5}, 0, {Vec2(-5, 0), 0}, {-5, 0}, false},
    };
    for (Case& c : cases) {
        SteeringInput in = body();
        in.mass = mass;
        in.velocity = c.velocity;
        in.lateralVelocity = c.lateral;
        in.angularVelocity = c.angularVelocity;
        // A rotation other than zero tells aligning to the current rotation (-6.4 for the spinning
        // case) from aligning to angle 0, which would give -21.4.
        in.rotation = 0.3;
        auto f = makeBehavior<DirectInputSlideKillingFilter>();
        // Saved before the call because the filter changes the record in place; afterwards the old
        // torque could not be compared.
        const double angularBefore = c.output.angular;
        SteeringOutput& out = f->filter(in, c.output);
        EXPECT_EQ(&out, &c.output) << c.what << ": changed in place and returned";
        ASSERT_TRUE(out.linear) << c.what;
        EXPECT_NEAR(out.linear->x, c.linear.x, 1e-12) << c.what;
        EXPECT_NEAR(out.linear->y, c.linear.y, 1e-12) << c.what;
        EXPECT_NEAR(out.angular, c.counterTorque ? alignTorque(in, in.rotation) : angularBefore, 1e-12)
            << c.what;
    }
    EXPECT_EQ(DirectInputSlideKillingFilter::staticClass().name(),
              "vesker.control.DirectInputSlideKillingFilter");
}

}  // namespace
