// Orders 2-D directions by angle without trigonometry: a sort comparator for rays.
//
// Ascending by `compareSlope` puts the zero vector first, then sweeps by decreasing angle
// (measured from +x towards +y) starting on the +y axis: 90° down to 0°, on below 0° to
// −90°, then −90° towards −180°, then 180° towards 90°. On a screen whose y axis points
// down this is a counter-clockwise sweep starting straight down.
#pragma once

#include "geom/Vec2.h"

namespace tarnwick::util {

class CompareSlope {
public:
    // 1: x > 0, y ≥ 0 or x = 0, y > 0.  2: x ≥ 0, y < 0 (x = 0 included).
    // 3: x < 0, y < 0.  4: x < 0, y ≥ 0.  0: the zero vector (and NaN coordinates).
    static int quadrant(double x, double y) noexcept;
    // Negative when a sorts before b, positive after, 0 when neither. Across quadrants the
    // plain difference of the quadrant numbers (−4 to 4).
    static int compareSlope(const geom::Vec2& a, const geom::Vec2& b) noexcept;
    // compareSlope(a, b) < 0, for std::sort and friends.
    static bool less(const geom::Vec2& a, const geom::Vec2& b) noexcept { return compareSlope(a, b) < 0; }
};

}  // namespace tarnwick::util
