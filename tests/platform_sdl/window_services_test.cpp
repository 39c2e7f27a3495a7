// What the window adds while it is open: addresses open through the system, and the pointer can be
// drawn as a colour picture. Offscreen, so no display is needed; no address is really opened here.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/open_address.h"
#include "platform/pointer_picture.h"
#include "platform/sdl/sdl_app.h"

namespace {

class WindowServices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hx::ContentManifest::shared().loadDefault());
        hx::SdlAppOptions o;
        o.offscreen = true;
        o.fontPath = HEXHEAL_FONT_PATH;
        app = std::make_unique<hx::SdlApp>(engine, o);
        ASSERT_TRUE(app->ok()) << app->error();
    }
    void TearDown() override { app.reset(); }
    hx::Engine engine;
    std::unique_ptr<hx::SdlApp> app;
};

TEST_F(WindowServices, OpenersLastAsLongAsTheWindow) {
    EXPECT_TRUE(hx::hasAddressOpener());
    app.reset();
    EXPECT_FALSE(hx::hasAddressOpener());
    EXPECT_FALSE(hx::setPointerPicture("CurrentCurser"));
}

TEST_F(WindowServices, PointerPicturesAreReadFromTheManifestOrAFile) {
    std::string error;
    SDL_Surface* picture = hx::SdlApp::loadPointerPicture("CurrentCurser", {31, 31}, &error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->w, 32);
    EXPECT_EQ(picture->h, 32);
    SDL_FreeSurface(picture);

    auto path = std::filesystem::temp_directory_path() / ("hexheal-pointer-" + std::to_string(::getpid()) + ".png");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    picture = hx::SdlApp::loadPointerPicture(path.string(), {15, 7}, &error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->w, 16);
    SDL_FreeSurface(picture);
    struct Bad {
        hx::Vec2i hotspot;
    } bad[] = {{{16, 0}}, {{0, 8}}, {{-1, 0}}};
    for (const Bad& b : bad) {
        EXPECT_EQ(hx::SdlApp::loadPointerPicture(path.string(), b.hotspot, &error), nullptr);
        EXPECT_NE(error.find("hot spot"), std::string::npos);
    }
    std::filesystem::remove(path);
}

TEST_F(WindowServices, AnUnknownPictureLeavesThePointerAsItWas) {
    SDL_Cursor* current = SDL_GetCursor();
    std::string error;
    EXPECT_FALSE(app->setPointerPicture("NoSuchPointer", {0, 0}, &error));
    EXPECT_NE(error.find("NoSuchPointer"), std::string::npos);
    EXPECT_FALSE(hx::setPointerPicture("NoSuchPointer"));
    EXPECT_EQ(SDL_GetCursor(), current);
}

// The offscreen video driver has no pointer to draw: a readable picture is refused with SDL's reason
// (and one log line), and the pointer stays as it was. A window on a display takes it.
TEST_F(WindowServices, WithoutCursorSupportThePictureIsRefusedWithTheReason) {
    SDL_Cursor* current = SDL_GetCursor();
    std::string error;
    const bool taken = app->setPointerPicture("CurrentCurser", {1, 1}, &error);
    if (taken) {
        EXPECT_NE(SDL_GetCursor(), current);
    } else {
        EXPECT_NE(error.find("cannot make a pointer"), std::string::npos);
        EXPECT_EQ(SDL_GetCursor(), current);
    }
    EXPECT_EQ(hx::setPointerPicture("CurrentCurser"), taken);
}

}  // namespace
