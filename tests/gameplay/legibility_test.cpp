// Every text on a button or a panel can be read: measured on offscreen pictures of the real screens, the
// text's pixels stand out from what is drawn behind them by a contrast ratio of at least 4.5:1, or 3:1
// for text 24 pixels tall and larger (at the phone-sized 540 x 960 window).
//
// Each text is measured on its own: the screen is drawn once as it is and once without that text, so
// the pixels that change are exactly the text's, and the picture without it is what lies behind.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/level_button.h"
#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/rate.h"
#include "frontend/saved_state.h"
#include "frontend/story_page.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/massage.h"
#include "gameplay/won.h"
#include "platform/camera.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/renderer.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/text_label.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/level_save_info.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

// Brings up the real menu and puzzle scenes in an offscreen app, window by window, and collects
// the texts whose contrast is too low. Each test opens a screen, runs frames to let it settle,
// hands it to measure(), and ends with report(). measure() picks the drawn text components, takes
// from boxOf() where each may lie, and compares two pictures from draw() that differ only in
// whether that component is enabled. Low ratios gather as strings in the fixture, so one bad text
// does not keep the later ones from being measured.
constexpr int kWidth = 540, kHeight = 960;

// Relative luminance of an sRGB colour (0..255 channels).
double luminance(const Uint8* p) {
    // Undoes the sRGB curve, because the weights below hold for linear light only. A channel of
    // 128 gives about 0.216, not 0.5.
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0. The alpha byte is not read.
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

// The order of the arguments does not matter. Adding 0.05 keeps the divisor above zero: equal
// luminances give 1, white on black gives 1.05 / 0.05 = 21.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Box {
    int x0, y0, x1, y1;  // picture pixels, origin top-left, x1 and y1 excluded
};

class Legibility : public ::testing::Test {
protected:
    test::TempFolder dir{"hexheal-legibility"};
    std::unique_ptr<hx::Engine> engine;
    std::unique_ptr<hx::SdlApp> app;
    // Nothing in here fails a test until report() turns it into gtest failures, so report() has to
    // come after the last measure().
    std::vector<std::string> failures;
    int measured = 0;

    void SetUp() override {
        engine = std::make_unique<hx::Engine>();
        // A fatal failure in SetUp() makes gtest skip the test body but still call TearDown(),
        // where resetting an app that was never made does nothing.
        ASSERT_TRUE(hx::ContentManifest::shared().loadDefault());
        hx::setPersistentDataPath(dir.str());
        hx::SdlAppOptions o;
        o.offscreen = true;
        // The same constants flip and clip the boxes in boxOf(), so the picture must have exactly
        // this size.
        o.width = kWidth;
        o.height = kHeight;
        o.fontPath = HEXHEAL_FONT_PATH;
        app = std::make_unique<hx::SdlApp>(*engine, o);
        ASSERT_TRUE(app->ok()) << app->error();
    }
    void TearDown() override {
        // The objects go while app and engine still exist, and the app goes before the engine it
        // was given by reference.
        engine->destroyAllObjects(false);
        app.reset();
        engine.reset();
    }
    // The step is fixed, so n frames are n/60 seconds of game time: frames(30) is half a second.
    void frames(int n) { app->run(n, 1.0 / 60.0); }

    SDL_Surface* draw() {
        // Only renders and runs no frame, so no game time passes between two pictures and
        // animations cannot add changed pixels.
        engine->renderer()->render(*engine);
        SDL_Surface* s = app->device().readPixels();
        // RGBA32 puts the bytes in the order R, G, B, A on every machine, which luminance() relies
        // on. The caller owns the returned surface and must free it.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        return rgba;
    }

    // Where a text may put its pixels: its rectangle, or for a world label the lines around its point.
    std::optional<Box> boxOf(hx::Component& c, float* px) {
        Box b{};
        if (auto* t = dynamic_cast<hx::ui::Text*>(&c)) {
            auto* rt = t->rectTransform();
            if (!rt) return std::nullopt;
            hx::ui::Rect r = rt->screenRect();
            *px = t->fontSize * rt->pixelsPerUnit();
            // Glyphs may reach past the rectangle. A generous margin does no harm, since pixels
            // that stay the same are skipped in measure().
            const float pad = *px * 0.6f;
            // Screen y grows upward and picture y downward, so the rectangle's top becomes y0.
            // With y from 900 to 940 and 20-pixel text, the margin is 12 and the box covers rows 8
            // to 72.
            b = {static_cast<int>(r.min.x - pad), static_cast<int>(kHeight - r.max().y - pad),
                 static_cast<int>(r.max().x + pad), static_cast<int>(kHeight - r.min.y + pad)};
        } else if (auto* l = dynamic_cast<hx::TextLabel*>(&c)) {
            hx::Camera* cam = hx::Camera::main();
            if (!cam) return std::nullopt;
            // The camera's view is twice orthographicSize high, so size 5 gives 960 / 10 = 96
            // pixels per world unit.
            const float ppu = static_cast<float>(kHeight) / (2.f * cam->orthographicSize);
            *px = l->characterSize * std::abs(l->transform().lossyScale().y) * ppu;
            // Finds the widest line and the number of lines, as the label's box has to hold them
            // all.
            std::istringstream lines(l->text);
            float w = 0.f;
            int n = 0;
            for (std::string line; std::getline(lines, line); ++n)
                w = std::max(w, app->device().measureText(line, static_cast<int>(std::lround(*px))).x);
            const hx::Vec2 at = cam->worldToScreen(l->transform().position());
            // Offset from the label's point to the left edge of its widest line: for a width of
            // 100 it is 0, -100 or -50.
            const float left = l->alignment == hx::TextAlignment::Left    ? 0.f
                               : l->alignment == hx::TextAlignment::Right ? -w
                                                                          : -w * 0.5f;
            // The block of lines is taken as centred on the point, one text height per line. Three
            // lines of 20 pixels reach 32 pixels each way, margin included.
            const float half = *px * static_cast<float>(n) * 0.5f + 2.f;
            b = {static_cast<int>(at.x + left - 2.f), static_cast<int>(kHeight - at.y - half),
                 static_cast<int>(at.x + left + w + 2.f), static_cast<int>(kHeight - at.y + half)};
        } else {
            return std::nullopt;
        }
        // Clipping keeps the pixel loops in measure() inside both surfaces.
        b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0);
        b.x1 = std::min(b.x1, kWidth), b.y1 = std::min(b.y1, kHeight);
        if (b.x0 >= b.x1 || b.y0 >= b.y1) return std::nullopt;  // off screen (another page)
        return b;
    }

    static std::string textOf(hx::Component& c) {
        if (auto* t = dynamic_cast<hx::ui::Text*>(&c)) return t->text;
        if (auto* l = dynamic_cast<hx::TextLabel*>(&c)) return l->text;
        return {};
    }
    static bool drawn(hx::Component& c) {
        if (!c.isActiveAndEnabled()) return false;
        // A fully transparent text has to be left out here, or it would be reported as leaving no
        // visible mark.
        if (auto* t = dynamic_cast<hx::ui::Text*>(&c)) return !t->text.empty() && t->drawColor().a > 0.f;
        if (auto* l = dynamic_cast<hx::TextLabel*>(&c)) return !l->text.empty() && l->color.a > 0.f;
        return false;
    }
    // Climbs from the component's own object through its parents. A null root matches nothing, so
    // a window that was not found ends in "no text measured". The roots choose which texts are
    // measured, not what is drawn: the picture still shows the whole screen.
    static bool under(hx::Component& c, const std::vector<hx::GameObject*>& roots) {
        if (roots.empty()) return true;
        for (hx::GameObject* o = &c.gameObject(); o; o = o->parent())
            for (hx::GameObject* r : roots)
                if (o == r) return true;
        return false;
    }

    // Measures every text drawn under `roots` (every text when empty) on the screen as it is now.
    void measure(const std::string& screen, std::vector<hx::GameObject*> roots = {}) {
        std::vector<hx::Component*> texts;
        for (hx::Component* c : engine->components())
            if (drawn(*c) && under(*c, roots)) texts.push_back(c);
        SDL_Surface* with = draw();
        // A fatal assertion returns from measure() only; the calling test goes on.
        ASSERT_TRUE(with);
        int here = 0;
        for (hx::Component* c : texts) {
            float px = 0.f;
            auto box = boxOf(*c, &px);
            if (!box) continue;
            // Enabled again right after the picture, so the next text is compared with the
            // complete screen.
            c->setEnabled(false);
            SDL_Surface* without = draw();
            c->setEnabled(true);
            ASSERT_TRUE(without);
            // The text's pixels, and the contrast at the most changed of them (the glyphs' cores; the
            // anti-aliased rims in between are left out).
            std::vector<std::pair<double, double>> changed;  // luminance difference, contrast
            for (int y = box->y0; y < box->y1; ++y)
                for (int x = box->x0; x < box->x1; ++x) {
                    // Rows are stepped by pitch, which may be larger than the width times 4.
                    const Uint8* a = static_cast<Uint8*>(with->pixels) + y * with->pitch + x * 4;
                    const Uint8* b = static_cast<Uint8*>(without->pixels) + y * without->pitch + x * 4;
                    // Skips faint differences: 7 on each channel adds up to 21 and is ignored, 8
                    // on each makes 24 and counts.
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) continue;
                    const double la = luminance(a), lb = luminance(b);
                    changed.push_back({std::abs(la - lb), contrast(la, lb)});
                }
            SDL_FreeSurface(without);
            const std::string what = screen + ": \"" + textOf(*c) + "\"";
            // Happens when something covers the text or it has nearly the colour of its
            // background. It is a failure of its own and does not count towards `here`.
            if (changed.size() < 4) {
                failures.push_back(what + " leaves no visible mark");
                continue;
            }
            std::sort(changed.begin(), changed.end(), [](auto& l, auto& r) { return l.first > r.first; });
            // The third of the pixels that changed most, but at least 4: 300 changed pixels give
            // 100, 9 give 4. The check above guarantees that there are 4 to take.
            const std::size_t core = std::max<std::size_t>(4, changed.size() / 3);
            std::vector<double> ratios;
            for (std::size_t i = 0; i < core; ++i) ratios.push_back(changed[i].second);
            std::sort(ratios.begin(), ratios.end());
            // The median, so a few odd pixels do not decide. For an even count it is the upper of
            // the two middle values.
            const double ratio = ratios[ratios.size() / 2];
            // The height is compared unrounded, so 23.9 pixels still needs 4.5.
            const double need = px >= 24.f ? 3.0 : 4.5;
            ++measured, ++here;
            std::printf("[legibility] %s (%.0f px): %.2f:1\n", what.c_str(), px, ratio);
            if (ratio < need) {
                std::ostringstream out;
                out.precision(3);
                out << what << " (" << px << " px): contrast " << ratio << ":1, needs " << need << ":1";
                failures.push_back(out.str());
            }
        }
        SDL_FreeSurface(with);
        // Without this a screen that never opened would pass, having no text to fail.
        EXPECT_GT(here, 0) << screen << ": no text measured";
    }

    void report() {
        for (const auto& f : failures) ADD_FAILURE() << f;
    }

    MenuSceneCls& menu() {
        MenuSceneCls& m = buildMenuScene();
        // Cleared before the frames below run, so they do not see the flag set.
        if (auto* save = SavedAchievments()) save->VeryFirstTimeGamePlayed = false;
        frames(3);
        return m;
    }
    GameManagerCls& mainScene() {
        std::string error;
        auto scene = buildMainScene({}, &error);
        EXPECT_TRUE(scene) << error;
        frames(2);
        return *scene->gameManager;
    }
};

hx::GameObject* root(const char* name) { return hx::GameObject::find(name); }

TEST_F(Legibility, TheMenuAndItsWindows) {
    MenuSceneCls& m = menu();
    frames(30);
    measure("menu");
    m.OpenOptions();
    frames(5);
    measure("options", {&m.OptionsWindow->gameObject()});
    m.CloseOptions();
    m.ShowCredits();
    frames(5);
    measure("credits", {&m.CanvasCredits->gameObject()});
    m.CloseCredits();
    // Pushed once the options and credits are closed, so the key reaches the menu itself and
    // brings up the quit note.
    engine->input().pushKey(hx::Key::Back);
    frames(2);
    measure("quit note", {root("CanvasQuitNote")});
    frames(200);
    m.ShowStoryPageSelect();
    frames(5);
    measure("story pages", {&m.StoryPageSelectCanvasCurrent->gameObject()});
    for (auto* t : m.StoryPageSelectCanvasCurrent->gameObject().getComponentsInChildren<StoryPageCls>(false))
        if (t->PageNumber == 12) t->GoFullScreen();  // locked: the note says why
    frames(2);
    measure("locked story page", {root("LockedNote")});
    m.HideStoryPageSelect();
    m.StoryViewCanvasCurrent->gameObject().setActive(true);
    if (auto* swiper = m.StoryViewCanvasCurrent->gameObject().getComponentInChildren<PageSwiperCls>())
        swiper->GoToPage(3);
    // Ten seconds of game time.
    frames(600);  // the page's captions come one after another
    measure("story page", {&m.StoryViewCanvasCurrent->gameObject()});
    report();
}

TEST_F(Legibility, LevelSelectItsClosedWorldsAndThePanels) {
    GameManagerCls& gm = mainScene();
    frames(30);
    measure("level select");
    auto* swiper = hx::findObjectOfType<PageSwiperCls>();
    ASSERT_NE(swiper, nullptr);
    if (gm.LevelButtonManagerCurrent)
        if (hx::GameObject* locked = gm.levelButtonFor(3))
            if (auto* b = locked->getComponent<LevelButtonCls>()) {
                // 70 frames are about 1.17 seconds, just past that limit.
                frames(70);  // the buttons take taps a second after they appear
                b->OpenLevel();
            }
    frames(2);
    measure("locked puzzle", {root("LockedNote")});
    swiper->GoToPage(1);
    frames(60);
    // The closed world's panel covers its page: what it says is measured, not the buttons under it.
    measure("closed world", {root("ThisWorldIsClosed")});
    gm.ShowAchievments();
    frames(10);
    // Messages come one at a time, so each is measured before it is dismissed. The loop must run
    // to its end, or a message would still lie over the achievement panel in the next picture.
    while (gm.massageWindowShowing()) {
        measure("panel message", {&gm.MassageWindow->gameObject()});
        gm.MassageWindow->NextOrCloseMassage();
        frames(3);
    }
    measure("achievement panel", {root("AchievmentCanvas")});
    gm.CloseAchievments();
    frames(3);
    gm.RateWindow->gameObject().parent()->setActive(true);
    frames(5);
    // The parent is what was switched on, so it is also the root, which takes in texts beside the
    // window object.
    measure("rate window", {gm.RateWindow->gameObject().parent()});
    report();
}

TEST_F(Legibility, APuzzleAndItsWindows) {
    GameManagerCls& gm = mainScene();
    gm.SetLevel(1, "1");
    frames(5);
    // Only the first start message is measured; the loop below then clears them all so that none
    // covers the puzzle.
    if (gm.massageWindowShowing()) measure("start message", {&gm.MassageWindow->gameObject()});
    while (gm.massageWindowShowing()) {
        gm.MassageWindow->NextOrCloseMassage();
        frames(2);
    }
    frames(20);
    measure("puzzle", {gm.InLevelCanvas});
    gm.HintButton_();
    frames(10);
    measure("hint window", {gm.HintManager->HintWindow});
    engine->input().pushKey(hx::Key::Back);
    frames(3);
    LevelAbs* level = gm.currentLevel();
    ASSERT_NE(level, nullptr);
    // Calls the win directly, with the level's plant wave count for both arguments, instead of
    // playing the puzzle through.
    gm.Won(level->plantWaveCount(), level->plantWaveCount());
    // Four seconds of game time before the win window is measured.
    frames(240);
    measure("win window", {&gm.YouWon->gameObject()});
    report();
}

}  // namespace
}  // namespace hexheal
