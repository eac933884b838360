/*
 * Tests an ordering of 2D directions by quadrant first and by slope within a quadrant. The
 * quadrant numbers and single comparisons are checked on their own, then the ordering is handed to
 * a sort, which must sweep once round the circle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/CompareSlope.h"

using geom::Vec2;
using tarnwick::util::CompareSlope;

TEST(CompareSlope, QuadrantsIncludeTheirAxes) {
    struct Case {
        double x, y;
        int q;
    };
    // Each axis belongs to exactly one quadrant, and the origin and NaN get 0, which is none of
    // them.
    const Case cases[] = {
        {0, 5, 1},   {3, 0, 1},  {2, 2, 1},  {0, -5, 2}, {3, -1, 2},
        {-3, -1, 3}, {-3, 0, 4}, {-3, 2, 4}, {0, 0, 0},  {std::nan(""), 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareSlope::quadrant(c.x, c.y), c.q) << c.x << ", " << c.y;
}

TEST(CompareSlope, Comparisons) {
    struct Case {
        Vec2 a, b;
        int want;
    };
    // Different quadrants give the difference of their numbers, here 1 - 3 = -2, so callers may
    // rely only on the sign.
    const Case cases[] = {
        {{1, 0}, {-1, -1}, -2},  // across quadrants: the plain difference
        {{-1, 1}, {1, 0}, 3},   {{0, 1}, {1, 0}, -1},
        {{1, 0}, {0, 1}, 1},    {{2, 2}, {1, 1}, -1},  // collinear: the larger y first
        {{3, 0}, {1, 0}, 0},    {{0, -2}, {0, -1}, 1},
        {{0, 2}, {0, 1}, -1},   {{0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareSlope::compareSlope(c.a, c.b), c.want) << c.a.toString() << " vs " << c.b.toString();
}

TEST(CompareSlope, SortSweepsByDecreasingAngleFromPlusY) {
    std::vector<Vec2> dirs;
    for (int deg = -179; deg <= 180; deg += 7) {
        const double r = deg * M_PI / 180;
        dirs.push_back({std::cos(r), std::sin(r)});
    }
    // The zero vector has quadrant 0 and therefore sorts before every real direction.
    dirs.push_back({0, 0});
    std::sort(dirs.begin(), dirs.end(), CompareSlope::less);
    EXPECT_EQ(dirs.front(), Vec2(0, 0));
    // From +y the sweep runs clockwise in maths terms: the angle, unwrapped, keeps falling.
    double prev = INFINITY;
    for (std::size_t i = 1; i < dirs.size(); ++i) {
        double a = std::atan2(dirs[i].y, dirs[i].x);
        if (a > M_PI / 2) a -= 2 * M_PI;  // 180°..90° come last, below −180°
        EXPECT_LT(a, prev) << i;
        prev = a;
    }
}
