// hexheal: the game in a window.
//
//   hexheal                                    the whole game: splash, menu, level select and puzzles
//   hexheal --puzzle N                         shows puzzle N in a 540 x 960 window
//   hexheal --screenshot FILE.png --frames N [--script FILE] [--size WxH] [--puzzle N]
//                                              runs N frames offscreen and writes the last one as PNG
//   other options: --size WxH (window size), --software (software renderer), --mute

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/hexheal/camera_fitting.h"
#include "apps/hexheal/puzzle_view.h"
#include "frontend/company_scene.h"
#include "frontend/menu_scene.h"
#include "gameplay/main_scene.h"
#include "gameplay/play_script.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/clip_library.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "platform/openal/openal_audio_backend.h"
#include "platform/sdl/sdl_app.h"

namespace {

struct Options {
    int puzzle = 1;
    bool puzzleGiven = false;
    std::string screenshot;
    long long frames = -1;
    std::string script;
    int width = 540, height = 960;
    bool software = false;
    bool mute = false;
};

int usage(const std::string& problem) {
    std::fprintf(stderr, "hexheal: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: hexheal [--puzzle N] [--size WxH] [--software] [--mute]\n"
                 "       hexheal --screenshot FILE.png --frames N [--script FILE] [--size WxH] [--puzzle N]\n");
    return 2;
}

bool parseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || end == s.c_str() || *end) return false;
    out = v;
    return true;
}

std::optional<Options> parse(int argc, char** argv, std::string* problem) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                *problem = a + " needs " + what;
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        long long n = 0;
        if (a == "--puzzle") {
            auto v = value("a puzzle number");
            if (!v) return std::nullopt;
            if (!parseInt(*v, n) || n < 1 || n > 100000) {
                *problem = "--puzzle needs a puzzle number, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.puzzle = static_cast<int>(n);
            o.puzzleGiven = true;
        } else if (a == "--screenshot") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return std::nullopt;
            if (!parseInt(*v, n) || n < 1) {
                *problem = "--frames needs a number of frames of at least 1, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--script") {
            auto v = value("a script file");
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--size") {
            auto v = value("a size like 540x960");
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v->c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                *problem = "--size needs WIDTHxHEIGHT between 16 and 8192, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--software") {
            o.software = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else {
            *problem = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (!o.screenshot.empty() && o.frames < 0) {
        *problem = "--screenshot needs --frames N";
        return std::nullopt;
    }
    if (o.screenshot.empty() && !o.script.empty() && o.frames < 0) o.frames = -1;
    return o;
}

std::string fontPath() {
    if (const char* env = std::getenv("HEXHEAL_FONT"); env && *env) return env;
#ifdef HEXHEAL_FONT_PATH
    if (std::filesystem::exists(HEXHEAL_FONT_PATH)) return HEXHEAL_FONT_PATH;
#endif
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    auto parsed = parse(argc, argv, &problem);
    if (!parsed) return usage(problem);
    const Options& opt = *parsed;
    const bool offscreen = !opt.screenshot.empty();

    std::vector<hexheal::ScriptAction> script;
    if (!opt.script.empty()) {
        std::string error;
        auto text = hx::readWholeFile(opt.script, &error);
        if (!text) return usage(opt.script + ": " + error);
        auto actions = hexheal::parsePlayScript(*text, opt.script, &error);
        if (!actions) return usage(error);
        script = std::move(*actions);
    }

    hx::ContentManifest::shared().loadDefault();
    hx::Engine engine;
    if (!opt.mute) {
        if (offscreen && !std::getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        if (auto al = hx::OpenAlAudioBackend::open(&error)) {
            engine.setAudioBackend(std::move(al));
        } else {
            hx::Log::warning("sound: " + error + "; the game plays silently");
        }
    }

    hx::SdlAppOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.offscreen = offscreen;
    wo.software = opt.software;
    wo.fontPath = fontPath();
    wo.title = "Hexheal - puzzle " + std::to_string(opt.puzzle);
    hx::SdlApp app(engine, wo);
    if (!app.ok()) {
        std::fprintf(stderr, "hexheal: %s\n", app.error().c_str());
        return 1;
    }

    // --- the whole game: the splash scene, then the menu, whose campaign buttons load the main scene ---
    if (!offscreen && !opt.puzzleGiven && script.empty()) {
        hexheal::registerSplashScene(engine);
        hexheal::registerMenuScene(engine);
        hexheal::registerMainScene(engine);
        engine.scenes().loadScene("Splash");
        app.run(-1);
        engine.destroyAllObjects(false);
        return 0;
    }

    // --- the scene ---
    auto& camObject = hx::GameObject::create("Main Camera");
    auto& camera = camObject.addComponent<hx::Camera>();
    camera.backgroundColor = {0.1037736f, 0.1037736f, 0.1037736f, 1.f};

    std::string mapError;
    hexheal::PuzzleMap pm = hexheal::buildPuzzleMap(opt.puzzle, &mapError);
    std::string title = "Puzzle " + std::to_string(opt.puzzle);
    if (!pm.map) {
        hx::Log::warning("puzzle " + std::to_string(opt.puzzle) + " cannot be shown (" + mapError +
                         "); showing the sample field");
        pm = hexheal::buildSampleMap();
        title = "Sample field";
    }
    auto& hud = hexheal::buildPuzzleHud(title);
    const int drops = pm.drops, crystals = pm.crystals;
    hud.dropsText = [drops] { return std::to_string(drops); };
    hud.crystalsText = [crystals] { return std::to_string(crystals); };

    auto& music = hx::GameObject::create("BackgroundMusic").addComponent<hx::AudioSource>();
    music.clip = hx::ClipLibrary::get("musicClip");
    music.loop = true;
    music.setVolume(0.6f);
    music.play();

    // The camera is fitted again whenever the screen changes shape.
    hx::Vec2 fittedFor{};
    auto refit = [&] {
        if (engine.screenSize() == fittedFor) return;
        fittedFor = engine.screenSize();
        hexheal::fitCameraToPuzzle(camera, *pm.map, pm.cols, pm.rows, hexheal::kButtonFrameHeight,
                                   hexheal::kNameLabelHeight);
    };

    // Scripted presses go through the real pointer path: screen points at the cells' centres.
    std::vector<long long> started(script.size(), -1);
    auto scripted = [&](std::int64_t k) {
        for (std::size_t i = 0; i < script.size(); ++i) {
            const auto& a = script[i];
            if (started[i] < 0) {
                bool due = a.when == hexheal::ScriptAction::When::Frame ? a.frame == k : engine.time() >= a.puzzleTime;
                if (due) started[i] = k;
            }
            if (started[i] < 0) continue;
            hx::Vec2 c = camera.worldToScreen(pm.map->getCellCenterWorld({a.x, a.y, 0}));
            hx::Vec2 below = camera.worldToScreen(pm.map->getCellCenterWorld({a.x, a.y, 0}) - hx::Vec3{0.f, 5.f, 0.f});
            auto step = k - started[i];
            auto& in = engine.input();
            if (a.kind == hexheal::ScriptAction::Kind::Tap) {
                if (step == 0) {
                    in.pushScreen(hx::PointerPhase::Down, c);
                    in.pushScreen(hx::PointerPhase::Up, c);
                }
            } else {
                if (step == 0) in.pushScreen(hx::PointerPhase::Down, c);
                if (step == 1) in.pushScreen(hx::PointerPhase::Move, below);
                if (step == 2) in.pushScreen(hx::PointerPhase::Up, below);
            }
        }
    };

    int rc = 0;
    const long long lastFrame = opt.frames;
    app.run(
        opt.frames, offscreen ? 1.0 / 60.0 : 0.0,
        [&](std::int64_t k) {
            refit();
            scripted(k);
        },
        [&](std::int64_t k) {
            if (offscreen && k + 1 == lastFrame) {
                std::string error;
                if (!app.saveScreenshot(opt.screenshot, &error)) {
                    std::fprintf(stderr, "hexheal: %s\n", error.c_str());
                    rc = 1;
                }
            }
        });
    engine.destroyAllObjects(false);
    return rc;
}
