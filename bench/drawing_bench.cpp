// One drawn frame of the busy 40 x 40 puzzle at 1080 x 1920 with SDL's software renderer, offscreen.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/puzzle_file.h"
#include "gameplay/puzzle_template.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sdl/sdl_app.h"

namespace {

std::shared_ptr<const hexheal::PuzzleFile> busyPuzzle() {
    const std::string path = std::string(HEXHEAL_SOURCE_DIR) + "/tests/traces/busy40x40.json";
    std::string error;
    auto p = hexheal::loadPuzzleFile(path, &error);
    if (!p) throw std::runtime_error(error);
    return std::make_shared<const hexheal::PuzzleFile>(std::move(*p));
}

void BM_DrawBusy40x40(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    hx::Log::setEchoEnabled(false);
    hx::Engine engine;  // the data folder belongs to a running engine
    hx::setPersistentDataPath(std::filesystem::temp_directory_path().string() + "/hexheal-bench-draw");
    hx::ContentManifest::shared().loadDefault();
    hx::SdlAppOptions wo;
    wo.width = static_cast<int>(state.range(0));
    wo.height = static_cast<int>(state.range(1));
    wo.offscreen = true;
    wo.vsync = false;
    hx::SdlApp app(engine, wo);
    if (!app.ok()) {
        state.SkipWithError(app.error().c_str());
        return;
    }
    auto puzzle = busyPuzzle();
    hexheal::MainSceneOptions mo;
    mo.levels = [puzzle] { return std::vector<hexheal::LevelTemplate>{hexheal::makePuzzleTemplate(puzzle)}; };
    std::string error;
    auto scene = hexheal::buildMainScene(mo, &error);
    if (!scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    app.run(1, 1.0 / 60.0);
    scene->gameManager->SetLevel(1, "1");
    hexheal::LevelAbs* level = scene->gameManager->currentLevel();
    level->defaultWinCondition = level->defaultLoseCondition = false;
    app.run(60, 1.0 / 60.0);  // waves in, rot spreading, previews showing

    // One whole frame: the step of every component, the drawing of the scene and its presenting.
    for (auto _ : state) app.run(1, 1.0 / 60.0);
    engine.destroyAllObjects(false);
}
BENCHMARK(BM_DrawBusy40x40)
    ->Args({1080, 1920})
    ->Args({540, 960})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
