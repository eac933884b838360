// Smoothing of noisy streams: the mean of the last n numbers, and the mean direction of the
// last n angles (averaged as unit vectors, so 179° and −179° average to 180°, not 0°).
#pragma once

#include <deque>

namespace tarnwick::util {

class MovingAverage {
public:
    // A window of `period` values; a period of 0 or less keeps none.
    explicit MovingAverage(int period) : period_(period) {}

    // Adds value and drops the oldest value when the window overflows.
    void add(double value);
    // The mean of the values in the window (fewer than period until it fills); 0 when empty.
    double getAverage() const noexcept;

    int period() const noexcept { return period_; }
    int count() const noexcept { return static_cast<int>(window_.size()); }
    // Kept incrementally, never recomputed: it carries the rounding of every addition and
    // subtraction since construction.
    double sum() const noexcept { return sum_; }

private:
    std::deque<double> window_;  // oldest first
    int period_;
    double sum_ = 0.0;
};

class MovingAverageAngle {
public:
    explicit MovingAverageAngle(int period) : movingAverageX_(period), movingAverageY_(period) {}

    void add(double angle);  // radians
    // atan2 of the mean sine and cosine, in (−π, π]; 0 with nothing added. Opposite angles
    // average to the direction of a near-zero vector, which rounding decides.
    double getAverage() const noexcept;

private:
    MovingAverage movingAverageX_;  // cosines
    MovingAverage movingAverageY_;  // sines
};

}  // namespace tarnwick::util
