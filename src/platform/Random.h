#pragma once
// Random whole numbers from one seedable source (seeded from the command line in tests).
#include <cstdint>

namespace Random {
void Seed(uint64_t seed);
// A whole number in [lower, upper); lower when the range is empty.
int Range(int lower, int upper);
float Value(); // [0, 1), for effects only
} // namespace Random
