/*
 * Ranks directions by quadrant first, then by cross product inside a quadrant, so no angle is
 * computed.
 */
#include "util/CompareSlope.h"

namespace tarnwick::util {

int CompareSlope::quadrant(double x, double y) noexcept {
    if (x > 0) return y >= 0 ? 1 : 2;
    if (x < 0) return y < 0 ? 3 : 4;
    if (x == 0) {
        if (y > 0) return 1;
        if (y < 0) return 2;
    }
    return 0;
}

int CompareSlope::compareSlope(const geom::Vec2& a, const geom::Vec2& b) noexcept {
    const int qa = quadrant(a.x, a.y);
    const int qb = quadrant(b.x, b.y);
    if (qa != qb) return qa - qb;
    // For a = (1, 2) and b = (2, 1), 1 < 4 gives -1: the steeper a sorts first.
    const double ab = a.x * b.y;
    const double ba = b.x * a.y;
    if (ab > ba) return 1;
    if (ab < ba) return -1;
    if (a.y > b.y) return -1;
    if (a.y < b.y) return 1;
    return 0;
}

}  // namespace tarnwick::util
