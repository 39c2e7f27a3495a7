// The puzzle loader on files at the 4 MiB limit, one of each shape a hostile or careless file can take.
// Each must be read (or refused) in time proportional to its size: a long array of small objects once
// cost time quadratic in its length.

#include <benchmark/benchmark.h>

#include <string>

#include "gameplay/puzzle_file.h"

namespace {

const std::string kHead = R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["N _ G"], )";

// `item` repeated, comma-separated, as the array `key`, up to the size limit.
std::string filledArray(const std::string& key, const std::string& item) {
    std::string text = kHead + "\"" + key + "\": [";
    const std::size_t room = hexheal::kMaxPuzzleFileBytes - text.size() - 2;
    for (std::size_t n = 0; (n + 1) * (item.size() + 1) <= room; ++n) text += (n ? "," : "") + item;
    return text + "]}";
}

std::string largestMap() {
    std::string text = R"({"number": 2, "world": "1", "brushCount": 1, "rows": [)";
    for (int y = 0; y < hexheal::kMaxPuzzleSide; ++y) {
        text += y ? ", \"" : "\"";
        for (int x = 0; x < hexheal::kMaxPuzzleSide; ++x) text += x ? " N" : "G";
        text += "\"";
    }
    return text + "]}";
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::string error;
        auto p = hexheal::parsePuzzleFile(text, "bench.json", &error);
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_StartMessages4MiB(benchmark::State& state) { parse(state, filledArray("startMessages", R"({"text":""})")); }
void BM_Waves4MiB(benchmark::State& state) { parse(state, filledArray("waves", "[0,0,1]")); }
void BM_Hints4MiB(benchmark::State& state) { parse(state, filledArray("hints", "[0,0,1,0]")); }
void BM_DeepNesting4MiB(benchmark::State& state) {
    const std::size_t half = hexheal::kMaxPuzzleFileBytes / 2;
    parse(state, std::string(half, '[') + std::string(half, ']'));
}
void BM_LargestMap(benchmark::State& state) { parse(state, largestMap()); }

BENCHMARK(BM_StartMessages4MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Waves4MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hints4MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepNesting4MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestMap)->Unit(benchmark::kMillisecond);

}  // namespace
