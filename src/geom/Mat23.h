// The engine's 2-D affine transform matrix.
//
// Six doubles (a, b, c, d, tx, ty) mapping a point (x, y) to
//     (a·x + c·y + tx, b·x + d·y + ty):
// (a, b) is the image of the x axis, (c, d) that of the y axis, (tx, ty) the translation.
// A default-constructed matrix is the identity.
#pragma once

#include <optional>
#include <string>

#include "geom/Vec2.h"

namespace geom {

struct Mat23 {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    constexpr Mat23() noexcept = default;
    constexpr Mat23(double a_, double b_, double c_, double d_, double tx_, double ty_) noexcept
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    static constexpr Mat23 identity() noexcept { return {}; }
    static constexpr Mat23 translation(double x, double y) noexcept { return {1, 0, 0, 1, x, y}; }
    static constexpr Mat23 scaling(double sx, double sy) noexcept { return {sx, 0, 0, sy, 0, 0}; }
    // Turns +x towards +y by angle radians: (a, b) = (cos, sin), (c, d) = (−sin, cos).
    static Mat23 rotation(double angle) noexcept;

    constexpr Mat23& set(const Mat23& m) noexcept { return *this = m; }
    constexpr Mat23& setIdentity() noexcept { return *this = Mat23{}; }

    // The transform that applies this matrix first and then `second`.
    constexpr Mat23 concat(const Mat23& second) const noexcept {
        return {second.a * a + second.c * b,
                second.b * a + second.d * b,
                second.a * c + second.c * d,
                second.b * c + second.d * d,
                second.a * tx + second.c * ty + second.tx,
                second.b * tx + second.d * ty + second.ty};
    }

    constexpr double determinant() const noexcept { return a * d - b * c; }
    // True when the matrix has no usable inverse: a zero or non-finite determinant, or an
    // inverse that would overflow.
    bool singular() const noexcept;
    // The inverse transform, or nothing when the matrix is singular.
    std::optional<Mat23> inverse() const noexcept;

    // The image of the point p (translation applied).
    constexpr Vec2 transform(const Vec2& p) const noexcept {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    constexpr Vec2 transformPoint(double x, double y) const noexcept { return transform({x, y}); }
    // The image of the direction v (no translation).
    constexpr Vec2 transformVector(const Vec2& v) const noexcept {
        return {a * v.x + c * v.y, b * v.x + d * v.y};
    }

    // "{ a: 1 b: 0 c: 0 d: 1 tx: 0 ty: 0 }".
    std::string toString() const;

    friend constexpr bool operator==(const Mat23&, const Mat23&) noexcept = default;
};

}  // namespace geom
