/*
 * Evaluates an easing curve in two steps: solve x(t) = x for t, then take y(t).
 */
#include "engine/core/KeySpline.h"

namespace tarnwick::engine::core {

KeySpline KeySpline::fromArray(std::span<const double> points) noexcept {
    const auto at = [&](std::size_t i) { return i < points.size() ? points[i] : 0.0; };
    return {at(0), at(1), at(2), at(3)};
}

double KeySpline::get(double x) const noexcept {
    // On a diagonal curve x(t) and y(t) are the same polynomial, so no solving is needed.
    if (mx1 == my1 && mx2 == my2) return x;
    return calcBezier(getForX(x), my1, my2);
}

double KeySpline::getForX(double x) const noexcept {
    double t = x;
    for (int i = 0; i < 3; ++i) {
        const double slope = getSlope(t, mx1, mx2);
        // Avoids a division by zero: easeOut at x = 0 has slope 0, so t stays 0.
        if (slope == 0.0) break;
        t -= (calcBezier(t, mx1, mx2) - x) / slope;
    }
    return t;
}

}  // namespace tarnwick::engine::core
