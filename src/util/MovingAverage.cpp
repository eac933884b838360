/*
 * Keeps a running sum beside a queue of recent values, so an average costs one division however
 * long the window; angles go through two such averages, one of cosines and one of sines.
 */
#include "util/MovingAverage.h"

#include <cmath>

namespace tarnwick::util {

void MovingAverage::add(double value) {
    sum_ += value;
    window_.push_back(value);
    // The new value goes in before the oldest leaves: with a period of 3, adding 1, 2, 3, 4 leaves
    // 2, 3, 4 and a sum of 9. A period of 0 drops each value at once.
    if (static_cast<long long>(window_.size()) > period_) {
        sum_ -= window_.front();
        window_.pop_front();
    }
}

double MovingAverage::getAverage() const noexcept {
    if (window_.empty()) return 0.0;
    return sum_ / static_cast<double>(window_.size());
}

void MovingAverageAngle::add(double angle) {
    movingAverageX_.add(std::cos(angle));
    movingAverageY_.add(std::sin(angle));
}

double MovingAverageAngle::getAverage() const noexcept {
    return std::atan2(movingAverageY_.getAverage(), movingAverageX_.getAverage());
}

}  // namespace tarnwick::util
