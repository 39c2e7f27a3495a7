#include "platform/random.h"

#include <random>

namespace hx {
namespace {
std::mt19937& generator() {
    thread_local std::mt19937 g(std::random_device{}());  // one source per thread, like the engine
    return g;
}
}  // namespace

void Random::seed(std::uint32_t seed) { generator().seed(seed); }

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(generator());
}

float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(generator());
}

float Random::value() { return range(0.f, 1.f); }

}  // namespace hx
