// Maths shared by the whole engine: colour packing for vertex colours, angle and unit
// conversions between the engine and the physics kit, scalar clamps and interpolations,
// vector helpers, power-of-two rounding for texture sizes, an integer line walk, a view-cone
// outline, 2x3 matrix operations and the 4x4 matrix builders of the renderer.
//
// Sections: colours, angles and units, scalars, vectors and lines, 2x3 matrices,
// 4x4 matrices.
//
// Conventions: lengths in game units (128 pixels each), engine angles in radians with 0
// facing +y; the physics kit's angle φ and the engine's θ convert as θ = −φ − π and
// φ = π − θ. A 2x3 matrix maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
#pragma once

#include <cmath>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "geom/Mat23.h"
#include "geom/Vec2.h"
#include "runtime/Objects.h"

namespace tarnwick::util {

// A 4x4 matrix as OpenGL takes it: sixteen floats, column-major (element 4·column + row),
// so 12, 13, 14 hold the translation. Computed in double precision, stored as float.
using Mat4 = std::array<float, 16>;

class MathUtils {
public:
    static constexpr double pi2 = 6.283185307179586;

    // --- Colours ----------------------------------------------------------------------
    // A packed colour is a float whose bits hold R (bits 0-7), G, B, A (bits 24-31), with
    // bit 24 always cleared so the pattern never reads as a NaN.
    static double intToFloatColor(int color) noexcept;
    // Channels 0-255 each; they are combined without masking. Alpha loses its lowest bit.
    static double colorToFloat(int r, int g, int b, int a) noexcept;
    // Channel of a 0xRRGGBB colour as 0..1.
    static double extractRed(int color) noexcept;
    static double extractGreen(int color) noexcept;
    static double extractBlue(int color) noexcept;

    // --- Angles and units -------------------------------------------------------------
    static double radToDeg(double radians) noexcept;
    static double degToRad(double degrees) noexcept;
    static double gameUnitsToPixels(double units) noexcept { return units * 128.0; }
    static double pixelsToGameUnits(double pixels) noexcept { return pixels * 0.0078125; }
    // Degrees into (−180, 180]; −180 becomes 180.
    static double normalizeAngle(double degrees) noexcept;
    static double napeAngleToBrill(double angle) noexcept;  // −angle − π
    static double brillAngleToNape(double angle) noexcept;  // π − angle

    // --- Scalars ----------------------------------------------------------------------
    // max(min, min(value, max)): when the bounds cross, min wins; NaN in gives NaN out.
    static double clamp(double value, double min, double max) noexcept;
    static int clampInt(int value, int min, int max) noexcept;
    static int sign(double x) noexcept;  // 1, −1, or 0 (also for NaN)
    // b − tolerance ≤ a ≤ b + tolerance, both bounds inclusive; false with any NaN.
    static bool approximately(double a, double b, double tolerance) noexcept;
    static bool atleastVeryCloseTo(double a, double b, double tolerance = 0.0001) noexcept;
    static bool within(double value, double min, double max) noexcept;  // inclusive
    // Uniform in [min(a, b), max(a, b)) from the game's random source.
    static double randomBetween(double a, double b) noexcept;
    // |x|; the most negative integer comes back unchanged.
    static int fastAbs(int x) noexcept;
    // Truncates toward zero (−1.5 gives −1), wrapping into 32 bits like a machine cast.
    static int fastFloor(double x) noexcept;
    // The nearest whole number, halves rounded up (toward +infinity): 2.5 → 3, −2.5 → −2.
    static double roundHalfUp(double x) noexcept { return std::floor(x + 0.5); }
    // The smallest power of two ≥ n, at least 2 and at most 2^30 (the largest that an int
    // holds): a request beyond 2^30 gets 2^30.
    static int closestPow2(int n) noexcept;
    // Wraps value into (min, max] by whole ranges; a value equal to min comes back as max.
    // Without a usable range (max not above min, or a non-finite bound) or for a
    // non-finite value, the value comes back unchanged.
    static double normalize(double value, double min, double max) noexcept;
    // Linear remapping of [inMin, inMax] onto [outMin, outMax], not clamped.
    static double map(double value, double inMin, double inMax, double outMin, double outMax) noexcept;
    static double lerp(double from, double to, double t) noexcept { return from + (to - from) * t; }
    static int minInt(int a, int b) noexcept { return a < b ? a : b; }
    static int maxInt(int a, int b) noexcept { return a > b ? a : b; }

    // --- Vectors and lines ------------------------------------------------------------
    // out = from + (to − from)·t, t not clamped; out may be from or to. Returns out.
    static geom::Vec2& lerpVec2(geom::Vec2& out, const geom::Vec2& from, const geom::Vec2& to,
                                double t) noexcept;
    // Quadratic Bézier through p0, p1, p2 at t clamped to [0, 1]; out may be a point.
    static geom::Vec2& quadraticLerpVec2(geom::Vec2& out, const geom::Vec2& p0, const geom::Vec2& p1,
                                         const geom::Vec2& p2, double t) noexcept;
    // Shortens v in place to length max when it is longer. Returns v.
    static geom::Vec2& limitVec2(geom::Vec2& v, double max) noexcept;
    // The foot of the perpendicular from p onto the line through a and b. When a equals b
    // there is no line: the answer is a. `weak` is accepted for the pooled-vector form of
    // the call and ignored.
    static geom::Vec2 getNormalPoint(const geom::Vec2& p, const geom::Vec2& a, const geom::Vec2& b,
                                     bool weak = false) noexcept;
    // Walks the integer cells of the line from (x0, y0) to (x1, y1) with Bresenham's
    // algorithm, calling visit(x, y) for each; stops with false at the first cell visit
    // rejects, true when every cell passed. The walk always runs from the endpoint with
    // the smaller major coordinate, so both directions visit the same cells in the same
    // order.
    template <class Visit>
    static bool checkLine(int x0, int y0, int x1, int y1, Visit&& visit);
    // The outline of a view fan: (0, 0) then 7 points on the arc of radius length, evenly
    // from −fov/2 − offset to fov/2 − offset degrees, angle 0 along +y.
    static std::array<geom::Vec2, 8> createViewCone(double fov, double length, double offset = 0.0);
    // Index of the first element equal to item at or after start, or −1. A negative start
    // searches from 0.
    template <class T, class U>
    static int fastIndexOf(const std::vector<T>& array, const U& item, int start = 0);
    // The same over an untyped array: identical objects, equal numbers (1 equals 1.0), equal
    // strings, or both null.
    static int fastIndexOf(const runtime::Array& array, const runtime::Value& item, int start = 0);

    // --- 2x3 matrices (in place; applied after what the matrix already holds) ---------
    static void scaleMat23(geom::Mat23& m, const geom::Vec2& s) noexcept;
    static void translateMat23(geom::Mat23& m, const geom::Vec2& t) noexcept;
    // Turns the mapped points by −θ.
    static void rotateMat23(geom::Mat23& m, double theta) noexcept;
    // out = first, then second. out may be first or second.
    static void multiplyMat23(geom::Mat23& out, const geom::Mat23& first, const geom::Mat23& second) noexcept;

    // --- 4x4 matrices -----------------------------------------------------------------
    static Mat4 createMat4() noexcept;
    static void identityMat4(Mat4& m) noexcept;
    // m = m · translation(x, y, z).
    static void translateMat4(Mat4& m, double x, double y, double z) noexcept;
    // m = m · scale(x, y, z).
    static void scaleMat4(Mat4& m, double x, double y, double z) noexcept;
    // OpenGL's orthographic projection.
    static void orthoMat4(Mat4& out, double left, double right, double bottom, double top, double near,
                          double far) noexcept;
};

// --- Templates ---------------------------------------------------------------------------

template <class Visit>
bool MathUtils::checkLine(int x0, int y0, int x1, int y1, Visit&& visit) {
    // 64-bit throughout: the differences and the loop bound of extreme cells stay in range.
    std::int64_t ax = x0, ay = y0, bx = x1, by = y1;
    const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t dx = bx - ax;
    const std::int64_t dy = std::llabs(by - ay);
    std::int64_t error = dx / 2;
    const std::int64_t ystep = ay < by ? 1 : -1;
    std::int64_t y = ay;
    for (std::int64_t x = ax; x <= bx; ++x) {
        const bool pass = steep ? visit(static_cast<int>(y), static_cast<int>(x))
                                : visit(static_cast<int>(x), static_cast<int>(y));
        if (!pass) return false;
        error -= dy;
        if (error < 0) {
            y += ystep;
            error += dx;
        }
    }
    return true;
}

template <class T, class U>
int MathUtils::fastIndexOf(const std::vector<T>& array, const U& item, int start) {
    const int n = static_cast<int>(array.size());
    for (int i = start < 0 ? 0 : start; i < n; ++i)
        if (array[static_cast<std::size_t>(i)] == item) return i;
    return -1;
}

}  // namespace tarnwick::util
