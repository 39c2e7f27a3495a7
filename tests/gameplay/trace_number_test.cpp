// The trace's numbers are formatted without printf, and must still be the bytes "%.9g" gives: the trace
// digests and every tool that reads traces depend on them.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gameplay/headless_run.h"

namespace {

float fromBits(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(TraceNumber, IsPrintfsNineDigitGeneralFormatByteForByte) {
    using L = std::numeric_limits<float>;
    std::vector<float> values = {0.f,
                                 -0.f,
                                 1.f,
                                 -1.f,
                                 1.f / 60.f,
                                 1.f / 144.f,
                                 0.1f,
                                 100000000.f,
                                 1e9f,
                                 123456789.f,
                                 1e-5f,
                                 1e-4f,
                                 L::min(),
                                 L::max(),
                                 L::lowest(),
                                 L::denorm_min(),
                                 L::epsilon(),
                                 L::infinity(),
                                 -L::infinity(),
                                 L::quiet_NaN(),
                                 -L::quiet_NaN()};
    // Clock values as a run makes them: sums of frame steps at the three rates.
    for (float dt : {1.f / 30.f, 1.f / 60.f, 1.f / 144.f}) {
        float t = 0.f;
        for (int k = 0; k < 20000; ++k) values.push_back(t += dt);
    }
    // A spread over every exponent and sign, and random bit patterns.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65521) values.push_back(fromBits(bits));
    std::mt19937 rng(20);
    for (int i = 0; i < 100000; ++i) values.push_back(fromBits(static_cast<std::uint32_t>(rng())));

    int wrong = 0;
    for (float v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.9g", static_cast<double>(v));
        std::string got = "x";  // appended to, not replaced
        hexheal::appendTraceNumber(got, v);
        if (got != std::string("x") + expected && ++wrong <= 10)
            ADD_FAILURE() << "for bits " << std::hex << std::bit_cast<std::uint32_t>(v) << ": " << got.substr(1)
                          << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size() << " values";
}

}  // namespace
