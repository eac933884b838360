// One easing curve: a cubic Bézier timing curve from (0, 0) to (1, 1) with two free control
// points (mx1, my1) and (mx2, my2), as in the cubic-bezier() timing function of CSS.
// `get` maps a tween's linear progress to its eased progress.
#pragma once

#include <span>

namespace tarnwick::engine::core {

class KeySpline {
public:
    // Stored as given: nothing is validated or clamped.
    constexpr KeySpline(double x1, double y1, double x2, double y2) noexcept
        : mx1(x1), my1(y1), mx2(x2), my2(y2) {}
    // From a control-point array (x1, y1, x2, y2); elements the array lacks count as 0.
    static KeySpline fromArray(std::span<const double> points) noexcept;

    // The eased value y for the input x. Inputs outside 0 to 1 are not clamped: the curve's
    // polynomials extrapolate. A diagonal curve (mx1 = my1 and mx2 = my2) returns x as is.
    // Allocation-free; at most three slope and three curve evaluations.
    double get(double x) const noexcept;
    // The curve parameter t with x(t) = x: three Newton–Raphson steps from t = x, stopping
    // early at a zero slope. No clamping, no convergence test.
    double getForX(double x) const noexcept;

    static constexpr double a(double a1, double a2) noexcept { return 1.0 - 3.0 * a2 + 3.0 * a1; }
    static constexpr double b(double a1, double a2) noexcept { return 3.0 * a2 - 6.0 * a1; }
    static constexpr double c(double a1) noexcept { return 3.0 * a1; }
    // One coordinate of the curve at parameter t: (mx1, mx2) gives x(t), (my1, my2) y(t).
    static constexpr double calcBezier(double t, double a1, double a2) noexcept {
        return ((a(a1, a2) * t + b(a1, a2)) * t + c(a1)) * t;
    }
    // d/dt of that coordinate.
    static constexpr double getSlope(double t, double a1, double a2) noexcept {
        return 3.0 * a(a1, a2) * t * t + 2.0 * b(a1, a2) * t + c(a1);
    }

    double mx1;
    double my1;
    double mx2;
    double my2;
};

}  // namespace tarnwick::engine::core
