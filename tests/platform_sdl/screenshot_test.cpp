// The SDL2 backend offscreen: a hand-built map drawn with the software renderer and read back pixel by
// pixel, and the game executable's screenshot mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/temp_folder.h"

namespace {

using hx::Color;

struct Rgba {
    int r, g, b, a;
};

Rgba pixel(SDL_Surface* s, int x, int y) {
    SDL_LockSurface(s);
    Uint32 v = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    SDL_UnlockSurface(s);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

::testing::AssertionResult near(Rgba p, Color c, int tol = 3) {
    int r = static_cast<int>(c.r * 255.f + 0.5f), g = static_cast<int>(c.g * 255.f + 0.5f),
        b = static_cast<int>(c.b * 255.f + 0.5f);
    if (std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b << ") is not (" << r << ", "
                                         << g << ", " << b << ")";
}

// A screen point (origin bottom-left) as a row of the read-back picture (origin top-left).
int row(float screenY, int height) { return height - 1 - static_cast<int>(screenY); }

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override {
        hx::ContentManifest::shared().clear();  // flat colours: the picture does not depend on the art
        hx::SdlAppOptions o;
        o.offscreen = true;
        o.width = 540;
        o.height = 960;
        o.fontPath = HEXHEAL_FONT_PATH;
        app = std::make_unique<hx::SdlApp>(engine, o);
        ASSERT_TRUE(app->ok()) << app->error();
    }
    void TearDown() override {
        app.reset();
        hx::ContentManifest::shared().clear();
    }
    SDL_Surface* renderOnce() {
        SDL_Surface* shot = nullptr;
        app->run(1, 1.0 / 60.0, {}, [&](std::int64_t) { shot = app->device().readPixels(); });
        return shot;
    }
    hx::Engine engine;
    std::unique_ptr<hx::SdlApp> app;
};

TEST_F(Offscreen, MapCellsAndInterfaceLandWhereTheCameraSays) {
    EXPECT_EQ(engine.screenSize(), (hx::Vec2{540.f, 960.f}));
    auto& camObject = hx::GameObject::create("Main Camera");
    camObject.transform().setPosition({1.f, 1.f, -10.f});
    auto& cam = camObject.addComponent<hx::Camera>();
    cam.orthographicSize = 4.f;
    cam.backgroundColor = Color::rgb(0x1b2330);

    const Color ground = Color::rgb(0x3b3f46), rot = Color::rgb(0x8e44ad), plantGround = Color::rgb(0x4caf50);
    auto& grid = hx::GameObject::create("Grid");
    grid.addComponent<hx::HexGridLayout>();
    auto& tm = hx::GameObject::create("Tilemap", &grid);
    auto& map = tm.addComponent<hx::HexTilemap>();
    auto tile = [](const char* name, Color c) { return std::make_shared<hx::Tile>(hx::Tile{name, c, ""}); };
    auto groundTile = tile("DefaultRot", ground);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) map.setTile({x, y, 0}, groundTile);
    map.setTile({1, 1, 0}, tile("NormalRot", rot));
    map.setTile({0, 2, 0}, tile("GreenRot", plantGround));
    // The plant itself: a sprite standing on its cell.
    auto& plant = hx::GameObject::create("Plant");
    plant.transform().setPosition(map.getCellCenterWorld({0, 2, 0}) + hx::Vec3{0.f, 0.f, -1.f});
    auto& leaf = plant.addComponent<hx::SpriteRenderer>();
    leaf.sprite = "plant";  // not in the manifest: a flat rectangle of its colour
    leaf.size = {0.3f, 0.3f};
    leaf.color = Color::rgb(0xa5d6a7);

    // A bar at the bottom of the interface.
    auto& canvas = hx::GameObject::create("Canvas");
    canvas.addComponent<hx::ui::Canvas>();
    auto& bar = hx::GameObject::create("Bar", &canvas);
    auto& rt = bar.addComponent<hx::ui::RectTransform>();
    rt.anchorMin = {0.f, 0.f};
    rt.anchorMax = {1.f, 0.f};
    rt.pivot = {0.5f, 0.f};
    rt.sizeDelta = {0.f, 100.f};  // 50 px at scale 0.5
    bar.addComponent<hx::ui::Image>().color = Color::rgb(0x202020);
    auto& label = hx::GameObject::create("Label", &bar);
    label.addComponent<hx::ui::RectTransform>().stretch();
    auto& text = label.addComponent<hx::ui::Text>();
    text.text = "Drops: 3";
    text.fontSize = 60.f;
    text.color = Color::rgb(0xffffff);

    SDL_Surface* shot = renderOnce();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, 540);
    ASSERT_EQ(shot->h, 960);

    EXPECT_TRUE(near(pixel(shot, 5, 300), cam.backgroundColor)) << "background";
    auto at = [&](hx::Vec3 world) {
        hx::Vec2 s = cam.worldToScreen(world);
        return pixel(shot, static_cast<int>(s.x), row(s.y, shot->h));
    };
    EXPECT_TRUE(near(at(map.getCellCenterWorld({1, 1, 0})), rot)) << "rot cell centre";
    EXPECT_TRUE(near(at(map.getCellCenterWorld({2, 0, 0})), ground)) << "ground cell centre";
    EXPECT_TRUE(near(at(map.getCellCenterWorld({0, 2, 0})), leaf.color)) << "the plant stands on its cell";
    EXPECT_TRUE(near(at(map.getCellCenterWorld({0, 2, 0}) + hx::Vec3{0.f, -0.3f, 0.f}), plantGround))
        << "the plant's cell around it";
    // Between two neighbouring hexagons a thin seam of background shows.
    hx::Vec3 a = map.getCellCenterWorld({0, 0, 0}), b = map.getCellCenterWorld({1, 0, 0});
    EXPECT_TRUE(near(at((a + b) * 0.5f), cam.backgroundColor)) << "seam between cells";

    // The bar and its white text.
    EXPECT_TRUE(near(pixel(shot, 3, 958), Color::rgb(0x202020))) << "bar's corner";
    int white = 0;
    for (int y = 910; y < 960; ++y)
        for (int x = 200; x < 340; ++x) {
            Rgba p = pixel(shot, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 40) << "the label's letters";
    SDL_FreeSurface(shot);
}

TEST_F(Offscreen, ResizedWideWindowIsLetterboxed) {
    auto& cam = hx::GameObject::create("Main Camera").addComponent<hx::Camera>();
    cam.backgroundColor = Color::rgb(0x336699);
    SDL_SetWindowSize(app->window(), 1200, 700);
    SDL_Surface* shot = renderOnce();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, 1200);
    EXPECT_EQ(engine.screenSize(), (hx::Vec2{394.f, 700.f}));
    EXPECT_TRUE(near(pixel(shot, 10, 350), Color::black())) << "left bar";
    EXPECT_TRUE(near(pixel(shot, 1190, 350), Color::black())) << "right bar";
    EXPECT_TRUE(near(pixel(shot, 600, 350), cam.backgroundColor)) << "the game's column";
    // A press in the column reaches the engine in the column's own coordinates.
    hx::Vec2 p = app->windowToScreen(403.f, 0.f);
    EXPECT_EQ(p, (hx::Vec2{0.f, 700.f}));
    SDL_FreeSurface(shot);
}

// Window events reach the engine: touches and mouse presses as the one pointer (in the engine's
// bottom-left pixel coordinates), going to the background pauses, closing the window quits.
TEST_F(Offscreen, EventsDrivePointerPauseAndQuit) {
    hx::GameObject::create("Main Camera").addComponent<hx::Camera>();
    app->run(1, 1.0 / 60.0);
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };

    SDL_Event touch{};
    touch.type = SDL_FINGERDOWN;
    touch.tfinger.fingerId = 7;
    touch.tfinger.x = 0.25f;
    touch.tfinger.y = 0.75f;
    push(touch);
    SDL_Event ghost{};  // the same touch as a synthesised mouse press must not count twice
    ghost.type = SDL_MOUSEBUTTONDOWN;
    ghost.button.which = SDL_TOUCH_MOUSEID;
    ghost.button.button = SDL_BUTTON_LEFT;
    ghost.button.x = 400;
    ghost.button.y = 100;
    push(ghost);
    app->run(1, 1.0 / 60.0);
    EXPECT_TRUE(engine.input().pointerHeld());
    EXPECT_EQ(engine.input().pointerScreenPosition(), (hx::Vec2{135.f, 240.f}));

    SDL_Event other = touch;  // a second finger is ignored while the first is down
    other.tfinger.fingerId = 8;
    other.type = SDL_FINGERUP;
    push(other);
    app->run(1, 1.0 / 60.0);
    EXPECT_TRUE(engine.input().pointerHeld());
    touch.type = SDL_FINGERUP;
    push(touch);
    app->run(1, 1.0 / 60.0);
    EXPECT_FALSE(engine.input().pointerHeld());

    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.which = 0;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 54;
    mouse.button.y = 96;
    push(mouse);
    app->run(1, 1.0 / 60.0);
    EXPECT_TRUE(engine.input().pointerHeld());
    EXPECT_EQ(engine.input().pointerScreenPosition(), (hx::Vec2{54.f, 864.f}));
    mouse.type = SDL_MOUSEBUTTONUP;
    push(mouse);
    app->run(1, 1.0 / 60.0);
    EXPECT_FALSE(engine.input().pointerHeld());

    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    push(bg);
    app->pumpEvents();
    EXPECT_TRUE(app->paused());
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    push(bg);
    const auto before = engine.frameCount();
    app->run(1, 1.0 / 60.0);
    EXPECT_FALSE(app->paused());
    EXPECT_EQ(engine.frameCount(), before + 1);

    // Escape and the phone's Back key both arrive as the engine's Back key; a held key repeats nothing.
    struct Counter : hx::KeyHandler {
        int backs = 0;
        bool onKey(hx::Key k) override { return k == hx::Key::Back && ++backs > 0; }
    } counter;
    engine.input().addKeyHandler(&counter);
    for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_A}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = code;
        push(key);
        key.key.repeat = 1;
        push(key);
    }
    app->run(1, 1.0 / 60.0);
    EXPECT_EQ(counter.backs, 2);
    engine.input().removeKeyHandler(&counter);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(app->pumpEvents());
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(app->run(10, 1.0 / 60.0), 0) << "no frame runs after quit";
}

#ifdef HEXHEAL_GAME_EXE
// The game's picture of a puzzle after `frames` frames at 540 x 960, drawn offscreen with its saves and
// files in `dir`, as RGBA; where each block was drawn is in dir/cells.jsonl. Empty, with `error` set,
// when the run or the picture fails.
using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;
Surface puzzleShot(const std::filesystem::path& dir, int puzzle, int frames, std::string* error) {
    Surface none(nullptr, SDL_FreeSurface);
    const std::filesystem::path out = dir / "puzzle.png", cells = dir / "cells.jsonl";
    const std::string cmd = std::string("ALSOFT_DRIVERS=null HEXHEAL_LOG_LEVEL=error HEXHEAL_DATA_DIR=\"") +
                            dir.string() + "\" \"" + HEXHEAL_GAME_EXE + "\" --puzzle " + std::to_string(puzzle) +
                            " --screenshot \"" + out.string() + "\" --frames " + std::to_string(frames) +
                            " --size 540x960 --cells \"" + cells.string() + "\"";
    if (std::system(cmd.c_str()) != 0) {
        *error = "the game failed: " + cmd;
        return none;
    }
    SDL_Surface* s = IMG_Load(out.string().c_str());
    if (!s) {
        *error = IMG_GetError();
        return none;
    }
    Surface rgba(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    SDL_FreeSurface(s);
    if (!rgba) *error = SDL_GetError();
    return rgba;
}

// The game draws a real puzzle from content/Levels through the real main scene: the background beside
// the map, a rot block in its kind's colour at its centre, and a plant.
TEST(GameExecutable, DrawsAPuzzleWithItsRotAndPlants) {
    namespace fs = std::filesystem;
    hexheal::test::TempFolder folder("hexheal-game-shot");
    const fs::path cells = folder / "cells.jsonl";
    std::string error;
    const Surface shot = puzzleShot(folder.path(), 6, 120, &error);
    ASSERT_TRUE(shot) << error;
    SDL_Surface* rgba = shot.get();
    EXPECT_EQ(rgba->w, 540);
    EXPECT_EQ(rgba->h, 960);

    Rgba bg = pixel(rgba, 4, 200);
    EXPECT_TRUE(near(bg, Color{0.1037736f, 0.1037736f, 0.1037736f, 1.f})) << "background";

    // Where each block was drawn, as the game reports it.
    std::ifstream in(cells);
    std::string line;
    bool sawRot = false, sawPlant = false;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        const std::string kind = j["kind"];
        Rgba p = pixel(rgba, static_cast<int>(j["px"].get<double>()), static_cast<int>(j["py"].get<double>()));
        if (kind == "NormalRot") {
            sawRot = true;
            // NormalRot is orange: red over green over blue, and plainly not the ground.
            EXPECT_GT(p.r, p.g + 15) << line;
            EXPECT_GT(p.g, p.b + 15) << line;
            EXPECT_GT(std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b), 30) << line;
        } else if (kind == "GreenRot") {
            sawPlant = true;
            EXPECT_GT(p.g, p.r + 40) << line;
            EXPECT_GT(p.g, p.b + 40) << line;
        }
    }
    // Puzzle 6's rot lands at 1.6 s, after the player has had a look at the board.
    EXPECT_TRUE(sawRot) << "the puzzle shows NormalRot by frame 120";
    EXPECT_TRUE(sawPlant) << "the puzzle shows its plants by frame 120";

    std::string bad = std::string("\"") + HEXHEAL_GAME_EXE + "\" --screenshot x.png 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0) << "--screenshot without --frames is refused";
    std::string missing = std::string("HEXHEAL_LOG_LEVEL=none \"") + HEXHEAL_GAME_EXE +
                          "\" --puzzle 99999 --screenshot x.png --frames 2 2>/dev/null";
    EXPECT_NE(std::system(missing.c_str()), 0) << "a puzzle that does not exist is refused";
}

// DevilRot, the strongest rot, must stand out on the map: the mean colour around each DevilRot cell's
// centre is far from the bare ground's and from the background's (it was once near-black on near-black).
TEST(GameExecutable, DevilRotStandsOutFromTheGroundAndTheBackground) {
    // Puzzle 39 brings its rot, DevilRot among it, as waves after a look at the board: the picture is
    // taken once they are in.
    namespace fs = std::filesystem;
    hexheal::test::TempFolder folder("hexheal-game-devil");
    const fs::path cells = folder / "cells.jsonl";
    std::string error;
    const Surface shot = puzzleShot(folder.path(), 39, 200, &error);
    ASSERT_TRUE(shot) << error;
    SDL_Surface* rgba = shot.get();
    auto mean = [&](int cx, int cy) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x, ++n) {
                Rgba p = pixel(rgba, x, y);
                r += p.r, g += p.g, b += p.b;
            }
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    auto distance = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    const auto background = mean(12, 200);
    std::vector<std::array<double, 3>> devils, grounds;
    std::ifstream in(cells);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        const auto m = mean(static_cast<int>(j["px"].get<double>()), static_cast<int>(j["py"].get<double>()));
        if (j["kind"] == "DevilRot") devils.push_back(m);
        if (j["kind"] == "DefaultRot") grounds.push_back(m);
    }
    ASSERT_FALSE(devils.empty());
    ASSERT_FALSE(grounds.empty());
    // The bare ground: the darkest ground cell (many carry the small previews of rot about to arrive).
    std::array<double, 3> ground = grounds.front();
    for (const auto& g : grounds)
        if (g[0] + g[1] + g[2] < ground[0] + ground[1] + ground[2]) ground = g;
    for (const auto& d : devils) {
        EXPECT_GT(distance(d, background), 100.0);
        EXPECT_GT(distance(d, ground), 90.0);
    }
}

// A scripted tap goes through the screen-to-world path of the real camera onto the grid: the tapped rot
// turns into its healing kind.
TEST(GameExecutable, ATapOnRotDropsHealing) {
    namespace fs = std::filesystem;
    hexheal::test::TempFolder folder("hexheal-game-tap");
    const fs::path& dir = folder.path();
    {
        std::ofstream script(dir / "tap.txt");
        script << "@2.63 tap 7 1\n";  // puzzle 6's first hinted drop
    }
    fs::path cells = dir / "cells.jsonl";
    std::string cmd = std::string("ALSOFT_DRIVERS=null HEXHEAL_LOG_LEVEL=error \"") + HEXHEAL_GAME_EXE +
                      "\" --data-dir \"" + dir.string() + "\" --puzzle 6 --script \"" + (dir / "tap.txt").string() +
                      "\" --screenshot \"" + (dir / "shot.png").string() + "\" --frames 175 --cells \"" +
                      cells.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(cells);
    std::string line;
    std::string tapped;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        if (j["x"] == 7 && j["y"] == 1) tapped = j["kind"];
    }
    EXPECT_EQ(tapped, "AntiNormalRot");
}
#endif

}  // namespace
