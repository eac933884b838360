/*
 * Pins down the affine matrix type: how its six numbers map points and vectors, in which order
 * concat composes, and when an inverse exists. Expected values are either worked out by hand or
 * built by applying the matrices one at a time. Results of whole-number arithmetic are compared
 * exactly, while those that pass through a rotation or an inverse go through the tolerant helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/Mat23.h"

using geom::Mat23;
using geom::Vec2;

namespace mat23_test {

namespace {
constexpr double kPi = std::numbers::pi;

void expectNear(const Vec2& got, const Vec2& want, double eps = 1e-12) {
    EXPECT_NEAR(got.x, want.x, eps) << got.toString();
    EXPECT_NEAR(got.y, want.y, eps) << got.toString();
}

// The tolerance is absolute and applies to each entry separately, so it suits only matrices of
// modest size. A NaN entry fails.
void expectNear(const Mat23& got, const Mat23& want, double eps = 1e-12) {
    EXPECT_NEAR(got.a, want.a, eps) << got.toString();
    EXPECT_NEAR(got.b, want.b, eps) << got.toString();
    EXPECT_NEAR(got.c, want.c, eps) << got.toString();
    EXPECT_NEAR(got.d, want.d, eps) << got.toString();
    EXPECT_NEAR(got.tx, want.tx, eps) << got.toString();
    EXPECT_NEAR(got.ty, want.ty, eps) << got.toString();
}
}  // namespace

TEST(Mat23, DefaultIsIdentity) {
    const Mat23 m;
    EXPECT_EQ(m, Mat23(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(m, Mat23::identity());
    EXPECT_EQ(m.transform({3, -4}), Vec2(3, -4));
    EXPECT_EQ(m.toString(), "{ a: 1 b: 0 c: 0 d: 1 tx: 0 ty: 0 }");
    Mat23 n(2, 3, 4, 5, 6, 7);
    n.setIdentity();
    EXPECT_EQ(n, Mat23());
    n.set(Mat23(2, 3, 4, 5, 6, 7));
    EXPECT_EQ(n, Mat23(2, 3, 4, 5, 6, 7));
}

TEST(Mat23, MapsPointsWithColumnsAsAxisImages) {
    // (a, b) is the image of the x axis, (c, d) of the y axis.
    const Mat23 m(2, 3, 5, 7, 11, 13);
    // With x' = a*x + c*y + tx and y' = b*x + d*y + ty, the point (1, 0) gives (2 + 11, 3 + 13).
    EXPECT_EQ(m.transform({1, 0}), Vec2(13, 16));
    EXPECT_EQ(m.transform({0, 1}), Vec2(16, 20));
    EXPECT_EQ(m.transformPoint(2, -1), Vec2(2 * 2 - 5 + 11, 3 * 2 - 7 + 13));
    // Vectors skip the translation, so the bare columns come back.
    EXPECT_EQ(m.transformVector({1, 0}), Vec2(2, 3));
    EXPECT_EQ(m.transformVector({0, 1}), Vec2(5, 7));
    EXPECT_DOUBLE_EQ(m.determinant(), 2 * 7 - 3 * 5);
}

TEST(Mat23, ConcatAppliesThisFirstThenTheOther) {
    const Mat23 first = Mat23::scaling(2, 3);
    const Mat23 second = Mat23::translation(10, 20);
    const Mat23 rot = Mat23::rotation(kPi / 2);
    const Vec2 samples[] = {{0, 0}, {1, 0}, {0, 1}, {-2.5, 4}};
    for (const Vec2& p : samples) {
        // For p = (1, 0), scaling first gives (2, 0) and then (12, 20); the swapped order below
        // gives (11, 20) and then (22, 60), so a reversed concat cannot pass.
        expectNear(first.concat(second).transform(p), second.transform(first.transform(p)));
        expectNear(second.concat(first).transform(p), first.transform(second.transform(p)));
        expectNear(first.concat(rot).concat(second).transform(p),
                   second.transform(rot.transform(first.transform(p))));
    }
    expectNear(rot.transform({1, 0}), {0, 1});
}

TEST(Mat23, InverseUndoesTheTransform) {
    // The third case mirrors (determinant -1) and the last has determinant 1*4 - 2*3 = -2, so
    // negative determinants must invert too.
    const Mat23 cases[] = {
        Mat23(),
        Mat23::translation(-3, 8),
        Mat23::rotation(0.7).concat(Mat23::scaling(2, -0.5)).concat(Mat23::translation(4, 1)),
        Mat23(1, 2, 3, 4, 5, 6),
    };
    for (const Mat23& m : cases) {
        const auto inv = m.inverse();
        // Must be an ASSERT: the lines below dereference the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(inv.has_value()) << m.toString();
        expectNear(m.concat(*inv), Mat23(), 1e-12);
        expectNear(inv->concat(m), Mat23(), 1e-12);
        expectNear(inv->transform(m.transform({1.5, -2})), {1.5, -2}, 1e-12);
    }
}

TEST(Mat23, SingularMatricesHaveNoInverse) {
    // Comparing the determinant with 0 would not catch all of these. 1e-160 squared is about
    // 1e-320, still a nonzero subnormal, but its reciprocal exceeds the largest double; the NaN
    // case compares unequal to everything.
    const Mat23 cases[] = {
        Mat23(0, 0, 0, 0, 1, 2),            // everything collapses to a point
        Mat23(1, 2, 2, 4, 0, 0),            // both axes on one line
        Mat23::scaling(0, 5),               // a zero scale
        Mat23(1e-200, 0, 0, 1e-200, 0, 0),  // determinant underflows to 0
        Mat23(1e300, 0, 0, 1e300, 0, 0),    // determinant overflows
        Mat23(1e-160, 0, 0, 1e-160, 0, 0),  // 1/det overflows
        Mat23(std::nan(""), 0, 0, 1, 0, 0),
    };
    for (const Mat23& m : cases) {
        EXPECT_TRUE(m.singular()) << m.toString();
        EXPECT_FALSE(m.inverse().has_value()) << m.toString();
    }
}

}  // namespace mat23_test
