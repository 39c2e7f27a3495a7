// main_scene_screenshot: draws the main scene offscreen and writes the last frame as a PNG, to look at
// the puzzle screen and its windows on a phone-shaped screen.
//
//   main_scene_screenshot OUT.png SCREEN [--size WxH] [--frames N] [--puzzle N]
//   SCREEN: select (level select), puzzle (the puzzle after N frames), message (its start message or the
//           hidden-block messages), hint (the hint window), won (the win window after a win rated 2),
//           drop (a healing drop on the first rot block at frame 40), refused (a refused drop on the
//           first plant, drawn two frames later, mid-shake), locked (level select after a tap on a
//           closed puzzle)
//
// Saves go to a fresh folder under the system's temporary folder unless HEXHEAL_DATA_DIR is set.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/level_button.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/massage.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/sdl/sdl_app.h"
#include "simulation/tile_block_manager.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: main_scene_screenshot OUT.png SCREEN [--size WxH] [--frames N] [--puzzle N]\n");
        return 2;
    }
    std::string out = argv[1], screen = argv[2];
    int w = 540, h = 960, puzzle = 2;
    long long frames = 90;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        if (a == "--frames") frames = std::atoll(argv[i + 1]);
        if (a == "--puzzle") puzzle = std::atoi(argv[i + 1]);
    }
    if (!std::getenv("HEXHEAL_DATA_DIR")) {
        auto dir = std::filesystem::temp_directory_path() / ("hexheal-main-shots-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setenv("HEXHEAL_DATA_DIR", dir.c_str(), 1);
    }
    setenv("ALSOFT_DRIVERS", "null", 1);

    hx::Engine engine;
    hx::ContentManifest::shared().loadDefault();
    hx::SdlAppOptions o;
    o.width = w;
    o.height = h;
    o.offscreen = true;
    o.fontPath = HEXHEAL_FONT_PATH;
    hx::SdlApp app(engine, o);
    if (!app.ok()) {
        std::fprintf(stderr, "main_scene_screenshot: %s\n", app.error().c_str());
        return 1;
    }
    std::string error;
    auto scene = hexheal::buildMainScene({}, &error);
    if (!scene) {
        std::fprintf(stderr, "main_scene_screenshot: %s\n", error.c_str());
        return 1;
    }
    hexheal::GameManagerCls& gm = *scene->gameManager;

    int rc = 0;
    app.run(
        frames, 1.0 / 60.0,
        [&](std::int64_t k) {
            if (k == 2 && screen != "select" && screen != "locked") gm.SetLevel(puzzle, std::to_string(puzzle));
            // Start messages are closed for the plain puzzle and the windows that open over it.
            if (k > 2 && screen != "message" && gm.massageWindowShowing()) scene->massageWindow->NextOrCloseMassage();
            if (k == 20 && screen == "message" && !gm.massageWindowShowing()) gm.ShowHiddenBlockMassages();
            if (k == 20 && screen == "hint") gm.HintButton_();
            if (k == 80 && screen == "locked" && gm.LevelButtonManagerCurrent)
                if (hx::GameObject* b = gm.levelButtonFor(puzzle))
                    if (auto* button = b->getComponent<hexheal::LevelButtonCls>()) button->OpenLevel();
            if (k == frames - 3 && screen == "refused" && gm.currentLevel()) {
                hexheal::TileBlockManagerCls& g = *gm.currentLevel()->BlockManager;
                for (const auto& b : g.Blocks)
                    if (b && b->CurrentCell && b->CurrentCell->Name == "GreenRot") {
                        const hx::Vec2 at = scene->camera->worldToScreen(b->WorldPosition);
                        engine.input().pushScreen(hx::PointerPhase::Down, at);
                        engine.input().pushScreen(hx::PointerPhase::Up, at);
                        break;
                    }
            }
            if (k == 40 && screen == "drop" && gm.currentLevel()) {
                hexheal::TileBlockManagerCls& g = *gm.currentLevel()->BlockManager;
                for (const auto& b : g.Blocks)
                    if (b && b->CurrentCell &&
                        (b->CurrentCell->Name == "NormalRot" || b->CurrentCell->Name == "Normal2Rot" ||
                         b->CurrentCell->Name == "FastRot" || b->CurrentCell->Name == "DevilRot")) {
                        const hx::Vec2 at = scene->camera->worldToScreen(b->WorldPosition);
                        engine.input().pushScreen(hx::PointerPhase::Down, at);
                        engine.input().pushScreen(hx::PointerPhase::Up, at);
                        break;
                    }
            }
            if (k == 20 && screen == "won") {
                auto* level = gm.currentLevel();
                int plants = level ? level->plantWaveCount() : 3;
                gm.Won(plants > 1 ? plants - 1 : plants, plants);
            }
        },
        [&](std::int64_t k) {
            if (k + 1 != frames) return;
            std::string e;
            if (!app.saveScreenshot(out, &e)) {
                std::fprintf(stderr, "main_scene_screenshot: %s\n", e.c_str());
                rc = 1;
            }
        });
    engine.destroyAllObjects(false);
    return rc;
}
