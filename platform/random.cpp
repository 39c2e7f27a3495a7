/*
 * Draws numbers from the current engine's generator, so seeding that engine repeats the sequence
 * of draws.
 */
#include "platform/random.h"

#include <random>

#include "platform/engine.h"

namespace hx {
namespace {
std::mt19937& generator() { return Engine::current().randomSource(); }
}  // namespace

void Random::seed(std::uint32_t seed) { Engine::current().seedRandom(seed); }

int Random::range(int lo, int hiExclusive) {
    // An empty range returns without drawing, which leaves the generator's sequence where it was.
    if (hiExclusive <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(generator());
}

float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(generator());
}

float Random::value() { return range(0.f, 1.f); }

}  // namespace hx
