#include "geom/Mat23.h"

#include <cmath>

namespace geom {

Mat23 Mat23::rotation(double angle) noexcept {
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    return {cs, sn, -sn, cs, 0.0, 0.0};
}

bool Mat23::singular() const noexcept {
    const double det = determinant();
    if (det == 0.0 || !std::isfinite(det)) return true;
    return !std::isfinite(1.0 / det);
}

std::optional<Mat23> Mat23::inverse() const noexcept {
    if (singular()) return std::nullopt;
    const double inv = 1.0 / determinant();
    const double ia = d * inv;
    const double ib = -b * inv;
    const double ic = -c * inv;
    const double id = a * inv;
    return Mat23{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

std::string Mat23::toString() const {
    return "{ a: " + formatNumber(a) + " b: " + formatNumber(b) + " c: " + formatNumber(c) +
           " d: " + formatNumber(d) + " tx: " + formatNumber(tx) + " ty: " + formatNumber(ty) + " }";
}

}  // namespace geom
