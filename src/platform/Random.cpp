#include "platform/Random.h"

#include <random>

namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 e(0x7411C155ULL);
    return e;
}
} // namespace

namespace Random {
void Seed(uint64_t seed) { Engine().seed(seed); }
int Range(int lower, int upper) {
    if (upper <= lower) return lower;
    // Plain modulo over 64 bits: the bias is far below anything a game can notice,
    // and it keeps the sequence identical across standard libraries.
    uint64_t span = uint64_t(int64_t(upper) - int64_t(lower));
    return int(int64_t(lower) + int64_t(Engine()() % span));
}
float Value() { return float(Engine()() >> 40) / float(1ULL << 24); }
} // namespace Random
