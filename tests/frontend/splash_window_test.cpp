// The splash scene in the SDL window (offscreen driver, software renderer), drawn with the real art.

#include <gtest/gtest.h>

#include <SDL.h>

#include "frontend/company_scene.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene_manager.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/sprite_renderer.h"

namespace hexheal {
namespace {

// Pixels of the frame that differ from black.
int litPixels(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int lit = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) lit += row[4 * x] > 8 || row[4 * x + 1] > 8 || row[4 * x + 2] > 8;
    }
    SDL_FreeSurface(rgba);
    return lit;
}

// The splash picture already shows the maker's logo: it is the only thing the splash draws, so the
// logo appears once.
TEST(SplashWindow, DrawsTheSplashPictureAndNoSecondLogo) {
    {
        hx::Engine engine;
        hx::ContentManifest::shared().loadDefault();
        hx::SdlAppOptions o;
        o.offscreen = true;
        o.fontPath = HEXHEAL_FONT_PATH;
        hx::SdlApp app(engine, o);
        ASSERT_TRUE(app.ok()) << app.error();
        registerSplashScene(engine);
        engine.scenes().loadScene("Splash");
        app.run(1, 1.0 / 60.0);
        auto draw = [&] {
            SDL_Surface* shot = nullptr;
            app.run(1, 1.0 / 60.0, {}, [&](std::int64_t) { shot = app.device().readPixels(); });
            int lit = shot ? litPixels(shot) : -1;
            if (shot) SDL_FreeSurface(shot);
            return lit;
        };
        EXPECT_GT(draw(), 540 * 960 / 2) << "the splash picture fills the screen";
        hx::GameObject* background = hx::GameObject::find("SplashBackground");
        ASSERT_NE(background, nullptr);
        background->setActive(false);
        EXPECT_EQ(draw(), 0) << "something besides the splash picture is drawn";
        engine.destroyAllObjects(false);
    }
}

}  // namespace
}  // namespace hexheal
