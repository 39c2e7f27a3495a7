// The scene renderer against a recording device: what is drawn, where, in which colour and order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/particle_system.h"
#include "platform/render/letterbox.h"
#include "platform/render/scene_renderer.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/tilemap_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using hx::Color;
using hx::Vec2;

// Pictures 1.. are known sprites (by name), text pictures are 1000 + n; every call is kept.
class RecordingDevice : public hx::RenderDevice {
public:
    // The spans are copied, so a test can look at the geometry after the renderer's own buffers
    // have gone or been reused.
    struct Call {
        hx::TextureId texture;
        hx::BlendMode blend;
        std::vector<hx::RenderVertex> vertices;
        std::vector<int> indices;
    };
    // A picture's id is its place in this list plus one, so tests choose the ids by the order of
    // the names.
    std::vector<std::string> knownSprites;
    // The texts of the current frame in the order they were asked for. Their order stands for the
    // drawing order in the label test.
    std::vector<std::string> texts;
    std::vector<Call> calls;
    Color background{};
    int frames = 0;

    Vec2 viewportSize() const override { return {540.f, 960.f}; }
    // Starts the record afresh, so the tests see one frame at a time. References into calls from
    // an earlier frame are dead after this.
    void beginFrame(Color bg) override {
        background = bg;
        calls.clear();
        texts.clear();
        ++frames;
    }
    void endFrame() override {}
    // The grey version of a picture has its id plus 500, so picture 1 becomes 501. An unknown name
    // gives 0, which the renderer takes as no picture.
    hx::TextureId spriteTexture(std::string_view sprite, bool grayscale) override {
        for (std::size_t i = 0; i < knownSprites.size(); ++i)
            if (knownSprites[i] == sprite) return static_cast<hx::TextureId>(i + 1 + (grayscale ? 500 : 0));
        return 0;
    }
    Vec2 textureSize(hx::TextureId) const override { return {64.f, 64.f}; }
    // The first text of a frame gets id 1001. The size comes from measureText, so layout and
    // drawing agree; empty text gets 0 and leaves no record.
    hx::TextureId textTexture(std::string_view text, int px, Vec2* size) override {
        if (text.empty()) return 0;
        texts.emplace_back(text);
        if (size) *size = measureText(text, px);
        return static_cast<hx::TextureId>(1000 + texts.size());
    }
    // Every character is half as wide as the text is high, so line breaks can be worked out by
    // hand: "four" at 20 px is 40 px wide.
    Vec2 measureText(std::string_view text, int px) override {
        return {static_cast<float>(text.size()) * px * 0.5f, static_cast<float>(px)};
    }
    void drawTriangles(hx::TextureId t, hx::BlendMode b, std::span<const hx::RenderVertex> v,
                       std::span<const int> i) override {
        calls.push_back({t, b, {v.begin(), v.end()}, {i.begin(), i.end()}});
    }
};

// Joins a real engine and scene renderer to the recording device. A test builds objects, calls
// frame() and reads device.calls. The camera looks at the origin, so world (0, 0) lands on (270,
// 480), with y growing upwards.
struct DrawFixture : ::testing::Test {
    hx::Engine engine;
    RecordingDevice device;
    hx::SceneRenderer renderer{device};
    hx::Camera* camera = nullptr;

    void SetUp() override {
        // The same size as the device's viewport, on which the pixel numbers in the tests are
        // based.
        engine.setScreenSize({540.f, 960.f});
        engine.setRenderer(&renderer);
        auto& cam = hx::GameObject::create("Main Camera");
        cam.transform().setPosition({0.f, 0.f, -10.f});
        camera = &cam.addComponent<hx::Camera>();
        camera->orthographicSize = 8.f;  // 960 px / 16 units = 60 px per unit
        camera->backgroundColor = Color::rgb(0x1a1a1a);
    }
    void frame() { engine.frame(1.0 / 60.0); }
};

TEST_F(DrawFixture, BackgroundAndSpriteCornersThroughTheCamera) {
    auto& o = hx::GameObject::create("Stone");
    o.transform().setPosition({1.f, 2.f, 0.f});
    auto& sr = o.addComponent<hx::SpriteRenderer>();
    sr.sprite = "not-in-the-manifest";
    sr.size = {2.f, 1.f};
    sr.color = {1.f, 0.f, 0.f, 0.5f};
    frame();
    EXPECT_EQ(device.background, Color::rgb(0x1a1a1a));
    ASSERT_EQ(device.calls.size(), 1u);
    const auto& c = device.calls[0];
    EXPECT_EQ(c.texture, 0u) << "an unknown picture is drawn as a flat rectangle";
    ASSERT_EQ(c.vertices.size(), 4u);
    // Centre (1, 2) -> (270 + 60, 480 + 120); half size (1, 0.5) -> (60, 30) px.
    EXPECT_NEAR(c.vertices[0].position.x, 270.f, 1e-3f);
    EXPECT_NEAR(c.vertices[0].position.y, 570.f, 1e-3f);
    EXPECT_NEAR(c.vertices[2].position.x, 390.f, 1e-3f);
    EXPECT_NEAR(c.vertices[2].position.y, 630.f, 1e-3f);
    // The colour reaches the device unchanged, alpha included.
    EXPECT_EQ(c.vertices[0].color, sr.color);

    // An empty name differs from an unknown one: the unknown name above still gave a rectangle.
    sr.sprite.clear();
    frame();
    EXPECT_TRUE(device.calls.empty()) << "no picture, nothing drawn";
}

TEST_F(DrawFixture, SortingOrderThenDepthThenCreation) {
    // The object's name is also its sprite's name, so the texture id in a call tells which object
    // was drawn.
    auto add = [](const char* name, int order, float z) {
        auto& o = hx::GameObject::create(name);
        o.transform().setPosition({0.f, 0.f, z});
        auto& sr = o.addComponent<hx::SpriteRenderer>();
        sr.sprite = name;
        sr.sortingOrder = order;
        return &sr;
    };
    add("top", 5, 0.f);
    add("near", 0, -1.f);
    add("far", 0, 1.f);
    add("first", 0, 0.f);
    add("second", 0, 0.f);
    // The names stand in creation order, so top is 1, near 2, far 3, first 4 and second 5.
    device.knownSprites = {"top", "near", "far", "first", "second"};
    frame();
    std::vector<hx::TextureId> order;
    for (auto& c : device.calls) order.push_back(c.texture);
    // Order 0 comes before order 5. Within it the camera at z = -10 sees far (z = 1) as the most
    // distant, so that goes first and near (z = -1) last; first and second tie at z = 0 and keep
    // their creation order.
    EXPECT_EQ(order, (std::vector<hx::TextureId>{3, 4, 5, 2, 1}));
}

TEST_F(DrawFixture, MaterialsSwitchTheLookAndBoundsFollowTheTransform) {
    auto& o = hx::GameObject::create("LevelButton");
    auto& sr = o.addComponent<hx::SpriteRenderer>();
    sr.sprite = "frames/LevelButton";
    // 256 by 128 px at 128 px per unit make a picture of 2 by 1 units, the size the bounds start
    // from.
    hx::ContentManifest::shared().addSprite("frames/LevelButton", {"art/x.png", {256.f, 128.f}, 128.f});
    device.knownSprites = {"frames/LevelButton"};
    o.transform().setPosition({3.f, -1.f, 0.f});
    o.transform().setLocalScale({2.f, 1.f, 1.f});
    hx::Bounds b = sr.bounds();
    EXPECT_NEAR(b.size.x, 4.f, 1e-5f);  // 256 px / 128 px per unit x scale 2
    EXPECT_NEAR(b.size.y, 1.f, 1e-5f);
    EXPECT_NEAR(b.center.x, 3.f, 1e-5f);
    // The quarter turn acts on the scaled size, so 4 by 1 becomes 1 by 4. The tolerance is wider
    // because sine and cosine add rounding.
    o.transform().setLocalRotationZ(90.f);
    b = sr.bounds();
    EXPECT_NEAR(b.size.x, 1.f, 1e-4f);
    EXPECT_NEAR(b.size.y, 4.f, 1e-4f);

    frame();
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].texture, 1u);
    auto disabled = hx::makeDisabledMaterial();
    sr.material = disabled;
    frame();
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].texture, 501u) << "the grey version of the picture";
    EXPECT_LT(device.calls[0].vertices[0].color.r, 1.f) << "and dimmed";
    // The look must follow the material on the next frame, with nothing grey left over from the
    // disabled one.
    sr.material = hx::defaultSpriteMaterial();
    frame();
    EXPECT_EQ(device.calls[0].texture, 1u);
}

TEST_F(DrawFixture, TileMapDrawsHexagonsInTileColoursOrTheirPictures) {
    auto& grid = hx::GameObject::create("Grid");
    grid.addComponent<hx::HexGridLayout>();
    auto& tm = hx::GameObject::create("Tilemap", &grid);
    auto& map = tm.addComponent<hx::HexTilemap>();
    // The last field is the tile's picture name. It is empty here, so later the name NormalRot has
    // to lead to the picture.
    auto rot = std::make_shared<hx::Tile>(hx::Tile{"NormalRot", Color::rgb(0x8e44ad), ""});
    auto plant = std::make_shared<hx::Tile>(hx::Tile{"GreenRot", Color::rgb(0x4caf50), "sprites/Plant"});
    map.setTile({0, 0, 0}, rot);
    map.setTile({1, 0, 0}, rot);
    map.setTile({0, 1, 0}, plant);
    frame();
    ASSERT_EQ(device.calls.size(), 1u) << "flat hexagons go in one batch";
    EXPECT_EQ(device.calls[0].texture, 0u);
    // A hexagon is its centre and six corners, 7 vertices, and six triangles of 3 indices, 18.
    // Three tiles fill the batch.
    EXPECT_EQ(device.calls[0].vertices.size(), 3u * 7u);
    EXPECT_EQ(device.calls[0].indices.size(), 3u * 18u);

    // Find the plant's hexagon by its colour: its centre is cell (0, 1) = (0.5, 0.866) world.
    bool found = false;
    // Steps of 7 land on the centres, since each hexagon lists its centre before its corners.
    for (std::size_t i = 0; i < device.calls[0].vertices.size(); i += 7) {
        const auto& centre = device.calls[0].vertices[i];
        if (centre.color == plant->color) {
            found = true;
            // Half a unit right is 30 px, and the row step of 0.866 units is about 52 px, so the
            // centre is near (300, 532). The top corner then lies about 32.6 px above it.
            EXPECT_NEAR(centre.position.x, 270.f + 30.f, 1e-3f);
            EXPECT_NEAR(centre.position.y, 480.f + 60.f * 0.8660254f, 1e-3f);
            // The top corner: circumradius 2/3 of the row step, drawn at 94 %.
            EXPECT_NEAR(device.calls[0].vertices[i + 1].position.y - centre.position.y,
                        60.f * 0.8660254f * (2.f / 3.f) * 0.94f, 1e-3f);
        }
    }
    EXPECT_TRUE(found);

    // With pictures known: the tile's own picture, else "tiles/<name>", tinted with the tile colour.
    hx::ContentManifest::shared().addSprite("sprites/Plant", {"art/p.png", {128.f, 148.f}, 128.f, true});
    hx::ContentManifest::shared().addSprite("tiles/NormalRot", {"art/n.png", {128.f, 148.f}, 128.f, true});
    device.knownSprites = {"sprites/Plant", "tiles/NormalRot"};
    auto& settings = tm.addComponent<hx::TilemapRenderer>();
    settings.sortingOrder = -5;
    frame();
    // One batch for each picture: the plant alone, and the two NormalRot tiles together.
    ASSERT_EQ(device.calls.size(), 2u);
    int plantQuads = 0, rotQuads = 0;
    for (auto& c : device.calls) {
        // A pictured tile is a quad of 4 vertices instead of a hexagon of 7, so a quarter of the
        // vertices is the number of tiles.
        if (c.texture == 1u) plantQuads += static_cast<int>(c.vertices.size()) / 4;
        if (c.texture == 2u) {
            rotQuads += static_cast<int>(c.vertices.size()) / 4;
            EXPECT_EQ(c.vertices[0].color, rot->color);
        }
    }
    EXPECT_EQ(plantQuads, 1);
    EXPECT_EQ(rotQuads, 2);
}

TEST_F(DrawFixture, WorldLabelsInterfaceAndImmediateTextAreDrawnLast) {
    auto& l = hx::GameObject::create("Timer");
    l.transform().setPosition({0.f, 0.f, 0.f});
    auto& label = l.addComponent<hx::TextLabel>();
    label.text = "4";
    label.characterSize = 0.5f;
    label.alignment = hx::TextAlignment::Left;

    auto& canvasObject = hx::GameObject::create("Canvas");
    canvasObject.addComponent<hx::ui::Canvas>();
    auto& panel = hx::GameObject::create("Panel", &canvasObject);
    auto& rt = panel.addComponent<hx::ui::RectTransform>();
    rt.stretch();
    auto& img = panel.addComponent<hx::ui::Image>();
    img.color = {0.f, 0.f, 0.f, 0.5f};
    auto& txtObj = hx::GameObject::create("Text", &panel);
    // Canvas units come out as half pixels on this screen: the width of 300 gives the 150 px box,
    // and the font size of 40 below gives 20 px text.
    txtObj.addComponent<hx::ui::RectTransform>().place({0.5f, 0.5f}, {}, {300.f, 400.f});
    auto& txt = txtObj.addComponent<hx::ui::Text>();
    txt.text = "one two three four";  // a 150 px wide box
    txt.fontSize = 40.f;

    // Asked for before the frame runs, yet it must be drawn after the world and the canvas.
    hx::ui::ImmediateGui::label(20.f, 200.f, 100.f, 40.f, "60", 60, Color{1.f, 1.f, 0.f, 1.f});
    frame();
    // Checked before the range below is taken: with fewer than two texts, begin + 1 would lie past
    // end - 1.
    ASSERT_GE(device.texts.size(), 3u);
    EXPECT_EQ(device.texts.front(), "4");
    EXPECT_EQ(device.texts.back(), "60");
    // 20 px text at 10 px a letter: "one two three" is 130 px and fits the 150 px box, "four" wraps.
    std::vector<std::string> wrapped(device.texts.begin() + 1, device.texts.end() - 1);
    EXPECT_EQ(wrapped, (std::vector<std::string>{"one two three", "four"}));

    // The world label: left-aligned at the object's point, 0.5 units = 30 px high.
    const auto& first = device.calls[0];
    // World x = 0 is pixel 270. Left alignment starts the text there; a centred one would start
    // further left.
    EXPECT_NEAR(first.vertices[0].position.x, 270.f, 1e-3f);
    EXPECT_NEAR(first.vertices[2].position.y - first.vertices[0].position.y, 30.f, 1e-3f);
    // The immediate label: 200 px from the top.
    const auto& last = device.calls.back();
    // Vertex 3 is on the upper edge. The label counts from the top and the device from the bottom,
    // so 200 becomes 760.
    EXPECT_NEAR(last.vertices[3].position.y, 960.f - 200.f, 1e-3f);

    // The world label, the two wrapped lines and the immediate label. This has to be checked
    // before the next frame clears the list.
    ASSERT_EQ(device.texts.size(), 4u);
    frame();
    EXPECT_EQ(device.texts.back(), "four") << "an immediate label lasts one frame";
}

TEST_F(DrawFixture, ParticlesAreOneBatchWithTheirBlend) {
    auto& o = hx::GameObject::create("Glow");
    auto& ps = o.addComponent<hx::ParticleSystem>();
    // With automatic play off, the particles are the 3 from emit(), which makes the vertex counts
    // exact.
    ps.playOnAwake = false;
    // Long enough to outlive both frames; with no speed and a fixed size the particles also stay
    // as they are.
    ps.startLifetime = 5.f;
    ps.startSpeed = 0.f;
    ps.startSize = 1.f;
    ps.additive = true;
    ps.emit(3);
    frame();
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].blend, hx::BlendMode::Additive);
    EXPECT_EQ(device.calls[0].vertices.size(), 3u * 9u) << "soft discs without a picture";
    // The system itself names no picture. Once this one is known, the discs of 9 vertices become
    // textured quads of 4.
    device.knownSprites = {"particles/soft"};
    frame();
    EXPECT_EQ(device.calls[0].vertices.size(), 3u * 4u);
    EXPECT_EQ(device.calls[0].texture, 1u);
}

TEST(Letterbox, KeepsPhoneProportionsOnWideOutputs) {
    // Outputs wider than 9:16 get a centred strip of that shape: for 1200 by 700 the width is 700
    // * 9 / 16 = 393.75, rounded to 394, and the left edge is (1200 - 394) / 2 = 403. An output of
    // no size gives an empty viewport.
    struct Case {
        int w, h;
        hx::Viewport expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},    {1080, 2340, {0, 0, 1080, 2340}},  // taller than a phone: all of it
        {1200, 700, {403, 0, 394, 700}}, {1920, 1080, {656, 0, 608, 1080}}, {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(hx::letterbox(c.w, c.h), c.expected) << c.w << "x" << c.h;
    hx::Viewport vp{403, 0, 394, 700};
    // The viewport's left edge is taken off x, and y is turned over because output rows count
    // downwards: 700 - 0 = 700.
    Vec2 s = hx::outputToScreen({403.f, 0.f}, vp);
    EXPECT_EQ(s, (Vec2{0.f, 700.f})) << "the viewport's top-left pixel";
    s = hx::outputToScreen({500.f, 650.f}, vp);
    // 500 - 403 = 97 and 700 - 650 = 50.
    EXPECT_EQ(s, (Vec2{97.f, 50.f}));
}

TEST(ContentManifest, ReadsPicturesAndSoundsByNameAndSection) {
    auto path = std::string(::testing::TempDir()) + "/manifest_test.json";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(R"({"art": {"tiles": {"NormalRot": {"file": "art/tile_NormalRot.png", "size": [128, 148], "tint": true}},
                          "frames": {"Window": {"file": "art/w.png", "size": [300, 200], "slice": [40, 30, 40, 30]},
                                     "NormalRot": {"file": "art/other.png", "size": [10, 10]}}},
                  "sound": {"DropHealingClip": {"file": "sound/drop_healing.wav", "loop": false}}})",
               f);
    // Closing writes out the buffered text; load() opens the file by its path and might otherwise
    // find it empty or cut.
    std::fclose(f);
    hx::ContentManifest m;
    ASSERT_TRUE(m.load(path));
    const hx::SpriteInfo* t = m.sprite("tiles/NormalRot");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->file, "art/tile_NormalRot.png");
    EXPECT_EQ(t->pixelSize, (Vec2{128.f, 148.f}));
    EXPECT_TRUE(t->tint);
    EXPECT_FALSE(m.sprite("NormalRot")) << "a plain name used in two sections stands for neither";
    // Window occurs in one section only, so here the plain name is enough.
    const hx::SpriteInfo* w = m.sprite("Window");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->sliced());
    // The second of 40, 30, 40, 30, which shows that the numbers keep their order.
    EXPECT_FLOAT_EQ(w->slice[1], 30.f);
    ASSERT_TRUE(m.sound("DropHealingClip"));
    EXPECT_EQ(m.sound("DropHealingClip")->file, "sound/drop_healing.wav");
    // Sounds and pictures are looked up apart, so a sound's name does not find a sprite.
    EXPECT_FALSE(m.sprite("DropHealingClip"));

    f = std::fopen(path.c_str(), "w");
    std::fputs("{not json", f);
    std::fclose(f);
    EXPECT_FALSE(m.load(path)) << "a damaged manifest is refused";
    EXPECT_TRUE(m.sprite("tiles/NormalRot")) << "and what was known stays known";
    f = std::fopen(path.c_str(), "w");
    // Many JSON readers quietly keep one of two equal keys, so this has to be refused on purpose.
    std::fputs(R"({"sound": {"A": {"file": "a.wav"}, "A": {"file": "b.wav"}}})", f);
    std::fclose(f);
    EXPECT_FALSE(m.load(path)) << "a key written twice is refused, not guessed";
    EXPECT_FALSE(m.load(path + ".missing"));
}

}  // namespace
