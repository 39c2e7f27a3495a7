// hexheal in a browser page: the same game as the window (splash, menu, campaigns, puzzles), drawn on
// the page's canvas. The page (index.html) loads the first content package before the game starts and the
// later ones (story, level art, sound, ...) after its first frame; a scene that needs a later package
// waits for it under the page's loading look, a sound still on its way is silent until it comes. The
// saves are loaded from the browser's storage before the first frame.
//
//   index.html              the whole game
//   index.html?puzzle=N     straight into puzzle N, like `hexheal --puzzle N` (for puzzle authors and
//                           measurements); that visit's saves go to a scratch folder, never the player's

#include <emscripten.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <cstdio>

#include "frontend/company_scene.h"
#include "frontend/menu_scene.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/http_client.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/openal/openal_audio_backend.h"
#include "platform/scene_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/web/web_app.h"
#include "platform/web/web_packages.h"
#include "platform/web/web_storage.h"
#include "progression/global_manager.h"
#include "progression/save_bundle.h"

namespace {

constexpr const char* kSaveFolder = "/save";
constexpr const char* kScratchFolder = "/scratch";

// The page's one game; it lives as long as the page.
std::unique_ptr<hx::Engine> gEngine;
std::unique_ptr<hx::WebApp> gApp;

// clang-format off
EM_JS(void, hx_show_start_failure, (const char* text), {
    if (typeof hexhealShowFailure === 'function') hexhealShowFailure(UTF8ToString(text));
});

// The puzzle number of "?puzzle=N" in the page's address, 0 without one (or with anything else).
EM_JS(int, hx_address_puzzle, (void), {
    var v = new URLSearchParams(location.search).get("puzzle");
    return v && /^[0-9]{1,6}$/.test(v) ? parseInt(v, 10) : 0;
});

EM_JS(void, hx_load_later_packages, (void), {
    if (typeof hexhealLoadLater === "function") hexhealLoadLater();
});

EM_JS(void, hx_scene_loading_look, (int shown), {
    if (typeof hexhealLoadingLook === "function") hexhealLoadingLook("scene", !!shown);
});

// "Export save": the text handed to the browser as a download.
EM_JS(void, hx_page_download, (const char* name, const char* text), {
    var blob = new Blob([UTF8ToString(text)], {type: "text/plain"});
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 60000);
});

// "Import save": the browser's file picker; the file chosen is handed to hexheal_import_saves, and the
// page says what came of it (and starts the game again with the imported progress).
EM_JS(void, hx_page_pick_save_file, (double limit), {
    var input = document.createElement("input");
    input.type = "file";
    input.accept = ".txt,text/plain";
    input.style.display = "none";
    var say = function(text) { if (typeof hexhealNotice === "function") hexhealNotice(text); };
    input.addEventListener("change", function() {
        var file = input.files && input.files[0];
        input.remove();
        if (!file) return;
        if (file.size > limit) {
            say("This file was not imported: it is not a Hexheal save.");
            return;
        }
        file.text().then(function(text) {
            var size = lengthBytesUTF8(text) + 1;
            var at = _malloc(size);
            stringToUTF8(text, at, size);
            var answer = UTF8ToString(Module._hexheal_import_saves(at));
            _free(at);
            if (answer) {
                say("This file was not imported: " + answer + ".");
                return;
            }
            say("Progress imported. The game starts again with it.");
            var restart = function() {
                if (Module._hexheal_storage_busy()) setTimeout(restart, 100); else setTimeout(function() { location.reload(); }, 1500);
            };
            restart();
        }, function(e) { say("This file could not be read: " + ((e && e.message) || e) + "."); });
    });
    document.body.appendChild(input);
    input.click();
});
// clang-format on

std::optional<hexheal::MainScene> gPuzzleScene;

// The later packages each scene needs before it is built: the menu and every scene after it draw the
// pictures of the menu and its windows; level select and the puzzles draw the level art too (their
// backgrounds, buttons and the board's pictures). Only the splash is drawn from the first package. A
// picture still on its way holds the game where it is drawn; a sound still on its way is silent until
// it comes, the music then starting.
bool scenePackagesIn(const std::string& scene) {
    bool in = scene == "Splash" || hx::webPackageSettled("menu");
    if (scene == "MainScene") in = in && hx::webPackageSettled("levels");
    hx_scene_loading_look(in ? 0 : 1);
    return in;
}

// A content file missing while later packages are still coming is on its way (a clip named .wav comes as
// .ogg).
bool onItsWay(const std::string& path) {
    if (!hx::webPackagesPending() || hx::webFileExists(path)) return false;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0)
        return !hx::webFileExists(path.substr(0, path.size() - 4) + ".ogg");
    return true;
}

void startGame(int puzzle) {
    gEngine = std::make_unique<hx::Engine>();  // the data folder and the content manifest belong to the engine's run
    hx::ContentManifest::shared().loadDefault();
    gEngine->scenes().setLoadGate(scenePackagesIn);
    hx::setFileOnItsWay(onItsWay);
    // The reports' time limit (30 s) can be made shorter through the page's environment, for tests.
    if (const char* limit = std::getenv("HEXHEAL_HTTP_TIMEOUT_MS")) {
        if (long ms = std::strtol(limit, nullptr, 10); ms > 0)
            gEngine->http().setRequestTimeout(std::chrono::milliseconds(ms));
    }
    gEngine->setAds(std::make_unique<hx::NoAdNetwork>());  // no ad network in the browser
    if (puzzle > 0) {
        hx::setPersistentDataPath(kScratchFolder);
        hx::Log::info("puzzle " + std::to_string(puzzle) +
                      " from the address: saves go to a scratch folder for this visit");
    } else {
        hx::setPersistentDataPath(kSaveFolder);
        hx::setAfterAtomicWrite([](const std::string& path) {
            if (path.rfind(std::string(kSaveFolder) + "/", 0) == 0) hx::syncBrowserStorage();
        });
        // Both saves as one file out of the browser and back, to move progress to another device.
        hexheal::saveTransfer().exportSaves = [] {
            hx_page_download("hexheal-saves.txt", hexheal::exportSaveFolder(kSaveFolder).c_str());
            hx::Log::info("saves exported as hexheal-saves.txt");
        };
        hexheal::saveTransfer().importSaves = [] {
            hx_page_pick_save_file(static_cast<double>(hexheal::kSaveBundleLimit));
        };
    }
    std::string error;
    if (auto al = hx::OpenAlAudioBackend::open(&error)) {
        al->setFileOnItsWay(onItsWay);
        gEngine->setAudioBackend(std::move(al));
    } else {
        hx::Log::warning("sound: " + error + "; the game plays silently");
    }
    hx::WebAppOptions options;
    options.fontPath = "/fonts/DejaVuSans.ttf";
    // Escape and the browser's Back are the game's Back key, as Escape and the phone's Back on the desktop.
    options.onBack = [] { gEngine->input().pushKey(hx::Key::Back); };
    if (puzzle > 0) {
        // As `hexheal --puzzle N`: frame 0 builds the main scene (level select), the puzzle starts after it.
        options.beforeFrame = [puzzle](std::int64_t frame) {
            if (frame != 1 || !gPuzzleScene) return;
            const std::string name = std::to_string(puzzle);
            bool known = false;
            for (const auto& t : gPuzzleScene->gameManager->Levels) known = known || t.objectName == name;
            if (known) {
                gPuzzleScene->gameManager->SetLevel(puzzle, name);
            } else {
                hx::Log::warning("there is no puzzle " + name + "; level select instead");
            }
        };
    }
    gApp = std::make_unique<hx::WebApp>(*gEngine, options);
    if (!gApp->ok()) {
        hx::Log::error("hexheal: " + gApp->error());
        hx_show_start_failure(gApp->error().c_str());
        return;
    }
    hexheal::registerSplashScene(*gEngine);
    hexheal::registerMenuScene(*gEngine);
    hexheal::registerMainScene(*gEngine);
    if (puzzle > 0) {
        std::string sceneError;
        gPuzzleScene = hexheal::buildMainScene({}, &sceneError);
        if (!gPuzzleScene) {
            hx::Log::error("hexheal: " + sceneError);
            hx_show_start_failure(sceneError.c_str());
            return;
        }
    } else {
        gEngine->scenes().loadScene("Splash");
    }
    gApp->start();
}

}  // namespace

// What the page's script (and the browser tests driving the page like a player) may ask the game: the
// scene showing, where an interface element, a world object or a puzzle cell is on screen (engine pixels, origin
// bottom-left), and a puzzle's saved record. Answers are JSON text, empty when there is nothing to say.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* hexheal_scene() { return gEngine ? gEngine->scenes().activeSceneName().c_str() : ""; }

EMSCRIPTEN_KEEPALIVE const char* hexheal_element_rect(const char* name) {
    static char out[160];
    out[0] = 0;
    hx::GameObject* o = gEngine ? hx::GameObject::find(name) : nullptr;
    if (!o) return out;
    hx::ui::Rect r;
    if (auto* rect = o->getComponent<hx::ui::RectTransform>()) {
        r = rect->screenRect();
    } else if (hx::Camera* cam = hx::Camera::main()) {
        // A world object (a level button): the point under its centre, with no size.
        r.min = cam->worldToScreen(o->transform().position());
    } else {
        return out;
    }
    std::snprintf(out, sizeof out, "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}", r.min.x, r.min.y, r.size.x,
                  r.size.y);
    return out;
}

// The background music, for the browser tests: its clip's length (0 while its file is still on its way),
// whether it plays and where it stands.
EMSCRIPTEN_KEEPALIVE const char* hexheal_music_state() {
    static char out[128];
    out[0] = 0;
    if (!gEngine) return out;
    for (auto& root : gEngine->roots()) {
        for (hx::AudioSource* source : root->getComponentsInChildren<hx::AudioSource>(false)) {
            if (!source->music || !source->clip) continue;
            std::snprintf(out, sizeof out, "{\"clipSeconds\":%.3f,\"playing\":%s,\"at\":%.3f}", source->clip->length,
                          source->isPlaying() ? "true" : "false", source->time());
            return out;
        }
    }
    return out;
}

EMSCRIPTEN_KEEPALIVE const char* hexheal_cell_point(int x, int y) {
    static char out[96];
    out[0] = 0;
    hx::Camera* cam = gEngine ? hx::Camera::main() : nullptr;
    auto* gm = gEngine ? hx::findObjectOfType<hexheal::GameManagerCls>() : nullptr;
    if (!cam || !gm || !gm->currentLevel()) return out;
    // The puzzle stands at the world origin, as in the headless driver.
    hx::Vec2 p = cam->worldToScreen(hx::HexGridLayout{}.cellCenterLocal({x, y, 0}));
    std::snprintf(out, sizeof out, "{\"x\":%.1f,\"y\":%.1f}", p.x, p.y);
    return out;
}

// Seconds of game time since the puzzle showing started, -1 without one.
EMSCRIPTEN_KEEPALIVE double hexheal_puzzle_time() {
    auto* gm = gEngine ? hx::findObjectOfType<hexheal::GameManagerCls>() : nullptr;
    hexheal::LevelAbs* level = gm ? gm->currentLevel() : nullptr;
    return level ? static_cast<double>(gEngine->time() - level->levelStartTime) : -1.0;
}

// Five world units below a cell: where a finger dragging the crystal brush (held above it) lets go to
// place the brush on that cell.
EMSCRIPTEN_KEEPALIVE const char* hexheal_cell_point_below(int x, int y) {
    static char out[96];
    out[0] = 0;
    hx::Camera* cam = gEngine ? hx::Camera::main() : nullptr;
    if (!cam) return out;
    hx::Vec2 p = cam->worldToScreen(hx::HexGridLayout{}.cellCenterLocal({x, y, 0}) - hx::Vec3{0.f, 5.f, 0.f});
    std::snprintf(out, sizeof out, "{\"x\":%.1f,\"y\":%.1f}", p.x, p.y);
    return out;
}

// "Import save": the chosen file's text; empty when both saves were taken (the page then starts the game
// again), else why it was refused. A refused file changes nothing.
EMSCRIPTEN_KEEPALIVE const char* hexheal_import_saves(const char* text) {
    static std::string answer;
    std::string error;
    auto bundle = hexheal::decodeSaveBundle(text ? text : "", &error);
    if (bundle && hexheal::importSaveFolder(text, kSaveFolder, &error)) {
        // The records in memory too, so that a save before the restart cannot write the old ones back.
        if (auto* g = hx::findObjectOfType<hexheal::GlobalManager>()) {
            g->LevelsSaveInfo = bundle->levels;
            g->AchievmentsSave = std::make_shared<hexheal::AchievmentSaveCls>(bundle->achievments);
        }
        hx::Log::info("saves imported");
        answer.clear();
    } else {
        hx::Log::warning("import save: the file was refused: " + error);
        answer = error;
    }
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* hexheal_puzzle_record(int number) {
    static char out[128];
    out[0] = 0;
    // Looked up, never made: asking must not change the game.
    hexheal::GlobalManager* g = gEngine ? hx::findObjectOfType<hexheal::GlobalManager>() : nullptr;
    if (!g) return out;
    for (const auto& r : g->LevelsSaveInfo) {
        if (!r || r->LevelNumber != number) continue;
        std::snprintf(out, sizeof out, "{\"greenCount\":%d,\"enabled\":%s,\"loseCount\":%d}", r->GreenCount,
                      r->IsEnable ? "true" : "false", r->LoseCount);
        break;
    }
    return out;
}
}

// A puzzle straight from the address is built at once: every package comes first.
void startPuzzleWhenLoaded(void* puzzle) {
    if (hx::webPackagesPending()) {
        emscripten_async_call(startPuzzleWhenLoaded, puzzle, 50);
        return;
    }
    startGame(static_cast<int>(reinterpret_cast<std::intptr_t>(puzzle)));
}

int main() {
    setenv("HEXHEAL_CONTENT_DIR", "/content", 1);
    if (int puzzle = hx_address_puzzle(); puzzle > 0) {
        hx_load_later_packages();
        startPuzzleWhenLoaded(reinterpret_cast<void*>(static_cast<std::intptr_t>(puzzle)));
        return 0;
    }
    hx::mountBrowserStorage(kSaveFolder, [](bool) { startGame(0); });
    return 0;  // the page keeps running: frames come from the browser from here on
}
