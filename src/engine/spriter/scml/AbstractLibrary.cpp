/*
 * Supplies the raising defaults of a drawing library and the geometry that turns a placement with
 * y pointing up into screen positions with y pointing down.
 */
#include "engine/spriter/scml/AbstractLibrary.h"

#include <cmath>

#include "runtime/Reflect.h"

namespace tarnwick::engine::spriter {

namespace {

[[noreturn]] void mustBeOverridden() { runtime::raise(runtime::Value("must be overrided")); }

}  // namespace

void AbstractLibrary::setRoot(std::string_view) { mustBeOverridden(); }
runtime::Value AbstractLibrary::getFile(std::string_view) { mustBeOverridden(); }
void AbstractLibrary::clear() { mustBeOverridden(); }
void AbstractLibrary::addGraphic(ScmlObject&, int, int, SpriterFile&, const SpatialInfo&, double, double) {
    mustBeOverridden();
}

// Steps from the pivot to the top-left corner, scaled and then turned, and negates y last. A 100
// by 50 image at (10, 20) with pivot (0.5, 0.5), scale 1 and angle 0 steps by (-50, 25) to (-40,
// 45) and gives (-40, -45).
SpatialInfo AbstractLibrary::compute(const SpatialInfo& p, const PivotInfo& pivot, double width, double height) const {
    const double g = SpriterUtil::under360(p.angle);
    const double r = SpriterUtil::toRadians(g);
    const double s = std::sin(r), c = std::cos(r);
    const double dx = -pivot.pivotX * width * p.scaleX;
    const double dy = (1 - pivot.pivotY) * height * p.scaleY;
    const double x = p.x + dx * c - dy * s;
    const double y = p.y + dx * s + dy * c;
    return {x, -y, g, p.scaleX, p.scaleY, p.a, p.spin};
}

// Negates y first, so the angle is negated too. For the example at compute the first corner is
// again (-40, -45); the others follow by way of top right, bottom right and bottom left.
Quadrilateral AbstractLibrary::computeRectCoordinates(const SpatialInfo& p, const PivotInfo& pivot, double width,
                                                      double height) const {
    const double r = -SpriterUtil::toRadians(SpriterUtil::under360(p.angle));
    const double s = std::sin(r), c = std::cos(r);
    const double cx = p.x, cy = -p.y;
    const double left = cx - pivot.pivotX * width * p.scaleX;
    const double top = cy - (1 - pivot.pivotY) * height * p.scaleY;
    const double w = width * p.scaleX, h = height * p.scaleY;
    auto turned = [&](double qx, double qy) {
        const double dx = qx - cx, dy = qy - cy;
        return Point{cx + dx * c - dy * s, cy + dx * s + dy * c};
    };
    return {turned(left, top), turned(left + w, top), turned(left + w, top + h), turned(left, top + h)};
}

}  // namespace tarnwick::engine::spriter
