/*
 * Tests easing along cubic Bézier curves. A curve of four numbers becomes a KeySpline, which first
 * solves for the parameter t belonging to an input x and then evaluates y at that t. The tests
 * cover the worked values, each of those two stages, and input outside 0 to 1. The named curves
 * are shared objects that can be changed, so a test that alters one has to put it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/EasingFunctions.h"
#include "engine/core/KeySpline.h"

using tarnwick::engine::core::EasingCurve;
using tarnwick::engine::core::EasingFunctions;
using tarnwick::engine::core::KeySpline;

namespace {
KeySpline splineOf(const EasingCurve& c) { return KeySpline::fromArray(c); }
}  // namespace

TEST(KeySpline, NamedCurvesGiveTheirWorkedValues) {
    struct Case {
        const char* name;
        const EasingCurve& curve;
        double at[5];  // x = 0, 0.25, 0.5, 0.75, 1
    };
    // The middle values are rounded to four decimals, which is why the comparison below allows
    // 5e-5, half a unit in the last place.
    const Case cases[] = {
        {"ease", EasingFunctions::ease, {0, 0.4085, 0.8024, 0.9605, 1}},
        {"easeIn", EasingFunctions::easeIn, {0, 0.0935, 0.3154, 0.6219, 1}},
        {"easeOut", EasingFunctions::easeOut, {0, 0.3781, 0.6846, 0.9065, 1}},
        {"easeInOut", EasingFunctions::easeInOut, {0, 0.1292, 0.5, 0.8708, 1}},
        {"easeOutOver", EasingFunctions::easeOutOver, {0, 0.5474, 0.9498, 1.0980, 1}},
        {"linear", EasingFunctions::linear, {0, 0.25, 0.5, 0.75, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.name);
        const KeySpline s = splineOf(c.curve);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(s.get(i * 0.25), c.at[i], 5e-5) << c.name << " at " << i * 0.25;
        EXPECT_EQ(s.get(0), 0) << c.name;
        EXPECT_NEAR(s.get(1), 1, 1e-12) << c.name;
        // Compares addresses: a lookup by name hands out the shared curve itself and not a copy.
        EXPECT_EQ(EasingFunctions::byName(c.name), &c.curve);
    }
    EXPECT_EQ(EasingFunctions::byName("bounce"), nullptr);
}

// When both control points lie on the diagonal, x and y are the same function of t, so the answer
// is the input. The comparison is exact, which a result from the iterative solver might not meet,
// and inputs such as -2 and 3.5 must come back unclamped.
TEST(KeySpline, DiagonalCurvesReturnTheirInputUnclamped) {
    for (const auto& [label, s] : std::initializer_list<std::pair<const char*, KeySpline>>{
             {"linear", splineOf(EasingFunctions::linear)},
             {"(0.3, 0.3, 0.7, 0.7)", KeySpline(0.3, 0.3, 0.7, 0.7)}}) {
        SCOPED_TRACE(label);
        for (double x : {-2.0, 0.0, 0.37, 1.0, 3.5}) EXPECT_EQ(s.get(x), x) << "x " << x;
    }
}

TEST(KeySpline, OtherCurvesExtrapolateOutsideZeroToOne) {
    for (const EasingCurve* c :
         {&EasingFunctions::ease, &EasingFunctions::easeIn, &EasingFunctions::easeOutOver}) {
        const KeySpline s = splineOf(*c);
        for (double x : {-0.5, -0.1, 1.2, 1.5}) {
            SCOPED_TRACE(::testing::Message() << "x " << x);
            // Repeats the two stages by hand, solving for t and evaluating y, and expects the
            // identical number. Any clamping between or after them would show.
            EXPECT_EQ(s.get(x), KeySpline::calcBezier(s.getForX(x), s.my1, s.my2)) << x;
            EXPECT_NE(s.getForX(x), x < 0 ? 0.0 : 1.0) << "t is not clamped either";
        }
    }
    EXPECT_GT(splineOf(EasingFunctions::easeIn).get(1.5), 1);
    EXPECT_LT(splineOf(EasingFunctions::easeOutOver).get(-0.2), 0);
}

TEST(KeySpline, ZeroSlopeAtTheGuessSkipsIteration) {
    // easeOut has mx1 = 0: x'(0) = 0, so get(0) is y(0) of the first guess.
    const KeySpline s = splineOf(EasingFunctions::easeOut);
    // The solver's first guess is t = x. A Newton step from here would divide by a slope of zero,
    // so the guess has to be returned as it is.
    EXPECT_EQ(s.getForX(0), 0);
    EXPECT_EQ(s.get(0), KeySpline::calcBezier(0, s.my1, s.my2));
}

TEST(KeySpline, NewtonRunsExactlyThreeSteps) {
    // This curve converges slowly enough to count the steps. From 0.3, t moves to about 0.044,
    // 0.128 and 0.148, where x(t) is still only about 0.2986, so a solver that took a fourth step
    // would give another number.
    const KeySpline s(0.9, 0.1, 0.1, 0.9);
    const double x = 0.3;
    double t = x;
    for (int i = 0; i < 3; ++i)
        t -= (KeySpline::calcBezier(t, s.mx1, s.mx2) - x) / KeySpline::getSlope(t, s.mx1, s.mx2);
    EXPECT_EQ(s.getForX(x), t);
}

// The curve rises past 1 before the end and then falls back, so callers must accept results above
// 1.
TEST(KeySpline, EaseOutOverOvershoots) {
    const KeySpline s = splineOf(EasingFunctions::easeOutOver);
    EXPECT_GT(s.get(0.6), 1);
    EXPECT_NEAR(s.get(0.75), 1.0980, 5e-5);
    EXPECT_NEAR(s.get(1), 1, 1e-12);
}

TEST(KeySpline, PolynomialHelpers) {
    EXPECT_DOUBLE_EQ(KeySpline::a(0.42, 0.58), 1 - 3 * 0.58 + 3 * 0.42);
    EXPECT_DOUBLE_EQ(KeySpline::b(0.42, 0.58), 3 * 0.58 - 6 * 0.42);
    EXPECT_DOUBLE_EQ(KeySpline::c(0.42), 3 * 0.42);
    for (double t : {0.0, 0.3, 1.0}) {
        SCOPED_TRACE(::testing::Message() << "t " << t);
        // The same curve in Bernstein form with end points 0 and 1, to check the polynomial that
        // the helpers a, b and c give the coefficients for.
        const double direct = 3 * (1 - t) * (1 - t) * t * 0.42 + 3 * (1 - t) * t * t * 0.58 + t * t * t;
        EXPECT_NEAR(KeySpline::calcBezier(t, 0.42, 0.58), direct, 1e-15);
    }
    const double h = 1e-6;
    // Checks the analytic slope against a central difference, whose error shrinks with the square
    // of h.
    EXPECT_NEAR(
        KeySpline::getSlope(0.4, 0.42, 0.58),
        (KeySpline::calcBezier(0.4 + h, 0.42, 0.58) - KeySpline::calcBezier(0.4 - h, 0.42, 0.58)) / (2 * h),
        1e-8);
}

// Fewer than four numbers are accepted, and the points left out count as 0.
TEST(KeySpline, FromArrayCountsMissingPointsAsZero) {
    const std::vector<double> two{0.5, 0.25};
    const KeySpline s = KeySpline::fromArray(two);
    EXPECT_EQ(s.mx1, 0.5);
    EXPECT_EQ(s.my1, 0.25);
    EXPECT_EQ(s.mx2, 0);
    EXPECT_EQ(s.my2, 0);
}

TEST(EasingFunctions, NamedCurvesAreSharedAndMutable) {
    EasingCurve& shared = *EasingFunctions::byName("easeIn");
    // A copy, not a reference: it is the only way back to the original values after the write
    // below.
    const EasingCurve saved = shared;
    shared[1] = 0.42;  // now diagonal at its first point
    EXPECT_EQ(EasingFunctions::easeIn[1], 0.42);
    // Restores the shared curve; otherwise tests that run later in the same process would read the
    // changed one.
    shared = saved;
    EXPECT_EQ(EasingFunctions::easeInOut, (EasingCurve{0.42, 0, 0.58, 1}));
}
