/*
 * Feeds number sequences to two sliding-window averages, one for plain values and one for angles
 * in radians, and checks what they report as values enter and leave the window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "util/MovingAverage.h"

using tarnwick::util::MovingAverage;
using tarnwick::util::MovingAverageAngle;

TEST(MovingAverage, AveragesTheLastPeriodValues) {
    struct Case {
        int period;
        std::vector<double> values;
        std::vector<double> averages;  // after each addition
    };
    // With period 4 the fifth value pushes out the first 2, so the last average is (2 + 2 + 2 +
    // 10) / 4 = 4. Periods of zero or below average to 0 whatever is added.
    const Case cases[] = {
        {3, {1, 2, 3, 4}, {1, 1.5, 2, 3}},
        {1, {5, -2, 7}, {5, -2, 7}},
        {0, {5, 6}, {0, 0}},
        {-2, {5, 6}, {0, 0}},
        {4, {2, 2, 2, 2, 10}, {2, 2, 2, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        MovingAverage avg(c.period);
        EXPECT_EQ(avg.getAverage(), 0);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            avg.add(c.values[i]);
            EXPECT_DOUBLE_EQ(avg.getAverage(), c.averages[i]) << "period " << c.period << " step " << i;
        }
        EXPECT_LE(avg.count(), std::max(c.period, 0));
    }
}

TEST(MovingAverageAngle, AveragesDirectionsAcrossTheSeam) {
    MovingAverageAngle fresh(4);
    EXPECT_EQ(fresh.getAverage(), 0);

    // A plain mean of 3 and -3 would be 0, the opposite direction. Both π and -π name the right
    // answer, hence fabs.
    MovingAverageAngle seam(4);
    seam.add(3);
    seam.add(-3);
    EXPECT_NEAR(std::fabs(seam.getAverage()), std::numbers::pi, 1e-12);

    MovingAverageAngle one(4);
    one.add(0.5);
    EXPECT_NEAR(one.getAverage(), 0.5, 1e-12);

    MovingAverageAngle window(2);
    for (double a : {2.0, 1.0, -1.0}) window.add(a);  // 2.0 has left the window
    EXPECT_NEAR(window.getAverage(), 0, 1e-12);

    // 0 and π cancel out and have no mean direction, so only a finite result is required.
    MovingAverageAngle opposite(2);
    opposite.add(0);
    opposite.add(std::numbers::pi);
    EXPECT_TRUE(std::isfinite(opposite.getAverage()));
}
