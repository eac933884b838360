// The millisecond timer the frame tick reads: an integer count of milliseconds since the
// clock started (the program's start for the system clock). Behind an interface so a test can
// step time by hand and get the same frames twice.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started; never decreases.
    virtual std::int64_t getTimer() const = 0;
};

// Real time from the monotonic system clock, counted from construction.
class SystemClock final : public Clock {
public:
    SystemClock() : start_(std::chrono::steady_clock::now()) {}
    std::int64_t getTimer() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

// Time that moves only when told to. Starts at 0.
class ManualClock final : public Clock {
public:
    std::int64_t getTimer() const override { return now_; }
    void set(std::int64_t milliseconds) { now_ = milliseconds; }
    void advance(std::int64_t milliseconds) { now_ += milliseconds; }

private:
    std::int64_t now_ = 0;
};

}  // namespace platform
