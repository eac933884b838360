// The engine's general 2-D vector: positions, directions, velocities, ray results.
//
// A plain value of two doubles. Code written against a pooled vector reads the same here:
// `Vec2::get(x, y, weak)` returns a value and `dispose()` does nothing. There is no shared
// pool and no weak temporary that dies in a later call; the `weak` arguments are accepted
// and ignored. Where two holders must see one vector, they share it through an explicit
// handle of their own, never through this type.
//
// In-place operations (`addeq`, `muleq`, `normalise`, `rotate`, ...) change the vector and
// return it; the others return a new value and leave the vector unchanged.
#pragma once

#include <string>

namespace geom {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() noexcept = default;
    constexpr Vec2(double x_, double y_) noexcept : x(x_), y(y_) {}

    // --- Pool-shaped construction (no pool behind it) --------------------------------
    static constexpr Vec2 get(double x = 0.0, double y = 0.0, bool /*weak*/ = false) noexcept {
        return {x, y};
    }
    static constexpr Vec2 weak(double x = 0.0, double y = 0.0) noexcept { return {x, y}; }
    // (length · cos angle, length · sin angle).
    static Vec2 fromPolar(double length, double angle, bool weak = false) noexcept;
    constexpr void dispose() const noexcept {}
    constexpr Vec2 copy(bool /*weak*/ = false) const noexcept { return *this; }

    // --- Assignment -------------------------------------------------------------------
    constexpr Vec2& set(const Vec2& v) noexcept {
        x = v.x;
        y = v.y;
        return *this;
    }
    constexpr Vec2& setxy(double nx, double ny) noexcept {
        x = nx;
        y = ny;
        return *this;
    }

    // --- Measures ---------------------------------------------------------------------
    double length() const noexcept;
    constexpr double lengthSq() const noexcept { return x * x + y * y; }
    constexpr double lsq() const noexcept { return lengthSq(); }
    // atan2(y, x); 0 for the zero vector.
    double angle() const noexcept;
    constexpr double dot(const Vec2& v) const noexcept { return x * v.x + y * v.y; }
    // The z component of the 3-D cross product: x·v.y − y·v.x.
    constexpr double cross(const Vec2& v) const noexcept { return x * v.y - y * v.x; }
    static double distance(const Vec2& a, const Vec2& b) noexcept;
    // Squared distance.
    static constexpr double dsq(const Vec2& a, const Vec2& b) noexcept {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    }

    // --- New values -------------------------------------------------------------------
    constexpr Vec2 add(const Vec2& v, bool /*weak*/ = false) const noexcept { return {x + v.x, y + v.y}; }
    constexpr Vec2 sub(const Vec2& v, bool /*weak*/ = false) const noexcept { return {x - v.x, y - v.y}; }
    constexpr Vec2 mul(double s, bool /*weak*/ = false) const noexcept { return {x * s, y * s}; }
    // this + v · s.
    constexpr Vec2 addMul(const Vec2& v, double s, bool /*weak*/ = false) const noexcept {
        return {x + v.x * s, y + v.y * s};
    }
    // (−y, x): turned a quarter towards +y.
    constexpr Vec2 perp(bool /*weak*/ = false) const noexcept { return {-y, x}; }
    // The unit vector of the same direction; the zero vector stays zero.
    Vec2 unit(bool weak = false) const noexcept;
    // Turned by angle radians from +x towards +y.
    Vec2 rotated(double angle) const noexcept;

    // --- In place ---------------------------------------------------------------------
    constexpr Vec2& addeq(const Vec2& v) noexcept {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Vec2& subeq(const Vec2& v) noexcept {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Vec2& muleq(double s) noexcept {
        x *= s;
        y *= s;
        return *this;
    }
    // Scales to length 1. The zero vector (which has no direction) is left unchanged
    // rather than turned into NaNs.
    Vec2& normalise() noexcept;
    // Keeps the direction, sets the length. The zero vector is left unchanged.
    Vec2& setLength(double length) noexcept;
    // Turns by angle radians from +x towards +y.
    Vec2& rotate(double angle) noexcept;

    // "{ x: " + x + " y: " + y + " }", numbers in their shortest round-trip decimal form
    // (a whole number without a fraction).
    std::string toString() const;

    // --- Operators --------------------------------------------------------------------
    constexpr Vec2 operator-() const noexcept { return {-x, -y}; }
    constexpr Vec2& operator+=(const Vec2& v) noexcept { return addeq(v); }
    constexpr Vec2& operator-=(const Vec2& v) noexcept { return subeq(v); }
    constexpr Vec2& operator*=(double s) noexcept { return muleq(s); }
    constexpr Vec2& operator/=(double s) noexcept {
        x /= s;
        y /= s;
        return *this;
    }
    friend constexpr Vec2 operator+(const Vec2& a, const Vec2& b) noexcept { return a.add(b); }
    friend constexpr Vec2 operator-(const Vec2& a, const Vec2& b) noexcept { return a.sub(b); }
    friend constexpr Vec2 operator*(const Vec2& a, double s) noexcept { return a.mul(s); }
    friend constexpr Vec2 operator*(double s, const Vec2& a) noexcept { return a.mul(s); }
    friend constexpr Vec2 operator/(const Vec2& a, double s) noexcept { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(const Vec2& a, const Vec2& b) noexcept = default;
};

// Shortest decimal text that reads back as the same double; whole numbers print without
// a fraction ("1", "-0.5", "1e+21").
std::string formatNumber(double v);

}  // namespace geom
