// The grid tick on a busy 40 x 40 puzzle, and the headless runner's frames per second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "gameplay/game_manager.h"
#include "gameplay/headless_run.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "simulation/puzzle_observer.h"
#include "simulation/tile_block_manager.h"

// Counts heap allocations, so the benchmark can show what a frame allocates.
static std::atomic<long long> g_allocations{0};
// The replaced pair below matches (new with malloc, delete with free); GCC cannot see that across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct ChangeCounter : hexheal::PuzzleObserver {
    long long changes = 0;
    void onCellChanged(const hexheal::TileBlockCls&, const std::string&, const std::string&) override { ++changes; }
};

// A 40 x 40 board of every spreading kind, plants, stones and ground, mixed by a fixed hash.
std::string busyPuzzle() {
    std::string rows;
    for (int y = 0; y < 40; ++y) {
        std::string row;
        for (int x = 0; x < 40; ++x) {
            unsigned h = static_cast<unsigned>(x * 73856093u ^ y * 19349663u) % 100u;
            const char* t = h < 40   ? "_"
                            : h < 55 ? "N"
                            : h < 65 ? "M"
                            : h < 75 ? "F"
                            : h < 80 ? "V"
                            : h < 92 ? "G"
                                     : "S";
            if (x) row += ' ';
            row += t;
        }
        rows += (y ? ",\"" : "\"") + row + "\"";
    }
    return R"({"number": 1, "world": "1", "brushCount": 5, "rows": [)" + rows + "]}";
}

std::shared_ptr<const hexheal::PuzzleFile> parsed(const std::string& text) {
    std::string error;
    auto p = hexheal::parsePuzzleFile(text, "busy.json", &error);
    if (!p) throw std::runtime_error(error);
    return std::make_shared<const hexheal::PuzzleFile>(std::move(*p));
}

// The grid tick on the busy board: every cell stepped every frame, and the view showing what changed.
void BM_GridTick40x40(benchmark::State& state) {
    hx::Log::setEchoEnabled(false);
    auto puzzle = parsed(busyPuzzle());
    hx::Engine engine;
    hx::setPersistentDataPath(std::filesystem::temp_directory_path().string() + "/hexheal-bench");
    auto& o = hx::GameObject::create("GameManager");
    auto& gm = o.addComponent<hexheal::GameManagerCls>(
        [puzzle] { return std::vector<hexheal::LevelTemplate>{hexheal::makePuzzleTemplate(puzzle)}; });
    engine.frame(1.0 / 60);
    ChangeCounter counter;
    // A fresh copy every 10 s of game time keeps the board busy: rot still spreading everywhere.
    auto restart = [&] {
        gm.Observer = nullptr;  // count only the timed frames
        gm.SetLevel(1, "1");
        hexheal::LevelAbs* level = gm.currentLevel();
        level->defaultWinCondition = level->defaultLoseCondition = false;
        for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);  // waves in, rot spreading
        gm.Observer = &counter;
    };
    restart();

    long long frames = 0;
    const long long before = g_allocations.load();
    long long allocs = 0;
    long long mark = before;
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        if (++frames % 600 == 0) {
            state.PauseTiming();
            allocs += g_allocations.load() - mark;
            restart();
            mark = g_allocations.load();
            state.ResumeTiming();
        }
    }
    allocs += g_allocations.load() - mark;
    hexheal::TileBlockManagerCls& grid = *gm.currentLevel()->BlockManager;
    state.counters["blocks"] = grid.GetNotNullBlocksCount();
    // A change of a block's cell allocates nothing on the board; the view's tiles and observer may.
    state.counters["changes/frame"] = static_cast<double>(counter.changes) / static_cast<double>(frames);
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["block_steps/s"] =
        benchmark::Counter(static_cast<double>(frames) * grid.GetNotNullBlocksCount(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridTick40x40)->Unit(benchmark::kMicrosecond);

// One engine frame of content puzzle 1 with the scene controller and its preview pool, as the headless
// driver runs it: mostly the engine walking its step lists past the pooled previews.
void BM_HeadlessFramePuzzle1(benchmark::State& state) {
    hx::Log::setEchoEnabled(false);
    hx::Engine engine;  // the data folder belongs to a running engine
    hx::setPersistentDataPath(std::filesystem::temp_directory_path().string() + "/hexheal-bench");
    std::string error;
    auto file = hexheal::loadPuzzleFile(std::string(HEXHEAL_SOURCE_DIR) + "/content/Levels/1.json", &error);
    if (!file) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto puzzle = std::make_shared<const hexheal::PuzzleFile>(std::move(*file));
    hexheal::MainSceneOptions so;
    so.levels = [puzzle] { return std::vector<hexheal::LevelTemplate>{hexheal::makePuzzleTemplate(puzzle)}; };
    so.clips = [](const std::string& field) {
        auto clip = std::make_shared<hx::AudioClip>();
        clip->name = field;
        clip->length = 1.0;
        return clip;
    };
    so.levelSelect = false;
    auto scene = hexheal::buildMainScene(so, &error);
    if (!scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    hexheal::GameManagerCls& gm = *scene->gameManager;
    engine.frame(1.0 / 60);
    auto restart = [&] {
        gm.SetLevel(puzzle->number, std::to_string(puzzle->number));
        hexheal::LevelAbs* level = gm.currentLevel();
        level->defaultWinCondition = level->defaultLoseCondition = false;
        engine.frame(1.0 / 60);
    };
    restart();
    long long frames = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        if (++frames % 600 == 0) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.counters["components"] = static_cast<double>(engine.components().size());
}
BENCHMARK(BM_HeadlessFramePuzzle1)->Unit(benchmark::kMicrosecond);

void BM_DriverFramesPerSecond(benchmark::State& state) {
    hx::Log::setEchoEnabled(false);
    auto puzzle =
        state.range(0)
            ? parsed(busyPuzzle())
            : parsed(
                  R"({"number": 1, "world": "1", "brushCount": 1, "rows": ["G _ _ _ G", " _ N N _ ", "G _ _ _ G"]})");
    long long frames = 0;
    for (auto _ : state) {
        hexheal::HeadlessRunOptions o;
        o.puzzle = puzzle;
        o.maxFrames = 600;
        o.seconds = 1e9;
        auto r = hexheal::runPuzzleHeadless(o);
        frames += r.frame;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverFramesPerSecond)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"busy40x40"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
