// The one seedable uniform random source behind every random pick of the game. Nothing else
// in src/ or app/ draws random numbers (scripts/check-random.py names the few exceptions,
// which never reach the game's state).
#pragma once

#include <cstdint>

namespace runtime {

// Uniform in [0, 1).
double random() noexcept;
// Restarts the sequence; the same seed gives the same numbers.
void setRandomSeed(std::uint64_t seed) noexcept;
// How many numbers were drawn since the last seed (since the start without one).
std::uint64_t randomDraws() noexcept;

}  // namespace runtime
