// hexheal: the game in a window.
//
//   hexheal                                    the whole game: splash, menu, level select and puzzles
//   hexheal --puzzle N                         plays puzzle N in a 540 x 960 window
//   hexheal --screenshot FILE.png --frames N [--script FILE] [--size WxH] [--puzzle N] [--cells FILE]
//                                              runs N frames offscreen and writes the last one as PNG
//                                              (and, with --cells, where each block was drawn)
//   other options: --size WxH (window size), --software (software renderer), --mute,
//                  --data-dir DIR (where the save files live; also HEXHEAL_DATA_DIR, but not for one
//                  puzzle: without --data-dir, --puzzle, --script and --screenshot runs keep their saves
//                  in a scratch folder removed at exit, so the player's own records stay untouched),
//                  --debug-overlay (seconds and the tile under the pointer, for puzzle authors)

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/company_scene.h"
#include "frontend/menu_scene.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "simulation/tile_block.h"
#include "simulation/tile_block_manager.h"
#include "gameplay/play_script.h"
#include "platform/ads.h"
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
#include "platform/log_quote.h"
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
    std::string cells;
    std::string dataDir;
    bool debugOverlay = false;
};

// Prints the usage; with a problem to stderr and status 2, asked for (--help) to stdout and status 0.
int usage(const std::string& problem) {
    FILE* out = problem.empty() ? stdout : stderr;
    if (!problem.empty()) std::fprintf(stderr, "hexheal: %s\n", problem.c_str());
    std::fprintf(out,
                 "usage: hexheal [--puzzle N] [--size WxH] [--software] [--mute] [--data-dir DIR] [--debug-overlay]\n"
                 "       hexheal --screenshot FILE.png --frames N [--script FILE] [--size WxH] [--puzzle N] [--cells FILE]\n");
    return problem.empty() ? 0 : 2;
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
        if (a == "--help" || a == "-h") {
            *problem = "";
            return std::nullopt;
        }
        if (a == "--puzzle") {
            auto v = value("a puzzle number");
            if (!v) return std::nullopt;
            if (!parseInt(*v, n) || n < 1 || n > 100000) {
                *problem = "--puzzle needs a puzzle number, not " + hx::quoteForLog(*v);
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
                *problem = "--frames needs a number of frames of at least 1, not " + hx::quoteForLog(*v);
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
                *problem = "--size needs WIDTHxHEIGHT between 16 and 8192, not " + hx::quoteForLog(*v);
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--debug-overlay") {
            o.debugOverlay = true;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--cells") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            o.cells = *v;
        } else if (a == "--software") {
            o.software = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else {
            *problem = "unknown option " + hx::quoteForLog(a);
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

// A fresh folder for the saves of one run, removed with everything in it when the run ends.
class ScratchFolder {
public:
    bool make(std::string* error) {
        std::string pattern = (std::filesystem::temp_directory_path() / "hexheal-puzzle-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            *error = "cannot make a scratch save folder " + pattern + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        return true;
    }
    const std::string& path() const { return path_; }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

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

    // An author's run of one puzzle plays puzzles whatever their lock and would record wins of closed
    // puzzles: unless a save folder is named, it plays on scratch saves.
    const bool onePuzzle = offscreen || opt.puzzleGiven || !script.empty();
    ScratchFolder scratch;  // outlives the engine, so every save of the run lands before it goes
    hx::Engine engine;      // the data folder and the content manifest belong to the engine's run
    hx::ContentManifest::shared().loadDefault();
    if (!opt.dataDir.empty()) {
        hx::setPersistentDataPath(opt.dataDir);
    } else if (onePuzzle) {
        std::string error;
        if (!scratch.make(&error)) {
            std::fprintf(stderr, "hexheal: %s\n", error.c_str());
            return 1;
        }
        hx::setPersistentDataPath(scratch.path());
        hx::Log::info("puzzle " + std::to_string(opt.puzzle) + " plays on scratch saves in " + scratch.path() +
                      " (removed at exit); --data-dir DIR plays on the saves in DIR");
    }
    engine.setAds(std::make_unique<hx::NoAdNetwork>());  // no ad network on the desktop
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
        hexheal::MainSceneOptions mainOptions;
        mainOptions.debugOverlay = opt.debugOverlay;
        hexheal::registerMainScene(engine, mainOptions);
        engine.scenes().loadScene("Splash");
        app.run(-1);
        engine.destroyAllObjects(false);
        return 0;
    }

    // --- one puzzle: the real main scene, started on that puzzle once its first frame has run ---
    hexheal::MainSceneOptions mo;
    mo.debugOverlay = opt.debugOverlay;
    std::string sceneError;
    auto scene = hexheal::buildMainScene(mo, &sceneError);
    if (!scene) {
        std::fprintf(stderr, "hexheal: %s\n", sceneError.c_str());
        return 2;
    }
    hexheal::GameManagerCls& gm = *scene->gameManager;

    // Scripted presses go through the real pointer path, at the screen points of the cells' centres
    // (the puzzle object stands at the world origin).
    hx::HexGridLayout layout;
    hexheal::ScriptPlayer player(std::move(script));
    auto scripted = [&](std::int64_t k) {
        if (!scene->camera) return;
        hexheal::LevelAbs* level = gm.currentLevel();
        const std::optional<float> puzzleTime =
            level ? std::optional<float>(engine.time() - level->levelStartTime) : std::nullopt;
        player.queue(
            k, puzzleTime, [&](int x, int y) { return layout.cellCenterLocal({x, y, 0}); },
            [&](hx::PointerPhase phase, hx::Vec3 world) {
                engine.input().pushScreen(phase, scene->camera->worldToScreen(world));
            });
    };

    // Frame 0 builds the scene (level select); the puzzle starts after it, as in the headless driver.
    app.run(1, offscreen ? 1.0 / 60.0 : 0.0);
    const std::string name = std::to_string(opt.puzzle);
    bool known = false;
    for (const auto& t : gm.Levels) known = known || t.objectName == name;
    if (!known) {
        engine.destroyAllObjects(false);
        return usage("there is no puzzle " + name + " in " + hx::contentPath("Levels"));
    }
    gm.SetLevel(opt.puzzle, name);

    // --cells FILE: where each block of the puzzle is drawn in the last frame, one JSON object per line
    // (cell, kind, pixel of its centre counted from the picture's top-left corner), for tests and reviews.
    auto writeCells = [&](std::string* error) {
        hexheal::LevelAbs* level = gm.currentLevel();
        if (!level || !level->BlockManager || !scene->camera) {
            *error = "no puzzle is showing";
            return false;
        }
        const auto& g = *level->BlockManager;
        const hx::Vec2 size = engine.screenSize();
        std::string out;
        for (int x = 0; x < g.Cols; ++x)
            for (int y = 0; y < g.Rows; ++y) {
                const hexheal::TileBlockCls* b = g.blockAt(x, y);
                if (!b || !b->CurrentCell) continue;
                hx::Vec2 p = scene->camera->worldToScreen(layout.cellCenterLocal({x, y, 0}));
                char line[256];
                std::snprintf(line, sizeof line, "{\"x\":%d,\"y\":%d,\"kind\":\"%s\",\"px\":%.1f,\"py\":%.1f}\n", x, y,
                              b->CurrentCell->Name.c_str(), p.x * opt.width / size.x,
                              (size.y - p.y) * opt.height / size.y);
                out += line;
            }
        return hx::writeFileAtomically(opt.cells, out, error);
    };

    int rc = 0;
    const long long lastFrame = opt.frames;
    app.run(
        opt.frames < 0 ? -1 : opt.frames - 1, offscreen ? 1.0 / 60.0 : 0.0,
        [&](std::int64_t k) { scripted(k); },
        [&](std::int64_t k) {
            if (offscreen && k + 2 == lastFrame) {  // frame 0 ran before the puzzle started
                std::string error;
                if (!app.saveScreenshot(opt.screenshot, &error) || (!opt.cells.empty() && !writeCells(&error))) {
                    std::fprintf(stderr, "hexheal: %s\n", error.c_str());
                    rc = 1;
                }
            }
        });
    engine.destroyAllObjects(false);
    return rc;
}
