// The first tile map of a frame is kept in a layer between frames and only its changed tiles are drawn
// again. Whatever changes from frame to frame, the screen must show what drawing the whole map afresh
// shows, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/render/scene_renderer.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/sprite_renderer.h"

namespace {

using hx::Color;

// Takes over the surface and frees it. A null surface gives an empty vector, which the tests must
// rule out before they trust a comparison.
std::vector<Uint32> grab(SDL_Surface* s) {
    std::vector<Uint32> px;
    if (!s) return px;
    px.resize(static_cast<std::size_t>(s->w) * s->h);
    // Row by row, because the pitch may be wider than the visible pixels; a single copy would then
    // bring in the padding. The pixels are taken to be 32 bits each.
    for (int y = 0; y < s->h; ++y)
        std::copy_n(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch), s->w,
                    px.data() + static_cast<std::ptrdiff_t>(y) * s->w);
    SDL_FreeSurface(s);
    return px;
}

// Counts unequal pixels. Different sizes give -1, which also fails a test for 0, but two empty
// pictures count as equal.
int differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Sets up one scene, a camera over a 12 by 12 hexagon map, and two ways to picture it: frame()
// goes through the app's own renderer, which lives on between frames, and fresh() through a new
// one on the same device and engine.
class BoardLayer : public ::testing::Test {
protected:
    void SetUp() override {
        hx::ContentManifest::shared().clear();  // flat hexagons in their tiles' colours
        hx::SdlAppOptions o;
        o.offscreen = true;
        o.width = 540;
        o.height = 960;
        app = std::make_unique<hx::SdlApp>(engine, o);
        ASSERT_TRUE(app->ok()) << app->error();
        auto& camObject = hx::GameObject::create("Main Camera");
        camObject.transform().setPosition({5.f, 5.f, -10.f});
        cam = &camObject.addComponent<hx::Camera>();
        // Half the visible height: 960 px over 16 units is 60 px per unit, so the 540 px width
        // shows 9 units, x from 0.5 to 9.5.
        cam->orthographicSize = 8.f;
        cam->backgroundColor = Color::rgb(0x1b2330);
        auto& grid = hx::GameObject::create("Grid");
        grid.addComponent<hx::HexGridLayout>();
        auto& tm = hx::GameObject::create("Tilemap", &grid);
        map = &tm.addComponent<hx::HexTilemap>();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) map->setTile({x, y, 0}, tile((x * 7 + y * 3) % 4));
    }
    void TearDown() override { app.reset(); }
    // The kind must be 0 to 4, an index into the colours. Kind 3 is partly transparent, so drawing
    // it over what was there before, without clearing, would show in the pixels.
    static hx::TileRef tile(int kind) {
        static const Color colours[5] = {Color::rgb(0x3b3f46), Color::rgb(0x8e44ad), Color::rgb(0x4caf50),
                                         Color{0.9f, 0.5f, 0.1f, 0.6f}, Color::rgb(0xe0e0e0)};
        return std::make_shared<hx::Tile>(hx::Tile{"Kind" + std::to_string(kind), colours[kind], ""});
    }
    // A frame as the game draws it (through the layer) ...
    std::vector<Uint32> frame() {
        std::vector<Uint32> shot;
        // The picture is taken in the callback of a one-frame run. If the callback is not reached,
        // shot stays empty.
        app->run(1, 1.0 / 60.0, {}, [&](std::int64_t) { shot = grab(app->device().readPixels()); });
        return shot;
    }
    // ... and the same scene drawn afresh by a renderer that has kept nothing.
    std::vector<Uint32> fresh() {
        hx::SceneRenderer afresh(app->device());
        afresh.render(engine);
        return grab(app->device().readPixels());
    }

    hx::Engine engine;
    std::unique_ptr<hx::SdlApp> app;
    hx::Camera* cam = nullptr;
    hx::HexTilemap* map = nullptr;
};

// The steps build on each other: each one starts from the map, camera and layer that the step
// before left behind.
TEST_F(BoardLayer, ChangedTilesLookAsIfTheWholeMapWereDrawnAgain) {
    struct Step {
        const char* what;
        // Plain function pointers, so the lambdas capture nothing; they can still call tile()
        // because it is static.
        void (*change)(hx::HexTilemap&, hx::Camera&);
    };
    const Step steps[] = {
        {"nothing changed", [](hx::HexTilemap&, hx::Camera&) {}},
        {"one tile recoloured",
         [](hx::HexTilemap& m, hx::Camera&) {
             // This cell began as kind (5 * 7 + 5 * 3) % 4 = 2, so kind 1 is a real change.
             m.setTile({5, 5, 0}, tile(1));
         }},
        {"neighbours of different kinds",
         [](hx::HexTilemap& m, hx::Camera&) {
             // The kinds go from 1 to 3, 0 to 4 and 3 to 2, so touching cells turn transparent and
             // opaque in the same frame.
             m.setTile({5, 6, 0}, tile(3));
             m.setTile({6, 6, 0}, tile(4));
             m.setTile({4, 5, 0}, tile(2));
         }},
        {"a tile taken away",
         [](hx::HexTilemap& m, hx::Camera&) {
             // Nothing is drawn for an empty cell, so the old green must be cleared back to the
             // background.
             m.setTile({3, 3, 0}, nullptr);
         }},
        {"a tile added outside the old map",
         [](hx::HexTilemap& m, hx::Camera&) {
             // The map's columns end at 11, so this one widens it, and the next step narrows it
             // again.
             m.setTile({13, 4, 0}, tile(1));
         }},
        {"the edge tile taken away again",
         [](hx::HexTilemap& m, hx::Camera&) {
             m.setTile({13, 4, 0}, nullptr);
         }},
        {"the camera moved",
         [](hx::HexTilemap&, hx::Camera& c) {
             // Half a unit right and a quarter down move the whole map by 30 and 15 px, so tiles
             // kept at their old place would be wrong.
             c.transform().setPosition({5.5f, 4.75f, -10.f});
         }},
        {"the background colour changed",
         [](hx::HexTilemap&, hx::Camera& c) { c.backgroundColor = Color::rgb(0x302018); }},
        {"many tiles at once",
         [](hx::HexTilemap& m, hx::Camera&) {
             for (int y = 0; y < 12; ++y)
                 for (int x = 0; x < 12; x += 2) m.setTile({x, y, 0}, tile((x + y) % 5));
         }},
        {"a corner tile changed after the whole redraw",
         [](hx::HexTilemap& m, hx::Camera&) {
             m.setTile({0, 0, 0}, tile(4));
         }},
    };
    // One frame goes first so that even the "nothing changed" step compares a frame that follows
    // another.
    ASSERT_FALSE(frame().empty());
    for (const Step& s : steps) {
        s.change(*map, *cam);
        const auto drawn = frame();
        const auto expected = fresh();
        ASSERT_FALSE(drawn.empty()) << s.what;
        EXPECT_EQ(differing(drawn, expected), 0) << s.what;
    }
}

TEST_F(BoardLayer, SomethingUnderTheMapIsDrawnFirstAndTheMapStillChanges) {
    // A flat sprite behind the map (lower sorting order): the map is then drawn straight onto the screen.
    auto& under = hx::GameObject::create("Under");
    // With a size of 6 by 6 the sprite spans 2 to 8 both ways and lies under the tiles changed
    // below.
    under.transform().setPosition({5.f, 5.f, 0.f});
    auto& sprite = under.addComponent<hx::SpriteRenderer>();
    sprite.sprite = "backdrop";  // not in the manifest: a flat rectangle
    sprite.size = {6.f, 6.f};
    sprite.color = Color::rgb(0x602020);
    sprite.sortingOrder = -5;
    ASSERT_FALSE(frame().empty());
    // Kind 3 lets the sprite show through, so both the sprite and the order of drawing count in
    // the pixels.
    map->setTile({5, 5, 0}, tile(3));
    EXPECT_EQ(differing(frame(), fresh()), 0) << "over a sprite";
    // Without it the layer takes over again and starts from the whole map.
    under.setActive(false);
    // The change comes together with the switch back. A layer left from before the sprite would
    // lack this tile and the one at (5, 5).
    map->setTile({6, 5, 0}, tile(1));
    EXPECT_EQ(differing(frame(), fresh()), 0) << "back over the background";
    map->setTile({6, 5, 0}, tile(2));
    EXPECT_EQ(differing(frame(), fresh()), 0) << "a change after that";
}

// SDL sends these events when the contents of target textures are lost, so a layer kept from
// earlier frames can no longer be relied on. Here the events are just pushed by hand.
TEST_F(BoardLayer, AfterTheRenderTargetsWereResetTheMapIsDrawnWhole) {
    ASSERT_FALSE(frame().empty());
    ASSERT_FALSE(frame().empty());
    for (Uint32 type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_EQ(differing(frame(), fresh()), 0) << "nothing changed on the map";
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        // The kind differs between the two rounds (0 to 1, then 1 to 2), so the second round
        // changes the tile too.
        map->setTile({2, 2, 0}, tile(type == SDL_RENDER_TARGETS_RESET ? 1 : 2));
        EXPECT_EQ(differing(frame(), fresh()), 0) << "one tile changed";
    }
}

}  // namespace
