// hexheal in a browser page: the same game as the window (splash, menu, campaigns, puzzles), drawn on
// the page's canvas. The page (index.html) loads the content package first; the saves are loaded from the
// browser's storage before the first frame.

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/company_scene.h"
#include "frontend/menu_scene.h"
#include "gameplay/main_scene.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/openal/openal_audio_backend.h"
#include "platform/scene_manager.h"
#include "platform/web/web_app.h"
#include "platform/web/web_storage.h"

namespace {

constexpr const char* kSaveFolder = "/save";

// The page's one game; it lives as long as the page.
std::unique_ptr<hx::Engine> gEngine;
std::unique_ptr<hx::WebApp> gApp;

// clang-format off
EM_JS(void, hx_show_start_failure, (const char* text), {
    if (typeof hexhealShowFailure === 'function') hexhealShowFailure(UTF8ToString(text));
});
// clang-format on

void startGame(bool) {
    hx::setPersistentDataPath(kSaveFolder);
    hx::setAfterAtomicWrite([](const std::string& path) {
        if (path.rfind(std::string(kSaveFolder) + "/", 0) == 0) hx::syncBrowserStorage();
    });
    hx::ContentManifest::shared().loadDefault();
    gEngine = std::make_unique<hx::Engine>();
    std::string error;
    if (auto al = hx::OpenAlAudioBackend::open(&error)) {
        gEngine->setAudioBackend(std::move(al));
    } else {
        hx::Log::warning("sound: " + error + "; the game plays silently");
    }
    hx::WebAppOptions options;
    options.fontPath = "/fonts/DejaVuSans.ttf";
    gApp = std::make_unique<hx::WebApp>(*gEngine, options);
    if (!gApp->ok()) {
        hx::Log::error("hexheal: " + gApp->error());
        hx_show_start_failure(gApp->error().c_str());
        return;
    }
    hexheal::registerSplashScene(*gEngine);
    hexheal::registerMenuScene(*gEngine);
    hexheal::registerMainScene(*gEngine);
    gEngine->scenes().loadScene("Splash");
    gApp->start();
}

}  // namespace

int main() {
    setenv("HEXHEAL_CONTENT_DIR", "/content", 1);
    hx::mountBrowserStorage(kSaveFolder, startGame);
    return 0;  // the page keeps running: frames come from the browser from here on
}
