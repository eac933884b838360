// Inputs and records for the steering tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "engine/steering/SteeringBehavior.h"
#include "runtime/Objects.h"
#include "support/Values.h"

namespace steering_test {

using geom::Vec2;
using runtime::Value;
using namespace tarnwick::engine::steering;

inline constexpr double kPi = 3.141592653589793;

using test_support::record;

// A body of mass 1 and inertia 1 at the origin, at rest, heading 0, maxSpeed 10.
inline SteeringInput body(Vec2 position = {}, Vec2 velocity = {}) {
    SteeringInput in;
    in.position = position;
    in.velocity = velocity;
    in.mass = 1;
    in.inertia = 1;
    in.maxSpeed = 10;
    // One frame at 60 per second. Fields not set here, rotation among them, keep what
    // SteeringInput gives them.
    in.time = 1.0 / 60;
    return in;
}

// A failed ASSERT leaves this helper, not the calling test; it stands before the reads of out and
// linear, which need a value.
inline void expectForce(const MaybeOutput& out, Vec2 expected, double tolerance = 1e-9) {
    ASSERT_TRUE(out.has_value());
    ASSERT_TRUE(out->linear.has_value());
    EXPECT_NEAR(out->linear->x, expected.x, tolerance);
    EXPECT_NEAR(out->linear->y, expected.y, tolerance);
    EXPECT_EQ(out->angular, 0);
}

inline void expectTorque(const MaybeOutput& out, double expected, double tolerance = 1e-9) {
    ASSERT_TRUE(out.has_value());
    // The linear part has to be absent, not zero: the component ends its walk on the former and
    // goes on after the latter.
    EXPECT_FALSE(out->linear.has_value());
    EXPECT_NEAR(out->angular, expected, tolerance);
}

}  // namespace steering_test
