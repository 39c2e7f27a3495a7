// Pictures drawn as upright whole-picture quads go to SDL as copies, and with the software renderer as
// pictures made once at their drawn size and tint. What lands on the screen must not depend on which of
// those ways was taken: the first frame a quad is drawn uses SDL's own scaling and tinting, later frames
// the prepared picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"

namespace {

using hx::Color;
using hx::RenderVertex;
using hx::Vec2;

struct Shot {
    int w = 0, h = 0;
    std::vector<Uint32> px;  // RGBA32
    int channel(int x, int y, int c) const { return static_cast<int>((px[y * w + x] >> (8 * c)) & 0xff); }
};

class PictureCopies : public ::testing::Test {
protected:
    void SetUp() override {
        hx::ContentManifest::shared().loadDefault();
        hx::SdlAppOptions o;
        o.offscreen = true;  // the software renderer
        o.width = 540;
        o.height = 960;
        app = std::make_unique<hx::SdlApp>(engine, o);
        ASSERT_TRUE(app->ok()) << app->error();
        device = &app->device();
        picture = device->spriteTexture("tiles/GreenRot", false);
        ASSERT_NE(picture, 0u) << "the content has the plant's tile picture";
    }
    void TearDown() override { app.reset(); }

    static Shot grab(SDL_Surface* s) {
        Shot shot;
        if (!s) return shot;
        shot.w = s->w;
        shot.h = s->h;
        shot.px.resize(static_cast<std::size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            std::copy_n(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch), s->w,
                        shot.px.data() + static_cast<std::ptrdiff_t>(y) * s->w);
        SDL_FreeSurface(s);
        return shot;
    }

    // One frame with the nine-slice picture `sprite` in the rectangle (x, y, w, h), insets in pixels.
    Shot drawSliced(hx::TextureId sliced, float x, float y, float w, float h, float inset, float pictureInset,
                    Color tint) {
        device->beginFrame(Color::rgb(0x203040));
        hx::NineSlice nine{
            {x, y}, {w, h}, {inset, inset, inset, inset}, {pictureInset, pictureInset, pictureInset, pictureInset}};
        device->drawNineSlice(sliced, nine, tint);
        Shot shot = grab(device->readPixels());
        device->endFrame();
        return shot;
    }

    // One frame with an untextured quad (x0, y0)-(x1, y1).
    Shot drawFlat(float x0, float y0, float x1, float y1, Color color) {
        device->beginFrame(Color::rgb(0x203040));
        const RenderVertex v[4] = {
            {{x0, y0}, color, {0, 1}}, {{x1, y0}, color, {1, 1}}, {{x1, y1}, color, {1, 0}}, {{x0, y1}, color, {0, 0}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        device->drawTriangles(0, hx::BlendMode::Alpha, v, idx);
        Shot shot = grab(device->readPixels());
        device->endFrame();
        return shot;
    }

    // One frame with the quad (x0, y0)-(x1, y1) in screen pixels (origin bottom-left); uv corners as given.
    Shot draw(float x0, float y0, float x1, float y1, Color tint, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1}) {
        device->beginFrame(Color::rgb(0x203040));
        const RenderVertex v[4] = {{{x0, y0}, tint, {uvMin.x, uvMax.y}},
                                   {{x1, y0}, tint, {uvMax.x, uvMax.y}},
                                   {{x1, y1}, tint, {uvMax.x, uvMin.y}},
                                   {{x0, y1}, tint, {uvMin.x, uvMin.y}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        device->drawTriangles(picture, hx::BlendMode::Alpha, v, idx);
        Shot shot = grab(device->readPixels());
        device->endFrame();
        return shot;
    }

    hx::Engine engine;
    std::unique_ptr<hx::SdlApp> app;
    hx::SdlRenderDevice* device = nullptr;
    hx::TextureId picture = 0;
};

struct Comparison {
    int pixels = 0;          // pixels where either picture differs from the background
    int apart = 0;           // of those, pixels where some channel differs by more than 2
    double meanOff[4] = {};  // mean signed difference per channel over those pixels
    bool sameBox = true;     // both pictures cover the same bounding box
    int boxOff = 0;          // how far apart the edges of their bounding boxes lie, in pixels
};

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool operator==(const Box&) const = default;
};

Comparison compare(const Shot& a, const Shot& b, const Shot& background) {
    Comparison c;
    Box boxA, boxB;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * a.w + x;
            const bool inA = a.px[i] != background.px[i], inB = b.px[i] != background.px[i];
            for (auto [in, box] : {std::pair{inA, &boxA}, std::pair{inB, &boxB}})
                if (in) *box = {std::min(box->x0, x), std::min(box->y0, y), std::max(box->x1, x), std::max(box->y1, y)};
            if (!inA && !inB) continue;
            ++c.pixels;
            bool apart = false;
            for (int k = 0; k < 4; ++k) {
                const int d = a.channel(x, y, k) - b.channel(x, y, k);
                c.meanOff[k] += d;
                apart = apart || std::abs(d) > 2;
            }
            c.apart += apart;
        }
    for (double& m : c.meanOff) m /= std::max(1, c.pixels);
    c.sameBox = boxA == boxB;
    c.boxOff = std::max({std::abs(boxA.x0 - boxB.x0), std::abs(boxA.y0 - boxB.y0), std::abs(boxA.x1 - boxB.x1),
                         std::abs(boxA.y1 - boxB.y1)});
    return c;
}

int largestDifference(const Shot& a, const Shot& b) {
    int worst = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a.channel(x, y, c) - b.channel(x, y, c)));
    return worst;
}

TEST_F(PictureCopies, PreparedPicturesLookLikeSdlsOwnScalingAndTint) {
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        Color tint;
    };
    const Case cases[] = {
        {"shrunk, untinted", 100.3f, 200.7f, 124.2f, 228.3f, Color::white()},
        {"shrunk and tinted", 300.f, 500.f, 323.9f, 527.6f, Color::rgb(0x8e44ad)},
        {"grown and tinted, half transparent", 40.f, 600.f, 240.f, 830.f, Color{0.9f, 0.3f, 0.2f, 0.5f}},
    };
    const Shot background = draw(-50.f, -50.f, -10.f, -10.f, Color::white());
    for (const Case& c : cases) {
        const Shot first = draw(c.x0, c.y0, c.x1, c.y1, c.tint);
        const Shot later = draw(c.x0, c.y0, c.x1, c.y1, c.tint);
        const Shot after = draw(c.x0, c.y0, c.x1, c.y1, c.tint);
        ASSERT_GT(first.w, 0) << c.what;
        // The same place and the same colours; single pixels may come from a neighbouring source pixel
        // (the two scalers step through the picture differently), the tint and the blending may not.
        const Comparison cmp = compare(first, later, background);
        EXPECT_TRUE(cmp.sameBox) << c.what;
        EXPECT_GT(cmp.pixels, (c.x1 - c.x0) * (c.y1 - c.y0) / 4) << c.what << ": the picture is drawn";
        EXPECT_LT(cmp.apart, cmp.pixels / 5) << c.what;
        for (int k = 0; k < 4; ++k) EXPECT_LT(std::abs(cmp.meanOff[k]), 1.5) << c.what << ", channel " << k;
        EXPECT_EQ(largestDifference(later, after), 0) << c.what << ": the prepared picture is kept";
    }
}

TEST_F(PictureCopies, SwappedPictureCornersMirrorTheCopy) {
    // At the picture's own size (128 x 148), so that no sampling differs between the two.
    const Shot upright = draw(200.f, 300.f, 328.f, 448.f, Color::white());
    const Shot mirrored = draw(200.f, 300.f, 328.f, 448.f, Color::white(), {1, 0}, {0, 1});
    ASSERT_GT(upright.w, 0);
    int compared = 0, same = 0;
    for (int y = upright.h - 448; y < upright.h - 300; ++y)
        for (int x = 200; x < 328; ++x, ++compared)
            same += upright.px[y * upright.w + x] == mirrored.px[y * mirrored.w + (200 + 327 - x)];
    EXPECT_EQ(same, compared);
    EXPECT_NE(largestDifference(upright, mirrored), 0) << "the plant picture is not symmetric, so a mirror shows";
}

TEST_F(PictureCopies, PreparedNineSlicesLookLikeTheirNineQuads) {
    const hx::TextureId panel = device->spriteTexture("frames/Panel", false);
    ASSERT_NE(panel, 0u) << "the content has the panel frame";
    struct Case {
        const char* what;
        float x, y, w, h, inset, pictureInset;
        Color tint;
    };
    const Case cases[] = {
        {"wide, untinted", 20.f, 100.f, 500.f, 105.f, 40.f, 40.f, Color::white()},
        {"wide and dark, nearly opaque", 0.f, 0.f, 540.f, 105.f, 40.f, 40.f, Color{0.05f, 0.09f, 0.11f, 0.92f}},
        {"tall, small corners, half transparent", 100.3f, 300.6f, 90.2f, 400.5f, 20.f, 40.f,
         Color{0.9f, 0.6f, 0.2f, 0.5f}},
    };
    const Shot background = drawSliced(panel, -500.f, -500.f, 100.f, 100.f, 40.f, 40.f, Color::white());
    for (const Case& c : cases) {
        // The first frame draws nine quads; later ones copy the picture made once at that size.
        const Shot first = drawSliced(panel, c.x, c.y, c.w, c.h, c.inset, c.pictureInset, c.tint);
        const Shot later = drawSliced(panel, c.x, c.y, c.w, c.h, c.inset, c.pictureInset, c.tint);
        const Shot after = drawSliced(panel, c.x, c.y, c.w, c.h, c.inset, c.pictureInset, c.tint);
        ASSERT_GT(first.w, 0) << c.what;
        // The triangles' edges fall on fractional pixels where the copy's fall on whole ones, and the
        // stretched parts step through the picture differently: edges may move by a pixel and single
        // pixels come from a neighbouring source pixel; the colours, tint and blending may not differ.
        const Comparison cmp = compare(first, later, background);
        EXPECT_LE(cmp.boxOff, 1) << c.what;
        EXPECT_GT(cmp.pixels, c.w * c.h / 2) << c.what << ": the frame is drawn";
        EXPECT_LT(cmp.apart, cmp.pixels / 5) << c.what;
        for (int k = 0; k < 4; ++k) EXPECT_LT(std::abs(cmp.meanOff[k]), 1.5) << c.what << ", channel " << k;
        EXPECT_EQ(largestDifference(later, after), 0) << c.what << ": the prepared picture is kept";
    }
}

TEST_F(PictureCopies, UprightFlatQuadsCoverTheirPixelsInTheirColour) {
    const Shot shot = drawFlat(100.f, 200.f, 300.f, 260.f, Color{1.f, 0.5f, 0.f, 0.25f});
    ASSERT_GT(shot.w, 0);
    // The viewport fills the output here: rows counted from the bottom, y 200..259.
    const int expect[3] = {0x20 + (255 - 0x20) * 64 / 255, 0x30 + (128 - 0x30) * 64 / 255, 0x40 - 0x40 * 64 / 255};
    int inside = 0, outside = 0, wrongColour = 0;
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x) {
            const int fromBottom = shot.h - 1 - y;
            const bool in = x >= 100 && x < 300 && fromBottom >= 200 && fromBottom < 260;
            const bool changed =
                shot.channel(x, y, 0) != 0x20 || shot.channel(x, y, 1) != 0x30 || shot.channel(x, y, 2) != 0x40;
            if (in) {
                ++inside;
                for (int k = 0; k < 3; ++k) wrongColour += std::abs(shot.channel(x, y, k) - expect[k]) > 2;
            } else {
                outside += changed;
            }
        }
    EXPECT_EQ(inside, 200 * 60);
    EXPECT_EQ(wrongColour, 0) << "a quarter of orange over the background";
    EXPECT_EQ(outside, 0) << "nothing outside the rectangle";
}

}  // namespace
