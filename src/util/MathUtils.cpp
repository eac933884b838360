/*
 * Implements the shared maths as stateless functions that work on their arguments alone, apart
 * from a random draw taken from the runtime. Colour functions pass through two small helpers, one
 * that packs bits into a float and one that pulls out a channel. The vector functions and the 2x3
 * and 4x4 matrix operations mostly write into an object the caller supplies. The 2x3 operations
 * act after what the matrix already does, whereas the 4x4 translate and scale act before it, so
 * the order of calls has opposite meanings in the two families.
 */
#include "util/MathUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "runtime/Random.h"
#include "runtime/Reflect.h"

namespace tarnwick::util {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kColorMask = 0xFEFFFFFFu;  // clears bit 24: never a NaN pattern

// With bit 24 clear the float's eight exponent bits can't all be ones, which rules out infinities
// as well as NaNs. Opaque white 0xFFFFFFFF becomes 0xFEFFFFFF, so alpha 255 is stored as 254.
// Widening to double is exact and loses no bits.
double packedColor(std::uint32_t bits) noexcept { return std::bit_cast<float>(bits & kColorMask); }

double channel(int color, int shift) noexcept {
    return static_cast<double>((static_cast<std::uint32_t>(color) >> shift) & 0xFFu) / 255.0;
}

// How many whole ranges `normalize` steps one at a time before it jumps: beyond this the
// step-by-step loop would take too long (and for huge values never move at all).
constexpr double kMaxNormalizeSteps = 1024.0;
}  // namespace

// --- Colours ---------------------------------------------------------------------------

double MathUtils::intToFloatColor(int color) noexcept {
    return packedColor(static_cast<std::uint32_t>(color));
}

double MathUtils::colorToFloat(int r, int g, int b, int a) noexcept {
    // Converting before the shift matters: an alpha of 128 or more shifted left by 24 doesn't fit
    // a signed int. A channel above 255 spills into its neighbour; r = 256 sets the lowest bit of
    // green.
    const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    return packedColor(u(a) << 24 | u(b) << 16 | u(g) << 8 | u(r));
}

double MathUtils::extractRed(int color) noexcept { return channel(color, 16); }
double MathUtils::extractGreen(int color) noexcept { return channel(color, 8); }
double MathUtils::extractBlue(int color) noexcept { return channel(color, 0); }

// --- Angles and units ------------------------------------------------------------------

double MathUtils::radToDeg(double radians) noexcept { return 180.0 / kPi * radians; }
double MathUtils::degToRad(double degrees) noexcept { return kPi / 180.0 * degrees; }

// fmod keeps the sign of its dividend, so 360 is added and the remainder taken again to reach [0,
// 360). For example 190 stays 190 and then becomes −170, while −190 becomes 170.
double MathUtils::normalizeAngle(double degrees) noexcept {
    const double r = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    return r > 180.0 ? r - 360.0 : r;
}

// This and the next conversion undo each other only up to a full turn: converting an angle there
// and back gives the same direction, but a value 2π higher or lower.
double MathUtils::napeAngleToBrill(double angle) noexcept { return -angle - kPi; }
double MathUtils::brillAngleToNape(double angle) noexcept { return kPi - angle; }

// --- Scalars ---------------------------------------------------------------------------

double MathUtils::clamp(double value, double min, double max) noexcept {
    // Comparisons with NaN are false, so without this test a NaN value would slip through min and
    // max and come out as min.
    if (std::isnan(value) || std::isnan(min) || std::isnan(max)) return std::nan("");
    return std::max(min, std::min(value, max));
}

// Written with min and max rather than std::clamp, which is undefined when min exceeds max; here
// min wins.
int MathUtils::clampInt(int value, int min, int max) noexcept { return std::max(min, std::min(value, max)); }

int MathUtils::sign(double x) noexcept { return x > 0 ? 1 : x < 0 ? -1 : 0; }

bool MathUtils::approximately(double a, double b, double tolerance) noexcept {
    return b - tolerance <= a && a <= b + tolerance;
}

bool MathUtils::atleastVeryCloseTo(double a, double b, double tolerance) noexcept {
    return approximately(a, b, tolerance);
}

bool MathUtils::within(double value, double min, double max) noexcept { return min <= value && value <= max; }

double MathUtils::randomBetween(double a, double b) noexcept {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    return lo + runtime::random() * (hi - lo);
}

// Negates in unsigned arithmetic, because negating the most negative int would overflow.
int MathUtils::fastAbs(int x) noexcept {
    const auto u = static_cast<std::uint32_t>(x);
    return static_cast<int>(x < 0 ? 0u - u : u);
}

int MathUtils::fastFloor(double x) noexcept { return runtime::truncToInt(x); }

int MathUtils::closestPow2(int n) noexcept {
    constexpr int kLargest = 1 << 30;
    // Starting at 2 gives zero and negative requests the answer 2; a request of 5 goes 2, 4, 8.
    // The kLargest test in the loop stops the doubling before it would overflow an int.
    int p = 2;
    while (p < n && p < kLargest) p *= 2;
    return p;
}

double MathUtils::normalize(double value, double min, double max) noexcept {
    const double range = max - min;
    // Writing !(max > min) also rejects NaN bounds. The loops below need a positive, finite range,
    // or they might never end. With bounds 0 and 360, 370 gives 10 and 0 gives 360. After the fmod
    // jump the value may still lie below min, since fmod keeps the sign, and the loops finish the
    // job.
    if (!(max > min) || !std::isfinite(range) || !std::isfinite(value)) return value;
    // Far outside, jump to within a range or two first; near ones keep the exact
    // step-by-step rounding.
    if (std::fabs(value - min) > range * kMaxNormalizeSteps) value = min + std::fmod(value - min, range);
    while (value <= min) value += range;
    while (value > max) value -= range;
    return value;
}

double MathUtils::map(double value, double inMin, double inMax, double outMin, double outMax) noexcept {
    // For example, 5 from [0, 10] onto [100, 200] gives 150, and 15 carries on past the end to
    // 250.
    return outMin + (value - inMin) / (inMax - inMin) * (outMax - outMin);
}

// --- Vectors and lines -----------------------------------------------------------------

geom::Vec2& MathUtils::lerpVec2(geom::Vec2& out, const geom::Vec2& from, const geom::Vec2& to,
                                double t) noexcept {
    // Both coordinates are computed before out is written, since out may be one of the inputs.
    const double x = from.x + (to.x - from.x) * t;
    const double y = from.y + (to.y - from.y) * t;
    return out.setxy(x, y);
}

geom::Vec2& MathUtils::quadraticLerpVec2(geom::Vec2& out, const geom::Vec2& p0, const geom::Vec2& p1,
                                         const geom::Vec2& p2, double t) noexcept {
    t = clamp(t, 0.0, 1.0);
    const double u = 1.0 - t;
    // The weights sum to 1; at t = 0.5 they are 0.25, 0.5 and 0.25. The curve starts at p0 and
    // ends at p2, and p1 only pulls it.
    const double w0 = u * u, w1 = 2.0 * u * t, w2 = t * t;
    const double x = w0 * p0.x + w1 * p1.x + w2 * p2.x;
    const double y = w0 * p0.y + w1 * p1.y + w2 * p2.y;
    return out.setxy(x, y);
}

geom::Vec2& MathUtils::limitVec2(geom::Vec2& v, double max) noexcept {
    // Comparing squares spares short vectors a square root. A zero vector never gets as far as
    // normalise, because 0 is not greater than max * max.
    if (v.lengthSq() > max * max) v.normalise().muleq(max);
    return v;
}

geom::Vec2 MathUtils::getNormalPoint(const geom::Vec2& p, const geom::Vec2& a, const geom::Vec2& b,
                                     bool /*weak*/) noexcept {
    if (a == b) return a;
    const geom::Vec2 ap = p - a;
    // With a unit direction the dot product is the distance along the line from a. For p (3, 4), a
    // (0, 0) and b (10, 0) it is 3, giving (3, 0). Nothing limits it to the stretch between a and
    // b.
    const geom::Vec2 ab = (b - a).normalise();
    return a + ab * ap.dot(ab);
}

std::array<geom::Vec2, 8> MathUtils::createViewCone(double fov, double length, double offset) {
    std::array<geom::Vec2, 8> cone{};
    const double start = -0.5 * fov - offset;
    for (int i = 0; i < 7; ++i) {
        // Seven points leave six gaps, hence the division by 6. A fov of 90 with no offset runs
        // from −45 to 45 in steps of 15, and i = 3 lands straight ahead at (0, length). Positive
        // angles lean toward −x because of the negated sine.
        const double angle = (fov * i / 6.0 + start) * kPi / 180.0;
        cone[static_cast<std::size_t>(i) + 1] = {-std::sin(angle) * length, std::cos(angle) * length};
    }
    return cone;
}

int MathUtils::fastIndexOf(const runtime::Array& array, const runtime::Value& item, int start) {
    return fastIndexOf(array.items, item, start);
}

// --- 2x3 matrices ----------------------------------------------------------------------

void MathUtils::scaleMat23(geom::Mat23& m, const geom::Vec2& s) noexcept {
    // a, c and tx make up the mapped x, and b, d and ty the mapped y, so each group takes its own
    // factor. The translation is scaled too.
    m.a *= s.x;
    m.b *= s.y;
    m.c *= s.x;
    m.d *= s.y;
    m.tx *= s.x;
    m.ty *= s.y;
}

void MathUtils::translateMat23(geom::Mat23& m, const geom::Vec2& t) noexcept {
    m.tx += t.x;
    m.ty += t.y;
}

void MathUtils::rotateMat23(geom::Mat23& m, double theta) noexcept {
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    // The old values are kept because each pair mixes both of its members: m.b needs a as it was
    // before the line above changed it. From the identity, a quarter turn sends (1, 0) to (0, −1).
    const geom::Mat23 o = m;
    m.a = o.a * cs + o.b * sn;
    m.b = o.b * cs - o.a * sn;
    m.c = o.c * cs + o.d * sn;
    m.d = o.d * cs - o.c * sn;
    m.tx = o.tx * cs + o.ty * sn;
    m.ty = o.ty * cs - o.tx * sn;
}

void MathUtils::multiplyMat23(geom::Mat23& out, const geom::Mat23& first,
                              const geom::Mat23& second) noexcept {
    out = first.concat(second);  // concat reads all twelve inputs before out is written
}

// --- 4x4 matrices ----------------------------------------------------------------------

Mat4 MathUtils::createMat4() noexcept {
    Mat4 m;
    // A Mat4 declared this way starts with undefined contents, so identityMat4 has to write all
    // sixteen elements.
    identityMat4(m);
    return m;
}

void MathUtils::identityMat4(Mat4& m) noexcept {
    m.fill(0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void MathUtils::translateMat4(Mat4& m, double x, double y, double z) noexcept {
    for (std::size_t r = 0; r < 4; ++r) {
        // Only the last column changes, and each row reads its own elements, so updating in place
        // is fine. The offset passes through the existing matrix: after a scale by 2, moving x by
        // 3 shifts the result by 6.
        const double v = double(m[r]) * x + double(m[4 + r]) * y + double(m[8 + r]) * z + double(m[12 + r]);
        m[12 + r] = static_cast<float>(v);
    }
}

void MathUtils::scaleMat4(Mat4& m, double x, double y, double z) noexcept {
    for (std::size_t r = 0; r < 4; ++r) {
        // Scales the first three columns and leaves the translation alone, unlike scaleMat23.
        m[r] = static_cast<float>(double(m[r]) * x);
        m[4 + r] = static_cast<float>(double(m[4 + r]) * y);
        m[8 + r] = static_cast<float>(double(m[8 + r]) * z);
    }
}

void MathUtils::orthoMat4(Mat4& out, double left, double right, double bottom, double top, double near,
                          double far) noexcept {
    // The reciprocals are of left minus right and so on, hence the −2 factors below. With left 0
    // and right 800, out[0] is 0.0025 and out[12] is −1, so x = 0 maps to −1 and x = 800 to 1. A z
    // of −near maps to −1.
    const double lr = 1.0 / (left - right);
    const double bt = 1.0 / (bottom - top);
    const double nf = 1.0 / (near - far);
    out.fill(0.0f);
    out[0] = static_cast<float>(-2.0 * lr);
    out[5] = static_cast<float>(-2.0 * bt);
    out[10] = static_cast<float>(2.0 * nf);
    out[12] = static_cast<float>((left + right) * lr);
    out[13] = static_cast<float>((top + bottom) * bt);
    out[14] = static_cast<float>((far + near) * nf);
    out[15] = 1.0f;
}

}  // namespace tarnwick::util
