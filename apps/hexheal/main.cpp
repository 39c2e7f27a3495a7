// hexheal: the game in a window.
//
//   hexheal                                    the whole game: splash, menu, level select and puzzles
//   hexheal --puzzle N                         plays puzzle N in a 540 x 960 window
//   hexheal --screenshot FILE.png --frames N [--screen NAME] [--script FILE] [--size WxH] [--puzzle N]
//           [--cells FILE]                     runs N frames offscreen and writes the last one as PNG
//                                              (and, with --cells, where each block was drawn); --screen
//                                              names a screen of the menu or the puzzle to set up first
//                                              (gameplay/screen_run.h lists them; default: the puzzle
//                                              as played)
//   other options: --size WxH (window size), --software (software renderer), --mute,
//                  --data-dir DIR (where the save files live; also HEXHEAL_DATA_DIR, but not for one
//                  puzzle: without --data-dir, --puzzle, --screen, --script and --screenshot runs keep their saves
//                  in a scratch folder removed at exit, so the player's own records stay untouched),
//                  --debug-overlay (seconds and the tile under the pointer, for puzzle authors),
//                  --mouse (the script's presses come from a mouse: the crystal brush sits under the
//                  cursor, so a brush is pressed and let go on its cell)
//                  --real-time (a --screenshot run's frames take the real time they stand for, so that
//                  its sound, recorded through OpenAL's wave writer, keeps the game's timing)

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/company_scene.h"
#include "frontend/menu_scene.h"
#include "gameplay/main_scene.h"
#include "gameplay/play_script.h"
#include "gameplay/screen_run.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/log_quote.h"
#include "platform/openal/openal_audio_backend.h"
#include "platform/scene_manager.h"
#include "platform/scratch_folder.h"
#include "platform/sdl/sdl_app.h"

namespace {

struct Options {
    int puzzle = 1;
    bool puzzleGiven = false;
    std::string screenshot;
    std::string screen = "play";
    bool screenGiven = false;
    long long frames = -1;
    std::string script;
    int width = 540, height = 960;
    bool software = false;
    bool mute = false;
    std::string cells;
    std::string dataDir;
    bool debugOverlay = false;
    bool mouse = false;
    bool realTime = false;
};

// Prints the usage; with a problem to stderr and status 2, asked for (--help) to stdout and status 0.
int usage(const std::string& problem) {
    FILE* out = problem.empty() ? stdout : stderr;
    if (!problem.empty()) std::fprintf(stderr, "hexheal: %s\n", problem.c_str());
    std::fprintf(
        out,
        "usage: hexheal [--puzzle N] [--size WxH] [--software] [--mute] [--data-dir DIR] [--debug-overlay]\n"
        "       hexheal --screenshot FILE.png --frames N [--screen NAME] [--script FILE] [--size WxH] [--puzzle N]\n"
        "               [--cells FILE] [--mouse] [--real-time]\n");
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
        } else if (a == "--screen") {
            auto v = value("a screen name");
            if (!v) return std::nullopt;
            if (!hexheal::isKnownScreen(*v)) {
                *problem = "--screen needs a screen of the menu or the puzzle, not " + hx::quoteForLog(*v);
                return std::nullopt;
            }
            o.screen = *v;
            o.screenGiven = true;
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
        } else if (a == "--real-time") {
            o.realTime = true;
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
        } else if (a == "--mouse") {
            o.mouse = true;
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

    // Without a display there is no window to play in: say so once, with the ways that do work.
    if (std::string why; !offscreen && !hx::SdlApp::displayAvailable(&why)) {
        std::fprintf(stderr,
                     "hexheal: no display could be opened (%s); play in a desktop session, take pictures with "
                     "--screenshot FILE.png --frames N, or play in the browser with ./play --web\n",
                     why.c_str());
        return 1;
    }

    std::vector<hexheal::ScriptAction> script;
    if (!opt.script.empty()) {
        std::string error;
        auto text = hx::readFileCapped(opt.script, hx::kScriptFileLimit, &error);
        if (!text) return usage(opt.script + ": " + error);
        auto actions = hexheal::parsePlayScript(*text, opt.script, &error);
        if (!actions) return usage(error);
        script = std::move(*actions);
    }

    // An author's run of one puzzle plays puzzles whatever their lock and would record wins of closed
    // puzzles: unless a save folder is named, it plays on scratch saves.
    const bool onePuzzle = offscreen || opt.puzzleGiven || opt.screenGiven || !script.empty();
    hx::ScratchFolder scratch;  // outlives the engine, so every save of the run lands before it goes
    hx::Engine engine;          // the data folder and the content manifest belong to the engine's run
    hx::ContentManifest::shared().loadDefault();
    if (!opt.dataDir.empty()) {
        hx::setPersistentDataPath(opt.dataDir);
    } else if (onePuzzle) {
        std::string error;
        if (!scratch.make("hexheal-puzzle", &error)) {
            std::fprintf(stderr, "hexheal: %s\n", error.c_str());
            return 1;
        }
        hx::setPersistentDataPath(scratch.path());
        hx::setScratchFolder(scratch.path());  // removed at exit: its saves need not reach the disk
        const std::string what =
            hexheal::isMainSceneScreen(opt.screen) ? "puzzle " + std::to_string(opt.puzzle) : "screen " + opt.screen;
        hx::Log::info(what + " plays on scratch saves in " + scratch.path() +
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
    wo.realTime = opt.realTime;
    wo.fontPath = fontPath();

    // --- the whole game: the splash scene, then the menu, whose campaign buttons load the main scene ---
    if (!offscreen && !onePuzzle) {
        hx::SdlApp app(engine, wo);
        if (!app.ok()) {
            std::fprintf(stderr, "hexheal: %s\n", app.error().c_str());
            return 1;
        }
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

    // --- one screen: a puzzle of the real main scene (by default as played), or a named screen ---
    hexheal::ScreenRun run;
    run.screen = opt.screen;
    run.window = wo;
    run.window.title =
        "Hexheal - " + (hexheal::isMainSceneScreen(opt.screen) ? "puzzle " + std::to_string(opt.puzzle) : opt.screen);
    run.frames = opt.frames;
    run.puzzle = opt.puzzle;
    run.script = std::move(script);
    run.picture = opt.screenshot;
    run.cells = opt.cells;
    run.scene.debugOverlay = opt.debugOverlay;
    run.device = opt.mouse ? hx::PointerDevice::Mouse : hx::PointerDevice::Touch;
    std::string error;
    switch (hexheal::runScreen(engine, run, &error)) {
        case hexheal::ScreenRunStatus::Done:
            return 0;
        case hexheal::ScreenRunStatus::BadRequest:
            return usage(error);
        case hexheal::ScreenRunStatus::Failed:
            break;
    }
    std::fprintf(stderr, "hexheal: %s\n", error.c_str());
    return 1;
}
