/*
 * Composes placements down the bone hierarchy and converts angles and pivots. A child's offset is
 * scaled by its parent, turned by the parent's angle and shifted by its position, while angles add
 * and scales and alphas multiply. A chain is therefore composed from the root down, each result
 * serving as the parent of the next.
 */
#include "engine/spriter/scml/SpatialInfo.h"

#include <cmath>
#include <numbers>

#include "runtime/Reflect.h"

namespace tarnwick::engine::spriter {

void SpatialInfo::setValues(double x_, double y_, double angle_, double scaleX_, double scaleY_, double a_, int spin_) {
    x = x_;
    y = y_;
    angle = angle_;
    scaleX = scaleX_;
    scaleY = scaleY_;
    a = a_;
    spin = spin_;
}

SpatialInfo& SpatialInfo::unmapFromParent(const SpatialInfo& parent, SpatialInfo& target) const {
    double px = parent.x, py = parent.y;
    if (x != 0 || y != 0) {
        const double sx = x * parent.scaleX;
        const double sy = y * parent.scaleY;
        const double theta = SpriterUtil::toRadians(SpriterUtil::under360(parent.angle));
        const double c = std::cos(theta), s = std::sin(theta);
        // A child at (10, 0) under a parent at (5, 5) with angle 90 and scale 2 becomes (20, 0),
        // turns to (0, 20) and lands at (5, 25).
        px = sx * c - sy * s + parent.x;
        py = sx * s + sy * c + parent.y;
    }
    // Every value is computed before any is written: the target may be either input.
    target.setValues(px, py, angle + parent.angle, scaleX * parent.scaleX, scaleY * parent.scaleY, a * parent.a, spin);
    return target;
}

SpatialInfo SpatialInfo::unmapFromParent(const SpatialInfo& parent) const {
    SpatialInfo out;
    unmapFromParent(parent, out);
    return out;
}

std::string SpatialInfo::toString() const {
    std::string out;
    for (double v : {x, y, angle, scaleX, scaleY}) {
        if (!out.empty()) out += ", ";
        out += runtime::toString(runtime::Value(v));
    }
    return out;
}

double SpriterUtil::fixRotation(double angle) { return angle == 0 ? 0 : 360 - angle; }

double SpriterUtil::toRadians(double degrees) { return degrees * std::numbers::pi / 180; }

double SpriterUtil::under360(double angle) {
    // Taking one from the ceiling keeps exact multiples at 360: 720 gives 360, and 725 gives 5.
    if (angle > 360) angle -= 360 * (std::ceil(angle / 360) - 1);
    if (angle < 0) angle += 360 * std::ceil(-angle / 360);
    return angle;
}

double SpriterUtil::normalizeRotation(double angle) { return angle / 360; }

double SpriterUtil::fixPivotY(double pivot) { return 1 - pivot; }

}  // namespace tarnwick::engine::spriter
