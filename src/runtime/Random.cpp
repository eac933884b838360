#include "runtime/Random.h"

namespace runtime {
namespace {
// splitmix64: small, fast, and good enough for game randomness; any seed is valid.
std::uint64_t state = 0x9E3779B97F4A7C15ull;
std::uint64_t draws = 0;
}  // namespace

double random() noexcept {
    ++draws;
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void setRandomSeed(std::uint64_t seed) noexcept {
    state = seed;
    draws = 0;
}

std::uint64_t randomDraws() noexcept { return draws; }

}  // namespace runtime
