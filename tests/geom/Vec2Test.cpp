/*
 * Pins down the 2D vector type: arithmetic, measures, angles, rotation, the pool-style calls and
 * the text form. Methods that return a new vector are checked against their in-place counterparts,
 * which must change the object itself. The zero vector gets its own cases because it has no
 * direction to normalise or measure. Exact equality is used where the doubles come out exact, and
 * a tolerance where roots or trigonometry round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/Vec2.h"

using geom::Vec2;

namespace {
constexpr double kPi = std::numbers::pi;

void expectNear(const Vec2& got, const Vec2& want, double eps = 1e-12) {
    EXPECT_NEAR(got.x, want.x, eps) << got.toString();
    EXPECT_NEAR(got.y, want.y, eps) << got.toString();
}
}  // namespace

TEST(Vec2, ArithmeticReturnsNewValuesAndInPlaceFormsChangeTheVector) {
    const Vec2 a(3, 4), b(1, -2);
    EXPECT_EQ(a.add(b), Vec2(4, 2));
    EXPECT_EQ(a.sub(b), Vec2(2, 6));
    EXPECT_EQ(a.mul(2), Vec2(6, 8));
    // Adds b scaled by 3: (3 + 3, 4 - 6).
    EXPECT_EQ(a.addMul(b, 3), Vec2(6, -2));
    // A quarter turn from x towards y: (x, y) becomes (-y, x).
    EXPECT_EQ(a.perp(), Vec2(-4, 3));
    EXPECT_EQ(a + b, Vec2(4, 2));
    EXPECT_EQ(a - b, Vec2(2, 6));
    EXPECT_EQ(2.0 * a, Vec2(6, 8));
    EXPECT_EQ(a / 2, Vec2(1.5, 2));
    EXPECT_EQ(-a, Vec2(-3, -4));
    EXPECT_EQ(a, Vec2(3, 4)) << "non-mutating forms left the vector alone";

    Vec2 v(3, 4);
    // Each call must return the vector itself, not a copy, or the later steps would be lost: (4,
    // 2), then (8, 4), then (7, 3).
    v.addeq(b).muleq(2).subeq(Vec2(1, 1));
    EXPECT_EQ(v, Vec2(7, 3));
    v.setxy(-1, 5);
    EXPECT_EQ(v, Vec2(-1, 5));
    v.set(a);
    EXPECT_EQ(v, a);
}

TEST(Vec2, Measures) {
    const Vec2 a(3, 4), b(-2, 1);
    EXPECT_DOUBLE_EQ(a.length(), 5);
    EXPECT_DOUBLE_EQ(a.lengthSq(), 25);
    EXPECT_DOUBLE_EQ(a.lsq(), 25);
    EXPECT_DOUBLE_EQ(a.dot(b), -2);
    // x1*y2 - y1*x2 = 3*1 - 4*(-2); swapping the operands flips the sign.
    EXPECT_DOUBLE_EQ(a.cross(b), 11);
    EXPECT_DOUBLE_EQ(Vec2::distance(a, b), std::sqrt(34.0));
    EXPECT_DOUBLE_EQ(Vec2::dsq(a, b), 34);
}

TEST(Vec2, AngleIsAtan2AndZeroForTheZeroVector) {
    struct Case {
        Vec2 v;
        double angle;
    };
    // The range is that of atan2: the negative x axis gives +pi, and straight down gives -pi/2
    // rather than 3*pi/2.
    const Case cases[] = {
        {{1, 0}, 0}, {{0, 1}, kPi / 2}, {{-1, 0}, kPi}, {{0, -1}, -kPi / 2}, {{1, 1}, kPi / 4}, {{0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.v.angle(), c.angle) << c.v.toString();
}

TEST(Vec2, NormaliseAndSetLengthKeepDirectionAndLeaveZeroAlone) {
    Vec2 v(3, 4);
    v.normalise();
    expectNear(v, {0.6, 0.8});
    v.setLength(10);
    expectNear(v, {6, 8});
    expectNear(Vec2(0, -7).unit(), {0, -1});

    // Dividing by a length of 0 would give NaN, so zero has to stay as it is, even when a length
    // of 3 is asked for.
    Vec2 zero;
    zero.normalise();
    EXPECT_EQ(zero, Vec2(0, 0)) << "no NaNs from a vector without direction";
    zero.setLength(3);
    EXPECT_EQ(zero, Vec2(0, 0));
    EXPECT_EQ(Vec2().unit(), Vec2(0, 0));
}

TEST(Vec2, RotateTurnsFromXTowardsY) {
    struct Case {
        Vec2 v;
        double angle;
        Vec2 want;
    };
    const Case cases[] = {
        {{1, 0}, kPi / 2, {0, 1}},
        {{0, 1}, kPi / 2, {-1, 0}},
        {{2, 0}, kPi, {-2, 0}},
        {{1, 1}, -kPi / 4, {std::sqrt(2.0), 0}},
    };
    for (const Case& c : cases) {
        expectNear(c.v.rotated(c.angle), c.want);
        // The case is const and rotate works in place, so it turns a copy; both forms must agree.
        Vec2 v = c.v;
        v.rotate(c.angle);
        expectNear(v, c.want);
    }
}

TEST(Vec2, PoolShapedCallsAreValues) {
    // The extra true here, in copy and in fromPolar must not alter the resulting value.
    Vec2 a = Vec2::get(1, 2, true);
    Vec2 b = Vec2::get();
    EXPECT_EQ(a, Vec2(1, 2));
    EXPECT_EQ(b, Vec2(0, 0));
    a.dispose();
    EXPECT_EQ(a, Vec2(1, 2)) << "dispose leaves the value usable";
    Vec2 c = a.copy(true);
    c.x = 9;
    EXPECT_EQ(a.x, 1) << "a copy is independent";
    EXPECT_EQ(c, Vec2(9, 2));
    EXPECT_EQ(Vec2::weak(5, 6), Vec2(5, 6));
    expectNear(Vec2::fromPolar(2, kPi / 2), {0, 2});
    expectNear(Vec2::fromPolar(std::sqrt(2.0), -kPi / 4, true), {1, -1});
}

TEST(Vec2, TextForm) {
    struct Case {
        Vec2 v;
        const char* text;
    };
    // The text is compared character for character: whole numbers carry no decimal point, 0.1
    // stays short, and the non-finite values are spelled NaN and Infinity, unlike printf's nan and
    // inf.
    const Case cases[] = {
        {{0, 0}, "{ x: 0 y: 0 }"},
        {{1, -2}, "{ x: 1 y: -2 }"},
        {{0.5, 1.25}, "{ x: 0.5 y: 1.25 }"},
        {{0.1, 1e20}, "{ x: 0.1 y: 1e+20 }"},
        {{std::nan(""), INFINITY}, "{ x: NaN y: Infinity }"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.toString(), c.text) << "the case " << c.text;
}
