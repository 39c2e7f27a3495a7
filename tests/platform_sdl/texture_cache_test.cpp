// What both graphics back ends keep of their pictures: ids, sprites by name and look, text lines while
// they are drawn. The back end's side is played by lambdas that count what they are asked to do.
#include "platform/render/texture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

using hx::TextureId;
using hx::Vec2;

struct Picture {
    int made = 0;  // which picture of the test this is
    Vec2 size;
};

TEST(TextureCache, FreedIdsAreHandedOutAgainAndFindNothingMeanwhile) {
    hx::TextureCache<Picture> cache;
    const TextureId a = cache.add({1, {4.f, 2.f}});
    const TextureId b = cache.add({2, {8.f, 8.f}});
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    EXPECT_EQ(cache.find(a)->made, 1);
    EXPECT_EQ(cache.size(b), (Vec2{8.f, 8.f}));
    EXPECT_EQ(cache.find(0), nullptr);
    EXPECT_EQ(cache.find(b + 1), nullptr);
    EXPECT_EQ(cache.size(b + 1), Vec2{});

    cache.remove(a);
    EXPECT_EQ(cache.find(a), nullptr);
    EXPECT_EQ(cache.size(a), Vec2{});
    cache.remove(a);  // a second time changes nothing: the id must not be handed out twice
    const TextureId c = cache.add({3, {1.f, 1.f}});
    const TextureId d = cache.add({4, {1.f, 1.f}});
    EXPECT_EQ(c, a);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_EQ(cache.find(c)->made, 3);

    std::vector<int> all;
    cache.forEach([&](Picture& p) { all.push_back(p.made); });
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{2, 3, 4}));
}

TEST(TextureCache, SpritesAreLoadedOncePerLookAndMissingOnesTriedOnce) {
    LogCapture log;
    hx::TextureCache<Picture> cache;
    hx::SpriteInfo tile;
    tile.file = "tiles/GreenRot.png";
    hx::SpriteInfo broken;
    broken.file = "tiles/Broken.png";
    hx::SpriteInfo madeInCode;  // no file
    std::vector<std::string> loads;
    int made = 0;
    auto loader = [&](bool fails, const char* reason) {
        return [&, fails, reason](const std::string& path, std::optional<std::string>& error) -> TextureId {
            loads.push_back(path);
            if (fails) {
                if (reason) error = reason;
                return 0;
            }
            return cache.add({++made, {1.f, 1.f}});
        };
    };

    EXPECT_EQ(cache.knownSprite("tiles/GreenRot", false), nullptr);
    const TextureId colour = cache.loadSprite("tiles/GreenRot", false, &tile, loader(false, nullptr));
    const TextureId grey = cache.loadSprite("tiles/GreenRot", true, &tile, loader(false, nullptr));
    ASSERT_NE(colour, 0u);
    ASSERT_NE(grey, 0u);
    EXPECT_NE(colour, grey);
    ASSERT_NE(cache.knownSprite("tiles/GreenRot", false), nullptr);
    EXPECT_EQ(*cache.knownSprite("tiles/GreenRot", false), colour);
    EXPECT_EQ(*cache.knownSprite("tiles/GreenRot", true), grey);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0], hx::contentPath("tiles/GreenRot.png"));

    // A picture that cannot be loaded: one line naming the file, the sprite and why; then known missing.
    EXPECT_EQ(cache.loadSprite("tiles/Broken", false, &broken, loader(true, "bad PNG")), 0u);
    ASSERT_NE(cache.knownSprite("tiles/Broken", false), nullptr);
    EXPECT_EQ(*cache.knownSprite("tiles/Broken", false), 0u);
    EXPECT_EQ(cache.knownSprite("tiles/Broken", true), nullptr);
    // Failures without a reason (the back end has logged or has nothing to say) and sprites without a
    // file add no line; those without a file are not loaded at all.
    EXPECT_EQ(cache.loadSprite("tiles/Quiet", false, &tile, loader(true, nullptr)), 0u);
    EXPECT_EQ(cache.loadSprite("made/InCode", false, &madeInCode, loader(false, nullptr)), 0u);
    EXPECT_EQ(cache.loadSprite("not/InManifest", false, nullptr, loader(false, nullptr)), 0u);
    EXPECT_EQ(loads.size(), 4u);
    EXPECT_EQ(*cache.knownSprite("made/InCode", false), 0u);
    EXPECT_EQ(*cache.knownSprite("not/InManifest", false), 0u);

    const auto warnings = log.messagesOf(hx::LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], hx::contentPath("tiles/Broken.png") + ": cannot load picture \"tiles/Broken\": bad PNG");
}

TEST(TextureCache, TextLinesStayWhileDrawnAndGoWhenUnusedForLong) {
    hx::TextureCache<Picture> cache;
    std::vector<std::string> made;
    std::vector<TextureId> released;
    auto make = [&](const std::string& line) -> TextureId {
        made.push_back(line);
        return cache.add({static_cast<int>(made.size()), {static_cast<float>(line.size() * 10), 20.f}});
    };
    auto release = [&](TextureId id) {
        released.push_back(id);
        cache.remove(id);
    };

    Vec2 size{-1.f, -1.f};
    const TextureId score = cache.text("Score", 20, 1, &size, make);
    EXPECT_EQ(size, (Vec2{50.f, 20.f}));
    const TextureId timer = cache.text("0:10", 20, 1, nullptr, make);
    EXPECT_NE(cache.text("Score", 40, 1, nullptr, make), score);  // another height is another picture
    EXPECT_EQ(made.size(), 3u);

    // "Score" is drawn every frame; "0:10" only in frame 1.
    const std::int64_t last = 1 + hx::TextureCache<Picture>::kTextFrames;
    for (std::int64_t frame = 2; frame <= last + 1; ++frame) {
        EXPECT_EQ(cache.text("Score", 20, frame, nullptr, make), score);
        cache.dropUnusedText(frame, release);
        if (frame == last) {
            EXPECT_TRUE(released.empty()) << "let go before it was unused long enough";
        }
    }
    EXPECT_EQ(made.size(), 3u);
    ASSERT_EQ(released.size(), 2u);  // "0:10" and the 40-pixel "Score"
    EXPECT_TRUE(std::find(released.begin(), released.end(), timer) != released.end());
    EXPECT_NE(cache.find(score), nullptr);
    EXPECT_EQ(cache.find(timer), nullptr);

    // Drawn again after it went: made anew.
    EXPECT_NE(cache.text("0:10", 20, last + 2, nullptr, make), 0u);
    EXPECT_EQ(made.back(), "0:10");
    EXPECT_EQ(made.size(), 4u);
}

TEST(TextureCache, EmptyOrUnmakeableTextGivesNoPictureAndIsTriedAgain) {
    hx::TextureCache<Picture> cache;
    int attempts = 0;
    bool fontReady = false;
    auto make = [&](const std::string&) -> TextureId {
        ++attempts;
        return fontReady ? cache.add({1, {5.f, 9.f}}) : 0;
    };
    Vec2 size{3.f, 3.f};
    EXPECT_EQ(cache.text("", 20, 1, &size, make), 0u);
    EXPECT_EQ(size, Vec2{});
    EXPECT_EQ(attempts, 0);

    size = {3.f, 3.f};
    EXPECT_EQ(cache.text("Go", 20, 1, &size, make), 0u);
    EXPECT_EQ(size, Vec2{});
    fontReady = true;
    EXPECT_NE(cache.text("Go", 20, 2, &size, make), 0u);
    EXPECT_EQ(size, (Vec2{5.f, 9.f}));
    EXPECT_EQ(attempts, 2);
}

TEST(GrayscaleRgba, LuminanceInEveryChannelAlphaAndRowPaddingKept) {
    struct Case {
        std::array<std::uint8_t, 4> in;
        std::uint8_t grey;
    };
    const Case cases[] = {
        {{255, 0, 0, 255}, 76},                              // 0.299 x 255 = 76.2
        {{0, 255, 0, 128}, 150},                             // 0.587 x 255 = 149.7
        {{0, 0, 255, 0}, 29},                                // 0.114 x 255 = 29.1
        {{255, 255, 255, 7}, 255}, {{10, 20, 30, 200}, 18},  // 2.99 + 11.74 + 3.42 = 18.15
    };
    // Two rows of the cases' pixels with 3 bytes of padding after each row.
    constexpr int w = static_cast<int>(std::size(cases)), pitch = w * 4 + 3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * 2, 0xAB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x)
            std::copy(cases[x].in.begin(), cases[x].in.end(), pixels.begin() + y * pitch + x * 4);

    hx::grayscaleRgba(pixels.data(), w, 2, pitch);

    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pixels.data() + y * pitch + x * 4;
            SCOPED_TRACE("row " + std::to_string(y) + ", case " + std::to_string(x));
            EXPECT_EQ(p[0], cases[x].grey);
            EXPECT_EQ(p[1], cases[x].grey);
            EXPECT_EQ(p[2], cases[x].grey);
            EXPECT_EQ(p[3], cases[x].in[3]);
        }
        for (int i = w * 4; i < pitch; ++i) EXPECT_EQ(pixels[static_cast<std::size_t>(y * pitch + i)], 0xAB);
    }
}

}  // namespace
