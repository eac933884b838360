/*
 * Tests the maths helpers: packed colours, angles, scalar ranges, vectors, grid lines and
 * matrices. Most tests run a table of worked cases, chosen at the borders of a range or at input
 * that would divide by zero, overflow or never end. Vector and matrix helpers write into an object
 * passed in, so several tests pass the same object as input and output. The matrix tests compare
 * mapped points as well as entries, which pins down the order in which transforms apply.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "runtime/Random.h"
#include "util/MathUtils.h"

using geom::Mat23;
using geom::Vec2;
using tarnwick::util::Mat4;
using tarnwick::util::MathUtils;

namespace {
constexpr double kPi = std::numbers::pi;
const double kNaN = std::nan("");

// The packed colour travels as a double, so it is narrowed to float again before its bits are
// read. The round trip is exact for any float that is not NaN.
std::uint32_t bitsOf(double packed) { return std::bit_cast<std::uint32_t>(static_cast<float>(packed)); }

void expectNear(const Vec2& got, const Vec2& want, double eps = 1e-9) {
    EXPECT_NEAR(got.x, want.x, eps) << got.toString();
    EXPECT_NEAR(got.y, want.y, eps) << got.toString();
}

// Applies a column-major 4x4 matrix to (x, y, 0, 1).
std::pair<double, double> apply(const Mat4& m, double x, double y) {
    return {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}
}  // namespace

TEST(MathUtilsColours, PacksChannelsLittleEndianWithBit24Cleared) {
    struct Case {
        int r, g, b, a;
        std::uint32_t bits;
    };
    // Red is the lowest byte and alpha the highest: 0x12, 0x34, 0x56, 0x78 become 0x78563412.
    // Clearing bit 24 takes the lowest bit of alpha, so 0xFF turns into 0xFE and an alpha of 1
    // into 0.
    const Case cases[] = {
        {255, 255, 255, 255, 0xFEFFFFFFu},
        {0x12, 0x34, 0x56, 0x78, 0x78563412u},
        {0, 0, 0, 0, 0u},
        {0, 0, 0, 1, 0u},  // alpha loses its lowest bit
        {1, 2, 3, 0x80, 0x80030201u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        const double packed = MathUtils::colorToFloat(c.r, c.g, c.b, c.a);
        EXPECT_EQ(bitsOf(packed), c.bits) << std::hex << c.bits;
        // Bit 24 is part of the float's exponent, bits 23 to 30. With it cleared the exponent can
        // never be all ones, so no colour turns into NaN or infinity.
        EXPECT_FALSE(std::isnan(packed));
    }
    EXPECT_EQ(bitsOf(MathUtils::intToFloatColor(-1)), 0xFEFFFFFFu);
    // An int is already packed, so its bytes stay in place and only bit 24 goes: 0x7F becomes
    // 0x7E.
    EXPECT_EQ(bitsOf(MathUtils::intToFloatColor(0x7F123456)), 0x7E123456u);
}

// Channels come back as fractions of 255: the green byte of 0xFF8000 is 0x80, which is 128 / 255.
TEST(MathUtilsColours, ExtractsChannelsOfRgb) {
    EXPECT_DOUBLE_EQ(MathUtils::extractRed(0xFF8000), 1.0);
    EXPECT_DOUBLE_EQ(MathUtils::extractGreen(0xFF8000), 128.0 / 255.0);
    EXPECT_DOUBLE_EQ(MathUtils::extractBlue(0xFF8000), 0.0);
    EXPECT_DOUBLE_EQ(MathUtils::extractRed(-1), 1.0) << "alpha bits above red are masked off";
}

TEST(MathUtilsAngles, Conversions) {
    EXPECT_DOUBLE_EQ(MathUtils::radToDeg(kPi), 180);
    EXPECT_DOUBLE_EQ(MathUtils::degToRad(90), kPi / 2);
    // One game unit is 128 pixels: 1.5 * 128 = 192.
    EXPECT_DOUBLE_EQ(MathUtils::gameUnitsToPixels(1.5), 192);
    EXPECT_DOUBLE_EQ(MathUtils::pixelsToGameUnits(64), 0.5);
    EXPECT_DOUBLE_EQ(MathUtils::napeAngleToBrill(0), -kPi);
    EXPECT_DOUBLE_EQ(MathUtils::brillAngleToNape(-kPi), 2 * kPi);
    // Going there and back adds a full turn. The direction is the same but the number is not, so
    // converted angles must not be compared without normalising them.
    EXPECT_DOUBLE_EQ(MathUtils::brillAngleToNape(MathUtils::napeAngleToBrill(0.3)), 0.3 + 2 * kPi);
    EXPECT_DOUBLE_EQ(MathUtils::pi2, 2 * kPi);
}

TEST(MathUtilsAngles, NormalizeAngleIntoHalfOpenRange) {
    // The range is open at -180 and closed at 180, so -180 itself comes back as 180. Several turns
    // are removed at once: -720.5 + 720 = -0.5.
    const std::pair<double, double> cases[] = {
        {540, 180}, {-190, 170}, {-180, 180}, {180, 180}, {0, 0}, {360, 0}, {181, -179}, {-720.5, -0.5},
    };
    for (auto [in, want] : cases) EXPECT_DOUBLE_EQ(MathUtils::normalizeAngle(in), want) << in;
}

TEST(MathUtilsScalars, Clamp) {
    struct Case {
        double v, lo, hi, want;
    };
    // In the last case the bounds are reversed; 5 is below the lower bound of 10, and that bound
    // wins.
    const Case cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        EXPECT_DOUBLE_EQ(MathUtils::clamp(c.v, c.lo, c.hi), c.want);
    }
    // NaN in any of the three arguments must come through and not be replaced by a bound.
    EXPECT_TRUE(std::isnan(MathUtils::clamp(kNaN, 0, 1)));
    EXPECT_TRUE(std::isnan(MathUtils::clamp(0.5, kNaN, 1)));
    EXPECT_TRUE(std::isnan(MathUtils::clamp(0.5, 0, kNaN)));
    EXPECT_EQ(MathUtils::clampInt(5, 10, 0), 10);
    EXPECT_EQ(MathUtils::clampInt(-3, -2, 2), -2);
}

TEST(MathUtilsScalars, ComparisonsAreInclusive) {
    // 1.5, 1 and 0.5 are exact in binary, so this really tests a difference equal to the
    // tolerance.
    EXPECT_TRUE(MathUtils::approximately(1.5, 1, 0.5));
    EXPECT_TRUE(MathUtils::approximately(0.5, 1, 0.5));
    EXPECT_FALSE(MathUtils::approximately(1.51, 1, 0.5));
    EXPECT_FALSE(MathUtils::approximately(kNaN, 1, 0.5));
    EXPECT_TRUE(MathUtils::atleastVeryCloseTo(1.00005, 1));
    EXPECT_FALSE(MathUtils::atleastVeryCloseTo(1.0002, 1));
    EXPECT_TRUE(MathUtils::within(1, 1, 2));
    EXPECT_TRUE(MathUtils::within(2, 1, 2));
    EXPECT_FALSE(MathUtils::within(2.01, 1, 2));
    // Negative zero and NaN both count as having no sign.
    const std::pair<double, int> signs[] = {{3, 1}, {-0.1, -1}, {0, 0}, {-0.0, 0}, {kNaN, 0}};
    for (auto [x, want] : signs) EXPECT_EQ(MathUtils::sign(x), want) << x;
}

TEST(MathUtilsScalars, IntegerHelpers) {
    // Despite the name, the fraction is cut off towards zero: -2.7 gives -2, where a true floor
    // would give -3.
    const std::pair<double, int> floors[] = {{-2.7, -2}, {2.7, 2}, {-1.5, -1}, {0, 0}};
    for (auto [x, want] : floors) EXPECT_EQ(MathUtils::fastFloor(x), want) << x;
    // Halves go up and not away from zero, so 2.5 gives 3 but -2.5 gives -2.
    const std::pair<double, double> halves[] = {{2.5, 3}, {-2.5, -2}, {0.49, 0}, {-0.51, -1}, {7, 7}};
    for (auto [x, want] : halves) EXPECT_EQ(MathUtils::roundHalfUp(x), want) << x;
    EXPECT_EQ(MathUtils::fastAbs(-5), 5);
    EXPECT_EQ(MathUtils::fastAbs(7), 7);
    // The positive counterpart of INT_MIN does not fit in an int, so the result is still negative;
    // callers cannot count on a result of at least 0.
    EXPECT_EQ(MathUtils::fastAbs(INT_MIN), INT_MIN);
    EXPECT_EQ(MathUtils::minInt(3, -4), -4);
    EXPECT_EQ(MathUtils::maxInt(3, -4), 3);
}

// The result is the next power of two at or above the input, held between 2 and 2^30. The upper
// stop is needed because 2^31 does not fit in an int, so for inputs above 2^30 the result is
// smaller than the input.
TEST(MathUtilsScalars, ClosestPow2StopsAt2To30) {
    const std::pair<int, int> cases[] = {
        {0, 2},
        {2, 2},
        {3, 4},
        {513, 1024},
        {1024, 1024},
        {-50, 2},
        {1 << 30, 1 << 30},
        {(1 << 30) + 1, 1 << 30},
        {INT_MAX, 1 << 30},
    };
    for (auto [n, want] : cases) EXPECT_EQ(MathUtils::closestPow2(n), want) << n;
}

TEST(MathUtilsScalars, NormalizeWrapsIntoRange) {
    struct Case {
        double v, lo, hi, want;
    };
    // The lower bound is excluded and the upper one included, so 0 in the range 0 to 360 becomes
    // 360, and -1 in the range -1 to 1 becomes 1. Elsewhere whole widths are added or removed: 725
    // - 720 = 5.
    const Case cases[] = {
        {0, 0, 360, 360},   {725, 0, 360, 5},   {-10, 0, 360, 350},
        {360, 0, 360, 360}, {180, 0, 360, 180}, {-1, -1, 1, 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(MathUtils::normalize(c.v, c.lo, c.hi), c.want) << c.v;
}

TEST(MathUtilsScalars, NormalizeWithoutUsableRangeReturnsTheValue) {
    // Each of these used to loop forever.
    struct Case {
        double v, lo, hi;
    };
    // Equal, reversed, infinite or NaN bounds give no finite positive width to wrap by, so the
    // value is returned unchanged.
    const Case cases[] = {
        {5, 10, 10}, {5, 10, 0}, {-3, 0, 0}, {5, 0, INFINITY}, {5, -INFINITY, 0}, {5, kNaN, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MathUtils::normalize(c.v, c.lo, c.hi), c.v) << c.lo << " " << c.hi;
    EXPECT_EQ(MathUtils::normalize(INFINITY, 0, 360), INFINITY);
    EXPECT_TRUE(std::isnan(MathUtils::normalize(kNaN, 0, 360)));
}

TEST(MathUtilsScalars, NormalizeOfFarValuesEnds) {
    // At 1e300 neighbouring doubles lie far more than 360 apart, so subtracting 360 again and
    // again would never change the value. The result only has to fall within the range, since the
    // exact remainder means little at that size.
    for (double v : {1e300, -1e300, 1e12 + 5, -1e12}) {
        const double r = MathUtils::normalize(v, 0, 360);
        EXPECT_GT(r, 0) << v;
        EXPECT_LE(r, 360) << v;
    }
    EXPECT_NEAR(MathUtils::normalize(360.0 * 1e9 + 5, 0, 360), 5, 1e-3);
}

TEST(MathUtilsScalars, MapAndLerpDoNotClamp) {
    EXPECT_DOUBLE_EQ(MathUtils::map(5, 0, 10, 100, 200), 150);
    // 20 lies at twice the input range, so the result is 100 + 2 * 100 = 300, beyond the output
    // range.
    EXPECT_DOUBLE_EQ(MathUtils::map(20, 0, 10, 100, 200), 300);
    EXPECT_DOUBLE_EQ(MathUtils::lerp(2, 4, 0.25), 2.5);
    EXPECT_DOUBLE_EQ(MathUtils::lerp(2, 4, -1), 0);
}

TEST(MathUtilsScalars, RandomBetweenUsesTheSeededSourceInEitherOrder) {
    runtime::setRandomSeed(42);
    std::vector<double> first;
    for (int i = 0; i < 200; ++i) {
        // Every second call swaps the bounds, and the result must stay in the same range, with -3
        // included and 5 excluded.
        const double v = MathUtils::randomBetween(i % 2 ? 5.0 : -3.0, i % 2 ? -3.0 : 5.0);
        EXPECT_GE(v, -3.0);
        EXPECT_LT(v, 5.0);
        first.push_back(v);
    }
    // The replay must use the same order of calls and the same swapped bounds, as each result is
    // compared with the one drawn at that position.
    runtime::setRandomSeed(42);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(MathUtils::randomBetween(i % 2 ? 5.0 : -3.0, i % 2 ? -3.0 : 5.0),
                  first[static_cast<std::size_t>(i)]);
    EXPECT_EQ(MathUtils::randomBetween(2, 2), 2);
}

TEST(MathUtilsVectors, Interpolation) {
    Vec2 out;
    // The plain interpolation extrapolates: a ratio of 2 goes twice the way. The quadratic one
    // below differs, as it holds its ratio between 0 and 1 and so ends on its outer points.
    expectNear(MathUtils::lerpVec2(out, {0, 0}, {2, 4}, 2), {4, 8});
    Vec2 from(1, 1);
    MathUtils::lerpVec2(from, from, {3, 5}, 0.5);
    expectNear(from, {2, 3});

    const Vec2 p0(0, 0), p1(1, 2), p2(4, 0);
    expectNear(MathUtils::quadraticLerpVec2(out, p0, p1, p2, 1.5), p2);
    expectNear(MathUtils::quadraticLerpVec2(out, p0, p1, p2, -1), p0);
    // At 0.5 the three points weigh 0.25, 0.5 and 0.25, so x = 0.5 * 1 + 0.25 * 4 = 1.5 and y =
    // 0.5 * 2 = 1.
    expectNear(MathUtils::quadraticLerpVec2(out, p0, p1, p2, 0.5), {1.5, 1});
    Vec2 alias = p1;
    // The output is also the middle point, so a component must not be overwritten before its last
    // use.
    MathUtils::quadraticLerpVec2(alias, p0, alias, p2, 0.5);
    expectNear(alias, {1.5, 1});
}

TEST(MathUtilsVectors, LimitShortensOnlyLongVectors) {
    Vec2 v(3, 4);
    // Returns the vector it was given, changed in place, so calls can be chained. A length of 5 is
    // under the limit of 10 and nothing moves; a limit of 2.5 then halves both components.
    EXPECT_EQ(&MathUtils::limitVec2(v, 10), &v);
    EXPECT_EQ(v, Vec2(3, 4));
    MathUtils::limitVec2(v, 2.5);
    expectNear(v, {1.5, 2});
    Vec2 zero;
    // A vector of length zero must not be divided by its length, which would fill it with NaN.
    MathUtils::limitVec2(zero, 0);
    EXPECT_EQ(zero, Vec2(0, 0));
}

TEST(MathUtilsVectors, NormalPointIsTheFootOfThePerpendicular) {
    struct Case {
        Vec2 p, a, b, want;
    };
    // The fourth case worked through: the point (0, 2) projected on (1, 1) gives 2 / 2 = 1 times
    // the direction, which is (1, 1). The first two cases show that the order of a and b does not
    // matter.
    const Case cases[] = {
        {{3, 4}, {0, 0}, {10, 0}, {3, 0}},
        {{3, 4}, {10, 0}, {0, 0}, {3, 0}},
        {{-5, 1}, {0, 0}, {10, 0}, {-5, 0}},  // beyond the segment: still on the line
        {{0, 2}, {0, 0}, {1, 1}, {1, 1}},
        {{7, 7}, {2, 3}, {2, 3}, {2, 3}},  // no line through one point: answer a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        const Vec2 got = MathUtils::getNormalPoint(c.p, c.a, c.b, true);
        expectNear(got, c.want);
        // When a and b coincide, the projection would be 0 / 0, and a NaN would spread into
        // whatever uses the point.
        EXPECT_FALSE(std::isnan(got.x) || std::isnan(got.y));
    }
}

TEST(MathUtilsLines, CheckLineVisitsBresenhamCellsInOneOrder) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        int x0, y0, x1, y1;
        Cells cells;
    };
    // Cells come in rising order along the longer axis, whichever end is given first: from (3, 1)
    // to (0, 0) the visits still start at (0, 0). Callers therefore cannot take the first cell for
    // the start of their line.
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},    {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},  // steep
        {0, 0, 3, -1, {{0, 0}, {1, 0}, {2, -1}, {3, -1}}}, {2, 2, 2, 2, {{2, 2}}},
        {0, 0, 0, -2, {{0, -2}, {0, -1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        Cells seen;
        const bool ok = MathUtils::checkLine(c.x0, c.y0, c.x1, c.y1, [&](int x, int y) {
            seen.emplace_back(x, y);
            return true;
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(seen, c.cells) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(MathUtilsLines, CheckLineStopsAtTheFirstRejectedCell) {
    int calls = 0;
    // Accepts the first cell and rejects the second, so exactly two calls show that the walk ends
    // at once.
    const bool ok = MathUtils::checkLine(0, 0, 3, 1, [&](int, int) { return ++calls < 2; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(calls, 2);
}

TEST(MathUtilsLines, CheckLineHandlesExtremeCells) {
    int calls = 0;
    // The last cell is the largest int, and a counter of that type would overflow when stepping
    // past it. The callback gives up after 10 calls, so a walk that failed to stop would fail the
    // test and not hang it.
    EXPECT_TRUE(MathUtils::checkLine(INT_MAX - 2, 0, INT_MAX, 0, [&](int x, int) {
        EXPECT_GE(x, INT_MAX - 2);
        return ++calls < 10;
    }));
    EXPECT_EQ(calls, 3);
}

TEST(MathUtilsLines, ViewConeRunsEvenlyOverTheArc) {
    const auto cone = MathUtils::createViewCone(90, 10);
    // The origin plus seven points on the arc, six equal gaps of 15 degrees for a cone of 90.
    // Index 4 is the middle one and lies on the cone's axis.
    ASSERT_EQ(cone.size(), 8u);
    // The outer points lie 45 degrees either side of the axis, so both components are 10 * cos
    // 45°, about 7.07.
    const double h = 10 * std::sqrt(0.5);
    expectNear(cone[0], {0, 0});
    expectNear(cone[1], {h, h});
    expectNear(cone[4], {0, 10});
    expectNear(cone[7], {-h, h});
    // The third argument turns the cone clockwise in maths terms: 90 degrees moves its axis from
    // +y to +x.
    const auto turned = MathUtils::createViewCone(90, 10, 90);
    expectNear(turned[1], {h, -h});
    expectNear(turned[4], {10, 0});
    expectNear(turned[7], {h, h});
}

TEST(MathUtilsLines, FastIndexOf) {
    const std::vector<int> ints{4, 5, 4, 6};
    EXPECT_EQ(MathUtils::fastIndexOf(ints, 4), 0);
    // The search begins at the given index, so the 4 at index 0 is passed over. A negative start,
    // as below, searches from the front.
    EXPECT_EQ(MathUtils::fastIndexOf(ints, 4, 1), 2);
    EXPECT_EQ(MathUtils::fastIndexOf(ints, 4, 3), -1);
    EXPECT_EQ(MathUtils::fastIndexOf(ints, 6, -5), 3);
    EXPECT_EQ(MathUtils::fastIndexOf(ints, 9), -1);

    auto shared = runtime::newRecord();
    const auto array =
        runtime::newArray({runtime::Value(1), runtime::Value("a"), runtime::Value(shared), runtime::Value()});
    EXPECT_EQ(MathUtils::fastIndexOf(*array, runtime::Value(1.0)), 0) << "1.0 equals 1";
    EXPECT_EQ(MathUtils::fastIndexOf(*array, runtime::Value(std::string("a"))), 1);
    EXPECT_EQ(MathUtils::fastIndexOf(*array, runtime::Value(shared)), 2);
    EXPECT_EQ(MathUtils::fastIndexOf(*array, runtime::Value(runtime::newRecord())), -1)
        << "identity, not content";
    // A null stored in the array can be found like any other value.
    EXPECT_EQ(MathUtils::fastIndexOf(*array, runtime::Value()), 3);
}

TEST(MathUtilsMat23, OperationsApplyAfterTheCurrentTransform) {
    const Mat23 base(1, 2, 3, 4, 5, 6);
    const Vec2 p(0.5, -1.5);

    // The expected values start from q, the point as the base already maps it. Had the new
    // operation been applied before the base, the results would differ.
    Mat23 m = base;
    MathUtils::scaleMat23(m, {2, 3});
    const Vec2 q = base.transform(p);
    expectNear(m.transform(p), {q.x * 2, q.y * 3});

    m = base;
    MathUtils::translateMat23(m, {-1, 7});
    expectNear(m.transform(p), q + Vec2(-1, 7));

    m = base;
    MathUtils::rotateMat23(m, kPi / 2);  // turns mapped points by −θ
    expectNear(m.transform(p), q.rotated(-kPi / 2));
}

TEST(MathUtilsMat23, MultiplyAppliesFirstThenSecondAndMayAlias) {
    const Mat23 first(1, 2, 3, 4, 5, 6), second(0.5, -1, 2, 0.25, -3, 1);
    Mat23 out;
    MathUtils::multiplyMat23(out, first, second);
    const Vec2 p(2, -1);
    expectNear(out.transform(p), second.transform(first.transform(p)));

    Mat23 m(1, 2, 3, 4, 5, 6);
    const Mat23 original = m;
    // All three arguments are the same matrix, so every entry has to be computed before the first
    // is written.
    MathUtils::multiplyMat23(m, m, m);
    expectNear(m.transform(p), original.transform(original.transform(p)));
    EXPECT_EQ(m, original.concat(original));
}

TEST(MathUtilsMat4, IdentityTranslateScale) {
    Mat4 m = MathUtils::createMat4();
    // In a 4x4 matrix stored as 16 numbers, the diagonal sits at the multiples of 5.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    MathUtils::scaleMat4(m, 2, 3, 4);
    MathUtils::translateMat4(m, 1, 1, 1);  // translation in the scaled frame
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[5], 3.0f);
    EXPECT_EQ(m[10], 4.0f);
    // The translation of 1 was made after scaling by 4, so it is stored as 4 along z, and as 2 and
    // 3 along x and y.
    EXPECT_EQ(m[12], 2.0f);
    EXPECT_EQ(m[13], 3.0f);
    EXPECT_EQ(m[14], 4.0f);
    EXPECT_EQ(m[15], 1.0f);
    MathUtils::identityMat4(m);
    EXPECT_EQ(m, MathUtils::createMat4());
}

TEST(MathUtilsMat4, OrthoMapsTheViewToClipSpace) {
    Mat4 m;
    // Filled with a value that belongs nowhere, so an entry the projection fails to write shows up
    // in the checks below.
    m.fill(9.0f);
    // Bottom is 800 and top is 0, which flips y: the view's origin lands in the upper left corner
    // of clip space at (-1, 1).
    MathUtils::orthoMat4(m, 0, 1280, 800, 0, -1, 1);
    const auto [x0, y0] = apply(m, 0, 0);
    const auto [x1, y1] = apply(m, 1280, 800);
    EXPECT_NEAR(x0, -1, 1e-6);
    EXPECT_NEAR(y0, 1, 1e-6);
    EXPECT_NEAR(x1, 1, 1e-6);
    EXPECT_NEAR(y1, -1, 1e-6);
    // Depth from -1 to 1 gives -2 / (1 - (-1)) = -1 for the scale and an offset of 0.
    EXPECT_EQ(m[10], -1.0f);
    EXPECT_EQ(m[14], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    for (std::size_t i : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 11u}) EXPECT_EQ(m[i], 0.0f) << i;
}
