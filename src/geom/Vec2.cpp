/*
 * Holds the maths and text output of the 2-D vector that are not inline. unit and rotated copy the
 * vector and run normalise and rotate on the copy, so both forms share one piece of arithmetic.
 * toString builds its text from formatNumber, called once for x and once for y.
 */
#include "geom/Vec2.h"

#include <charconv>
#include <cmath>

namespace geom {

Vec2 Vec2::fromPolar(double length, double angle, bool /*weak*/) noexcept {
    return {length * std::cos(angle), length * std::sin(angle)};
}

double Vec2::length() const noexcept { return std::sqrt(lengthSq()); }

double Vec2::angle() const noexcept {
    if (x == 0.0 && y == 0.0) return 0.0;
    return std::atan2(y, x);
}

double Vec2::distance(const Vec2& a, const Vec2& b) noexcept { return std::sqrt(dsq(a, b)); }

Vec2 Vec2::unit(bool /*weak*/) const noexcept {
    Vec2 u = *this;
    return u.normalise();
}

Vec2 Vec2::rotated(double angle) const noexcept {
    Vec2 r = *this;
    return r.rotate(angle);
}

Vec2& Vec2::normalise() noexcept {
    const double len = length();
    if (len == 0.0) return *this;
    x /= len;
    y /= len;
    return *this;
}

Vec2& Vec2::setLength(double newLength) noexcept {
    const double len = length();
    if (len == 0.0) return *this;
    return muleq(newLength / len);
}

Vec2& Vec2::rotate(double angle) noexcept {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The new x waits in nx because the next line still needs the old one: (1, 0) turned a quarter
    // gives nx of about 0 and y of 1.
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
    return *this;
}

std::string Vec2::toString() const { return "{ x: " + formatNumber(x) + " y: " + formatNumber(y) + " }"; }

// Matches the text form of numbers in the rest of the engine: whole numbers below 1e15
// as integers, everything else as the shortest round-trip decimal.
std::string formatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    // The bound also keeps the cast to long long in range. Zero is handled before the cast, which
    // would lose the sign of -0.0.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        if (v == 0.0) return std::signbit(v) ? "-0" : "0";
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace geom
