// Frames like the one before are neither drawn nor presented in a window: the filter passes a frame to
// the device behind only when its drawing differs, and the window keeps showing the right picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/render/still_frame_filter.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/sprite_renderer.h"

namespace {

using hx::Color;

// A device that writes down what reaches it.
class Notebook : public hx::RenderDevice {
public:
    // Holds one line of text for each drawing or bracketing call, in call order; texture lookups
    // and measuring leave no entry. Two lists are equal when the recorded calls and the few
    // arguments written into them are equal, so most colours, blend modes and later vertices don't
    // count.
    std::vector<std::string> calls;
    // Public and changeable, so that a test can resize the device between two frames.
    hx::Vec2 viewport{540.f, 960.f};
    hx::Vec2 viewportSize() const override { return viewport; }
    void beginFrame(Color c) override { calls.push_back("begin " + std::to_string(c.r)); }
    void endFrame() override { calls.push_back("end"); }
    // Every sprite name gets the same id, which is how the sprite triangle from draw() shows up as
    // "triangles 7".
    hx::TextureId spriteTexture(std::string_view, bool) override { return 7; }
    hx::Vec2 textureSize(hx::TextureId) const override { return {4.f, 4.f}; }
    hx::TextureId textTexture(std::string_view, int, hx::Vec2*) override { return 9; }
    hx::Vec2 measureText(std::string_view, int) override { return {}; }
    // Only the first vertex's x goes into the entry, with 0 standing in when there are no
    // vertices. draw() with x = 10 gives "triangles 7 3 3 x10.000000": texture, vertex count,
    // index count, position.
    void drawTriangles(hx::TextureId t, hx::BlendMode, std::span<const hx::RenderVertex> v,
                       std::span<const int> i) override {
        calls.push_back("triangles " + std::to_string(t) + " " + std::to_string(v.size()) + " " +
                        std::to_string(i.size()) + " x" + std::to_string(v.empty() ? 0.f : v[0].position.x));
    }
    void drawNineSlice(hx::TextureId t, const hx::NineSlice& s, Color) override {
        calls.push_back("nine " + std::to_string(t) + " " + std::to_string(s.size.x));
    }
    // A null area is written as " all", which keeps a layer begun without a rectangle apart from
    // one that has one.
    void beginLayer(hx::LayerId l, const hx::PixelRect* a, Color) override {
        calls.push_back("layer " + std::to_string(l) + (a ? " " + std::to_string(a->w) : " all"));
    }
    void endLayer() override { calls.push_back("end layer"); }
    void drawLayer(hx::LayerId l, const hx::PixelRect*) override { calls.push_back("draw layer " + std::to_string(l)); }
};

// One frame of drawing, `x` placing its first triangle.
void draw(hx::RenderDevice& d, float x, bool withLayer = true) {
    d.beginFrame(Color::black());
    // With the layer a frame makes eight recorded calls, without it four: begin, the sprite
    // triangle, the nine-slice and end.
    if (withLayer) {
        hx::PixelRect area{0, 0, 20, 20};
        d.beginLayer(1, &area, Color::white());
        // These positions don't depend on `x`, so changing `x` alters only the sprite triangle
        // drawn after the layer.
        hx::RenderVertex tile[3] = {
            {{1.f, 1.f}, Color::white(), {}}, {{2.f, 1.f}, Color::white(), {}}, {{1.f, 2.f}, Color::white(), {}}};
        const int idx[3] = {0, 1, 2};
        d.drawTriangles(0, hx::BlendMode::Alpha, tile, idx);
        d.endLayer();
        d.drawLayer(1, nullptr);
    }
    hx::RenderVertex v[3] = {
        {{x, 0.f}, Color::white(), {}}, {{x + 5.f, 0.f}, Color::white(), {}}, {{x, 5.f}, Color::white(), {}}};
    const int idx[3] = {0, 1, 2};
    // The texture id is asked of `d` itself, so when `d` is the filter the lookup goes through it
    // too.
    d.drawTriangles(d.spriteTexture("s", false), hx::BlendMode::Alpha, v, idx);
    hx::NineSlice slice;
    slice.size = {30.f, 10.f};
    d.drawNineSlice(3, slice, Color::white());
    d.endFrame();
}

TEST(StillFrameFilter, PassesAFrameOnlyWhenItsDrawingChanged) {
    // `direct` is drawn to without a filter and gives the reference list; `behind` sees only what
    // the filter lets through.
    Notebook direct, behind;
    hx::StillFrameFilter filter(behind);
    draw(direct, 10.f);
    draw(filter, 10.f);
    EXPECT_TRUE(filter.frameChanged()) << "the first frame is always drawn";
    EXPECT_EQ(behind.calls, direct.calls) << "passed on as drawn, in order";

    for (int i = 0; i < 5; ++i) {
        draw(filter, 10.f);
        EXPECT_FALSE(filter.frameChanged());
    }
    EXPECT_EQ(behind.calls, direct.calls) << "nothing of the frames at rest reaches the device";
    EXPECT_EQ(filter.framesHeld(), 5u);

    struct Case {
        const char* what;
        float x;
        bool withLayer;
        void (*before)(hx::StillFrameFilter&, Notebook&);
    };
    // The cases share one filter and run in order, each starting from the frame the last one left.
    // The first moves x from 10 to 11 and the second drops the layer. The last two repeat the
    // second's drawing exactly, so only forget() or the new viewport size can make their frame
    // pass.
    const Case cases[] = {
        {"a moved triangle", 11.f, true, [](hx::StillFrameFilter&, Notebook&) {}},
        {"a layer left out", 11.f, false, [](hx::StillFrameFilter&, Notebook&) {}},
        {"forget (the window was uncovered)", 11.f, false, [](hx::StillFrameFilter& f, Notebook&) { f.forget(); }},
        {"a resized viewport", 11.f, false,
         [](hx::StillFrameFilter&, Notebook& n) {
             n.viewport = {600.f, 960.f};
         }},
    };
    for (const Case& c : cases) {
        // Marks where this case's calls will start, so the checks below can tell that the passed
        // frame runs from its begin to its end.
        const std::size_t before = behind.calls.size();
        c.before(filter, behind);
        draw(filter, c.x, c.withLayer);
        EXPECT_TRUE(filter.frameChanged()) << c.what;
        ASSERT_GT(behind.calls.size(), before) << c.what;
        EXPECT_EQ(behind.calls[before], "begin 0.000000") << c.what << ": the whole frame is drawn";
        EXPECT_EQ(behind.calls.back(), "end") << c.what;
        // Besides checking the hold, this leaves the filter at rest for the next case.
        draw(filter, c.x, c.withLayer);
        EXPECT_FALSE(filter.frameChanged()) << c.what << ": and the same again is held back";
    }
}

// Takes ownership of `s` and frees it; a null surface gives an empty list. Pixels are converted to
// one fixed format, then copied row by row because a surface's pitch may be wider than its visible
// pixels.
std::vector<Uint32> grab(SDL_Surface* s) {
    std::vector<Uint32> px;
    if (!s) return px;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch);
        px.insert(px.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return px;
}

// A window at rest draws and presents its picture once and then holds; what it shows stays the picture,
// and a change is drawn and shown in the frame it happens.
TEST(StillFrames, AWindowAtRestShowsItsPictureWithoutDrawingItAgain) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The null test must come first, since a std::string can't be built from a null pointer.
    if (!driver || std::string(driver) != "offscreen") GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
    hx::Engine engine;
    hx::ContentManifest::shared().clear();
    hx::SdlAppOptions o;
    o.offscreen = false;  // the window's path, on the offscreen driver
    o.software = true;
    o.width = 270;
    o.height = 480;
    hx::SdlApp app(engine, o);
    ASSERT_TRUE(app.ok()) << app.error();
    // A fatal check, because the pointer is dereferenced throughout the rest of the test.
    ASSERT_NE(app.stillFrames(), nullptr);
    auto& camObject = hx::GameObject::create("Main Camera");
    camObject.transform().setPosition({0.f, 0.f, -10.f});
    auto& cam = camObject.addComponent<hx::Camera>();
    cam.orthographicSize = 5.f;
    cam.backgroundColor = Color::rgb(0x1b2330);
    auto& block = hx::GameObject::create("Block");
    auto& sprite = block.addComponent<hx::SpriteRenderer>();
    sprite.sprite = "missing-picture";  // drawn as a flat quad in its colour
    sprite.color = Color::rgb(0xe0a030);

    app.run(3, 1.0 / 60.0);
    // The count is read after three frames and used as a baseline, so the test doesn't depend on
    // how many of them were passed.
    const std::uint64_t passed = app.stillFrames()->framesPassed();
    const std::vector<Uint32> first = grab(app.device().readPixels());
    app.run(20, 1.0 / 60.0);
    EXPECT_EQ(app.stillFrames()->framesPassed(), passed) << "frames at rest are not drawn";
    // At least 20 and not exactly 20, since some of the first three frames may have been held as
    // well.
    EXPECT_GE(app.stillFrames()->framesHeld(), 20u);
    EXPECT_TRUE(grab(app.device().readPixels()) == first) << "the window still shows the picture";

    block.transform().setPosition({1.f, 1.f, 0.f});
    // A single frame is run, so the new picture has to be there without any delay.
    app.run(1, 1.0 / 60.0);
    EXPECT_EQ(app.stillFrames()->framesPassed(), passed + 1) << "a change is drawn at once";
    EXPECT_FALSE(grab(app.device().readPixels()) == first);
    // The objects go while the app still exists; at the end of the scope `app` is destroyed before
    // `engine`, being declared after it.
    engine.destroyAllObjects(false);
}

}  // namespace
