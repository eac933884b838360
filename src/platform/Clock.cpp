/*
 * Counts whole milliseconds since construction; the cast drops fractions, so 1.9 ms gives 1.
 */
#include "platform/Clock.h"

namespace platform {

std::int64_t SystemClock::getTimer() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - start_).count();
}

}  // namespace platform
