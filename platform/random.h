#pragma once
// The engine's random source (one per engine, so a fresh engine is a fresh game). Game code draws from
// it; tests and tools seed it for repeatable runs.

#include <cstdint>

namespace hx {

class Random {
public:
    static void seed(std::uint32_t seed);
    // An integer in [lo, hiExclusive); lo when the range is empty.
    static int range(int lo, int hiExclusive);
    // A float in [lo, hi].
    static float range(float lo, float hi);
    // A float in [0, 1].
    static float value();
};

}  // namespace hx
