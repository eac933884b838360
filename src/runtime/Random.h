// The one seedable uniform random source behind every random pick of the game.
#pragma once

#include <cstdint>

namespace runtime {

// Uniform in [0, 1).
double random() noexcept;
void setRandomSeed(std::uint64_t seed) noexcept;

}  // namespace runtime
