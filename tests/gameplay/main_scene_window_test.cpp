// The real main scene in the SDL window (offscreen driver, software renderer), with every puzzle of
// content/Levels: presses arrive as SDL mouse events at window pixels and go through the whole input
// path, and what the player sees is read back from the drawn frame.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "frontend/page_swiper.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/massage.h"
#include "gameplay/won.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_render_device.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "simulation/grid_preview.h"
#include "simulation/preview_birth.h"
#include "simulation/tile_block.h"
#include "simulation/tile_block_manager.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

constexpr double kDt = 1.0 / 60.0;

class MainSceneWindow : public ::testing::Test {
protected:
    test::TempFolder dir{"hexheal-window"};
    std::unique_ptr<hx::Engine> engine;
    std::unique_ptr<hx::SdlApp> app;
    std::optional<MainScene> scene;
    GameManagerCls* gm = nullptr;

    void TearDown() override { close(); }
    void open(int width = 540, int height = 960) {
        engine = std::make_unique<hx::Engine>();
        hx::ContentManifest::shared().loadDefault();
        hx::setPersistentDataPath(dir.str());
        hx::SdlAppOptions o;
        o.offscreen = true;
        o.width = width;
        o.height = height;
        o.fontPath = HEXHEAL_FONT_PATH;
        app = std::make_unique<hx::SdlApp>(*engine, o);
        ASSERT_TRUE(app->ok()) << app->error();
        std::string error;
        scene = buildMainScene({}, &error);
        ASSERT_TRUE(scene) << error;
        gm = scene->gameManager;
        frames(1);
    }
    void close() {
        if (!engine) return;
        engine->destroyAllObjects(false);
        scene.reset();
        app.reset();
        engine.reset();
    }
    void frames(int n) { app->run(n, kDt); }
    void closeMessages() {
        for (int i = 0; i < 50 && gm->massageWindowShowing(); ++i) scene->massageWindow->NextOrCloseMassage();
    }
    // A window point (origin top-left) of a screen pixel of the engine (origin bottom-left); the window
    // is phone-shaped here, so the two differ only in the direction of y.
    static SDL_Event mouse(Uint32 type, hx::Vec2 screen, int windowHeight) {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(screen.x);
        e.button.y = windowHeight - 1 - static_cast<int>(screen.y);
        return e;
    }
    void click(hx::Vec2 screen) {
        int w = 0, h = 0;
        SDL_GetWindowSize(app->window(), &w, &h);
        SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, screen, h);
        SDL_PushEvent(&down);
        frames(1);
        SDL_Event up = mouse(SDL_MOUSEBUTTONUP, screen, h);
        SDL_PushEvent(&up);
        frames(1);
    }
    // The largest puzzle (most painted cells) of each campaign.
    std::map<std::string, std::string> largestPuzzleOfEachCampaign() const {
        std::map<std::string, std::pair<int, std::string>> best;
        for (const LevelTemplate& t : gm->Levels) {
            if (!t.file) continue;
            const std::string& w = t.WorldName;
            const std::string campaign = w.empty()     ? ""
                                         : w[0] == 'c' ? "Crystal"
                                         : w[0] == 's' ? "Secret"
                                         : w[0] == 'b' ? "Bonus"
                                                       : "Main";
            int cells = 0;
            for (const std::string& tile : t.file->tiles) cells += !tile.empty();
            auto& b = best[campaign];
            if (cells > b.first) b = {cells, t.objectName};
        }
        std::map<std::string, std::string> out;
        for (const auto& [campaign, b] : best) out[campaign] = b.second;
        return out;
    }
    // The drawn frame after one more frame (the caller frees it).
    SDL_Surface* drawFrame() {
        SDL_Surface* shot = nullptr;
        app->run(1, kDt, {}, [&](std::int64_t) { shot = app->device().readPixels(); });
        return shot;
    }
    // Mean difference per channel (0..255) between two frames over a rectangle of screen pixels.
    static double meanDifference(SDL_Surface* a, SDL_Surface* b, hx::ui::Rect r) {
        SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
        double sum = 0.0;
        long n = 0;
        const int x0 = std::max(0, static_cast<int>(r.min.x)), x1 = std::min(ca->w, static_cast<int>(r.max().x));
        const int y0 = std::max(0, ca->h - static_cast<int>(r.max().y)),
                  y1 = std::min(ca->h, ca->h - static_cast<int>(r.min.y));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Uint8* pa = static_cast<const Uint8*>(ca->pixels) + y * ca->pitch + 4 * x;
                const Uint8* pb = static_cast<const Uint8*>(cb->pixels) + y * cb->pitch + 4 * x;
                for (int k = 0; k < 3; ++k) sum += std::abs(pa[k] - pb[k]);
                n += 3;
            }
        SDL_FreeSurface(ca);
        SDL_FreeSurface(cb);
        return n ? sum / static_cast<double>(n) : 0.0;
    }
    // The mean colour (CIE L*a*b*, D65) of the drawn pixels within `half` screen pixels of `centre`.
    static std::array<double, 3> meanLab(SDL_Surface* shot, hx::Vec2 centre, float half) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        double rgb[3] = {0, 0, 0};
        long n = 0;
        const int x0 = std::max(0, static_cast<int>(centre.x - half)),
                  x1 = std::min(c->w, static_cast<int>(centre.x + half));
        const int y0 = std::max(0, c->h - static_cast<int>(centre.y + half)),
                  y1 = std::min(c->h, c->h - static_cast<int>(centre.y - half));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Uint8* p = static_cast<const Uint8*>(c->pixels) + y * c->pitch + 4 * x;
                for (int k = 0; k < 3; ++k) {
                    const double v = p[k] / 255.0;
                    rgb[k] += v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                }
                ++n;
            }
        SDL_FreeSurface(c);
        for (double& v : rgb) v /= static_cast<double>(std::max(1L, n));
        const double X = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
        const double Y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
        const double Z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
        auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
        return {116.0 * f(Y) - 16.0, 500.0 * (f(X) - f(Y)), 200.0 * (f(Y) - f(Z))};
    }
    static double colourDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    }
    // Plays puzzle `name` to a win rated 2 and waits until the win window is up with no message over it.
    void winPuzzle(const std::string& name) {
        gm->SetLevel(std::stoi(name), name);
        frames(2);
        closeMessages();
        frames(1);
        gm->Won(2, 3);
        frames(2);
        closeMessages();
        frames(1);
    }
};

// Every point of both win-window buttons takes its press, whatever lies under it: the grid of the
// largest puzzle of each campaign covers most of the screen under the window.
TEST_F(MainSceneWindow, EveryPointOfBothWinWindowButtonsTakesItsPress) {
    open();
    const auto puzzles = largestPuzzleOfEachCampaign();
    ASSERT_EQ(puzzles.size(), 4u);
    for (const auto& [campaign, name] : puzzles) {
        for (const char* button : {"Continue", "PlayAgain"}) {
            constexpr int kSteps = 4;  // a 4 x 4 grid of points inside the button's square
            for (int i = 0; i < kSteps * kSteps; ++i) {
                winPuzzle(name);
                ASSERT_TRUE(gm->winWindowShowing()) << campaign << " " << name;
                ASSERT_FALSE(gm->massageWindowShowing());
                hx::GameObject* b = scene->wonWindow->gameObject().findChild(button);
                ASSERT_NE(b, nullptr);
                auto* box = b->getComponent<hx::BoxCollider2D>();
                ASSERT_NE(box, nullptr);
                const hx::Vec3 centre = b->transform().position();
                const hx::Vec3 scale = b->transform().lossyScale();
                const hx::Vec2 half{box->size.x * scale.x * 0.5f, box->size.y * scale.y * 0.5f};
                const float fx = -0.9f + 1.8f * static_cast<float>(i % kSteps) / (kSteps - 1);
                const float fy = -0.9f + 1.8f * static_cast<float>(i / kSteps) / (kSteps - 1);
                const hx::Vec3 at = centre + hx::Vec3{half.x * fx, half.y * fy, 0.f};
                const hx::Vec2 screen = scene->camera->worldToScreen(at);
                LevelAbs* before = gm->currentLevel();
                click(screen);
                SCOPED_TRACE(campaign + " puzzle " + name + " " + button + " at (" + std::to_string(screen.x) + ", " +
                             std::to_string(screen.y) + ")");
                EXPECT_FALSE(gm->winWindowShowing());
                if (std::string(button) == "Continue") {
                    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
                    EXPECT_EQ(gm->currentLevel(), nullptr);
                } else {
                    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing);
                    EXPECT_NE(gm->currentLevel(), nullptr);
                    EXPECT_NE(gm->currentLevel(), before) << "a fresh copy of the puzzle";
                }
                if (HasFailure()) return;
            }
        }
    }
}

// The win window's Next starts the next open puzzle of the world that is not won yet: the one the win
// just opened, or a later one when that one is won already; after the world's last puzzle, and when every
// later open puzzle is won, there is none and the button is not shown. Back still goes to level select.
TEST_F(MainSceneWindow, NextOnTheWinWindowStartsTheNextOpenPuzzleOfTheWorld) {
    open();
    auto next = [&] { return scene->wonWindow->gameObject().findChild("Next"); };
    auto pressNext = [&] {
        hx::GameObject* b = next();
        click(scene->camera->worldToScreen(b->transform().position()));
    };
    struct Case {
        std::string puzzle;
        std::vector<int> opened;  // puzzles open before this win, besides the ones the wins open
        std::vector<int> won;     // and of those, the ones won already
        int expected;             // the puzzle Next starts, -1 when the button is hidden
    };
    const Case cases[] = {
        {"2", {}, {}, 3},                       // the puzzle the win opened
        {"2", {3, 4, 5}, {3, 4}, 5},            // won ones are passed over
        {"15", {}, {}, -1},                     // the last of world 1: puzzle 16 is of world 2
        {"3", {4, 5, 6, 7}, {4, 5, 6, 7}, -1},  // every later open puzzle won, the rest closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("puzzle " + c.puzzle);
        for (int n : c.opened) gm->GetLeveLSaveInfo(n)->IsEnable = true;
        for (int n : c.won) gm->GetLeveLSaveInfo(n)->GreenCount = 2;
        winPuzzle(c.puzzle);
        ASSERT_TRUE(gm->winWindowShowing());
        ASSERT_NE(next(), nullptr);
        EXPECT_EQ(gm->NextOpenLevelNumber(), c.expected);
        EXPECT_EQ(next()->activeInHierarchy(), c.expected != -1);
        if (c.expected == -1) {
            // Nothing happens at its place: the press lands on the window's frame.
            pressNext();
            EXPECT_TRUE(gm->winWindowShowing());
            EXPECT_EQ(gm->CurrentActiveLevelNumber, std::stoi(c.puzzle));
        } else {
            pressNext();
            EXPECT_FALSE(gm->winWindowShowing());
            EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing);
            EXPECT_EQ(gm->CurrentActiveLevelNumber, c.expected);
            EXPECT_EQ(gm->LevelName.text, "Puzzle " + std::to_string(c.expected));
        }
        for (int n : c.won) gm->GetLeveLSaveInfo(n)->GreenCount = 0;
    }
    // Back on the win window goes to level select, as before.
    winPuzzle("2");
    ASSERT_TRUE(gm->winWindowShowing());
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&back);
    frames(2);
    EXPECT_FALSE(gm->winWindowShowing());
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
}

// A puzzle started from page 1 and left through the win window's Levels button brings back page 1:
// the press that started the puzzle ended while level select was hidden, and must not be taken up
// again as a swipe by the press on Levels.
TEST_F(MainSceneWindow, LevelsAfterAWinComesBackToThePageOfThePuzzle) {
    open();
    frames(60);
    auto* manager = hx::findObjectOfType<LevelButtonManagerCls>();
    ASSERT_NE(manager, nullptr);
    PageSwiperCls* swiper = manager->PageSwiper_;
    ASSERT_NE(swiper, nullptr);
    ASSERT_EQ(swiper->currentPage, 0);
    // The rightmost puzzle of page 1, opened for this play: the press on it lies far right of Levels.
    int rightmost = -1;
    float bestX = -1e9f;
    for (const LevelTemplate& t : gm->Levels) {
        if (t.WorldName != "1") continue;
        hx::GameObject* b = gm->levelButtonFor(std::stoi(t.objectName));
        if (!b) continue;
        const float x = scene->camera->worldToScreen(b->transform().position()).x;
        if (x > bestX) bestX = x, rightmost = std::stoi(t.objectName);
    }
    ASSERT_GT(rightmost, 0);
    gm->GetLeveLSaveInfo(rightmost)->IsEnable = true;
    gm->LevelButtonManagerCurrent->UpdateLevelsInfo();
    frames(2);
    hx::GameObject* button = gm->levelButtonFor(rightmost);
    click(scene->camera->worldToScreen(button->transform().position()));
    ASSERT_EQ(gm->GameState, GameManagerCls::GameStates::Playing) << "the tap on puzzle " << rightmost;
    ASSERT_EQ(gm->CurrentActiveLevelNumber, rightmost);
    frames(2);
    closeMessages();
    frames(1);
    gm->Won(3, 3);
    frames(2);
    closeMessages();
    frames(6 * 60);  // the whole timeline of the win window
    closeMessages();
    ASSERT_TRUE(gm->winWindowShowing());
    hx::GameObject* levels = scene->wonWindow->gameObject().findChild("Continue");
    click(scene->camera->worldToScreen(levels->transform().position()));
    ASSERT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
    frames(60);
    closeMessages();
    frames(60);
    EXPECT_EQ(swiper->currentPage, 0);
    EXPECT_EQ(manager->GetWorldNameOfCurrentPage(), "1");
}

// Puzzle 6 with nothing dropped: the plants die, and 0.3 s into the lose sequence's double speed the
// player opens the hint window. Behind the window the clock stands still (the lose sequence sets its
// double speed again in every frame), the puzzle does not restart and no start message comes up; the
// window's "Use 1 hint" starts the hint run, and a closed window lets the lose sequence run on.
TEST_F(MainSceneWindow, TheHintWindowHoldsTheClockDuringALoss) {
    open();
    auto centreOf = [](hx::GameObject* o) {
        auto* r = o ? o->getComponent<hx::ui::RectTransform>() : nullptr;
        return r ? r->screenRect().center() : hx::Vec2{-1.f, -1.f};
    };
    auto playToTheLoss = [&] {
        gm->SetLevel(6, "6");
        frames(2);
        closeMessages();
        LevelAbs* level = gm->currentLevel();
        // The lose sequence starts in the first late step that counts no plant.
        for (int i = 0; i < 60 * 30 && !level->watingForDelayedReset; ++i) frames(1);
        ASSERT_TRUE(level->watingForDelayedReset) << "the plants of puzzle 6 never died";
        ASSERT_EQ(level->lasGreenCount, 0);
        const float gone = hx::Time::time();
        while (hx::Time::time() < gone + 0.3f) frames(1);
        ASSERT_EQ(hx::Time::timeScale(), 2.f);
        click(centreOf(gm->HintButton));
        ASSERT_TRUE(gm->hintWindowShowing());
    };

    playToTheLoss();
    if (HasFatalFailure()) return;
    LevelAbs* lost = gm->currentLevel();
    const float heldAt = hx::Time::time();
    frames(60 * 10);  // twice the lose sequence's wait
    EXPECT_EQ(hx::Time::time(), heldAt) << "the clock ran behind the hint window";
    EXPECT_EQ(gm->currentLevel(), lost) << "the puzzle restarted behind the hint window";
    EXPECT_FALSE(gm->massageWindowShowing());
    EXPECT_EQ(gm->GetLeveLSaveInfo(6)->LoseCount, 1);
    const int hints = GlobalManager::Instance()->AchievmentsSave->RemainingHints;
    click(centreOf(gm->HintManager->HintWindow->findChild("UseHintButton")));
    EXPECT_FALSE(gm->hintWindowShowing()) << "\"Use 1 hint\" was refused";
    EXPECT_EQ(GlobalManager::Instance()->AchievmentsSave->RemainingHints, hints - 1);
    ASSERT_NE(gm->currentLevel(), nullptr);
    EXPECT_NE(gm->currentLevel(), lost);
    EXPECT_TRUE(gm->currentLevel()->IsHintBeignShowen);

    // Closed without a hint spent, the window gives the lose sequence back its double speed.
    gm->GetLeveLSaveInfo(6)->HintEnabled = false;
    playToTheLoss();
    if (HasFatalFailure()) return;
    lost = gm->currentLevel();
    frames(30);
    click(centreOf(gm->HintManager->HintWindow->findChild("CancelHintWindow")));
    ASSERT_FALSE(gm->hintWindowShowing());
    frames(1);
    EXPECT_EQ(hx::Time::timeScale(), 2.f);
    for (int i = 0; i < 60 * 10 && gm->currentLevel() == lost; ++i) frames(1);
    EXPECT_NE(gm->currentLevel(), lost) << "the lose sequence did not restart the puzzle after the window";
}

// A loss is said over the board: "The rot took the plants" shows for the whole lose sequence, which
// keeps its timing (5 s of game time at double speed, so 2.5 s), and is gone with the restart. The reset
// button of the bar does not restart the puzzle on top of the sequence.
TEST_F(MainSceneWindow, ALossShowsItsBannerAndTheResetButtonWaitsForTheRestart) {
    open();
    gm->SetLevel(6, "6");
    frames(2);
    closeMessages();
    LevelAbs* level = gm->currentLevel();
    hx::GameObject* banner = gm->InLevelCanvas->findChild("LoseBanner");
    ASSERT_NE(banner, nullptr);
    const hx::ui::Rect where = banner->getComponent<hx::ui::RectTransform>()->screenRect();
    SDL_Surface* playing = drawFrame();
    for (int i = 0; i < 60 * 30 && !level->watingForDelayedReset; ++i) frames(1);
    ASSERT_TRUE(level->watingForDelayedReset) << "the plants of puzzle 6 never died";
    const float lostAt = hx::Time::time();
    const double realLostAt = hx::Engine::current().realtimeSinceStartup();
    SDL_Surface* lost = drawFrame();
    ASSERT_TRUE(playing && lost);
    EXPECT_TRUE(banner->activeInHierarchy());
    EXPECT_GT(meanDifference(playing, lost, where), 20.0) << "the banner draws nothing";
    SDL_FreeSurface(playing);
    SDL_FreeSurface(lost);
    auto* text = banner->findChild("Text")->getComponent<hx::ui::Text>();
    EXPECT_EQ(text->text, "The rot took the plants");

    frames(30);
    auto* reset = gm->Reset->getComponent<hx::ui::RectTransform>();
    click(reset->screenRect().center());
    EXPECT_EQ(gm->currentLevel(), level) << "the reset button restarted the puzzle during the lose sequence";
    EXPECT_TRUE(banner->activeInHierarchy());
    while (gm->currentLevel() == level) frames(1);
    const double realWait = hx::Engine::current().realtimeSinceStartup() - realLostAt;
    EXPECT_NEAR(realWait, 2.5, 2.5 * kDt) << "the lose sequence's timing changed";
    EXPECT_GE(hx::Time::time() - lostAt, 5.f - 1e-3f);
    EXPECT_EQ(gm->GetLeveLSaveInfo(6)->LoseCount, 1);
    frames(1);
    EXPECT_FALSE(banner->activeInHierarchy());
    // Out of the lose sequence, the reset button restarts as always.
    LevelAbs* fresh = gm->currentLevel();
    frames(10);
    closeMessages();
    click(reset->screenRect().center());
    EXPECT_NE(gm->currentLevel(), fresh);
}

// The crystal brush of puzzle 101, pressed on cell (1, 3). With the mouse, the brush's centre is the cell
// under the cursor and letting go places the crystal there; with a finger, the brush floats kBrushLift above
// it, and letting go places the crystal on the cell under the floating brush, not on the pressed one.
TEST_F(MainSceneWindow, TheCrystalBrushSitsUnderTheMouseAndAboveTheFinger) {
    open();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(app->window(), &ww, &wh);
    auto finger = [&](Uint32 type, hx::Vec2 screen) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 1;
        e.tfinger.x = screen.x / static_cast<float>(ww);
        e.tfinger.y = (static_cast<float>(wh) - 1.f - screen.y) / static_cast<float>(wh);
        SDL_PushEvent(&e);
        frames(1);
    };
    auto press = [&](Uint32 type, hx::Vec2 screen) {
        SDL_Event e = mouse(type, screen, wh);
        SDL_PushEvent(&e);
        frames(1);
    };
    struct Case {
        const char* device;
        Uint32 down, up;
        float lift;
    };
    const Case cases[] = {
        {"mouse", SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, 0.f},
        {"finger", SDL_FINGERDOWN, SDL_FINGERUP, kBrushLift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        gm->SetLevel(101, "101");
        frames(2);
        closeMessages();
        frames(1);
        TileBlockManagerCls& grid = *gm->currentLevel()->BlockManager;
        ASSERT_EQ(grid.CrystalCount, 1);
        const hx::Vec3 cell = grid.TileMap_->getCellCenterWorld({1, 3, 0});
        const hx::Vec2 at = scene->camera->worldToScreen(cell);
        std::string d = c.device;
        if (d == "mouse")
            press(c.down, at);
        else
            finger(c.down, at);
        frames(1);
        ASSERT_NE(grid.CurrentCrystalBrushGridPreview, nullptr);
        ASSERT_TRUE(grid.CurrentCrystalBrushGridPreview->gameObject().activeSelf()) << "no brush on the press";
        const hx::Vec3 brush = grid.CurrentCrystalBrushGridPreview->transform().position();
        EXPECT_NEAR(brush.x, cell.x, 0.05f);
        EXPECT_NEAR(brush.y, cell.y + c.lift, 0.05f);
        if (d == "mouse")
            press(c.up, at);
        else
            finger(c.up, at);
        frames(2);
        // The crystal line starts on the cell under the brush's centre.
        const hx::Vec3i under = grid.TileMap_->worldToCell({cell.x, cell.y + c.lift, cell.z});
        EXPECT_EQ(under.x == 1 && under.y == 3, c.lift == 0.f) << under.x << ", " << under.y;
        EXPECT_EQ(grid.kindAt(under.x, under.y), CellKind::CrystalRot) << under.x << ", " << under.y;
        EXPECT_EQ(grid.kindAt(1, 3) == CellKind::CrystalRot, c.lift == 0.f);
        EXPECT_EQ(grid.CrystalCount, 0);
    }
}

// A cell about to turn rot shows the rot's picture growing on it, but it is not rot yet and a tap on it is
// refused; the two looks must not be taken for each other. Through the second half of the growth, up to
// the last frame before the cell turns, the mean colour of the waiting cell differs from that of a rot
// cell of the same kind by a CIE76 colour distance of at least 30 (a glance tells such colours apart; two
// just noticeably different colours are about 2.3 apart), measured on the drawn frames of puzzle 6.
TEST_F(MainSceneWindow, ACellAboutToTurnRotLooksUnlikeRot) {
    open();
    gm->SetLevel(6, "6");
    frames(2);
    closeMessages();
    LevelAbs* level = gm->currentLevel();
    TileBlockManagerCls& grid = *level->BlockManager;
    const float cellPixels =
        std::abs(scene->camera->worldToScreen({1.f, 0.f, 0.f}).x - scene->camera->worldToScreen({0.f, 0.f, 0.f}).x);
    int measured = 0, late = 0;
    double closest = 1e9;
    for (int i = 0; i < 60 * 12; ++i) {
        // The frame as drawn, and then the state it was drawn from (nothing moves after the drawing).
        SDL_Surface* shot = drawFrame();
        ASSERT_NE(shot, nullptr);
        if (gm->currentLevel() != level || level->watingForDelayedReset) {  // lost: no new growth to see
            SDL_FreeSurface(shot);
            break;
        }
        const float now = hx::Time::time();
        const TileBlockCls* rot = nullptr;
        for (const auto& b : grid.Blocks)
            if (b && grid.board().kind(b->Cell) == CellKind::NormalRot &&
                grid.board().pending(b->Cell) == CellKind::NormalRot)
                rot = b.get();
        for (auto* p : level->gameObject().getComponentsInChildren<PreviewBirthCls>(false)) {
            const float share = p->LifeTime > 0.f ? (now - p->startTime) / p->LifeTime : 0.f;
            if (!rot || p->LifeTime < 0.5f || share < 0.5f || !p->CellToBe || p->CellToBe->Name != "NormalRot")
                continue;
            const hx::Vec3i c = grid.TileMap_->worldToCell(p->transform().position());
            const TileBlockCls* waiting = grid.blockAt(c.x, c.y);
            if (!waiting || grid.board().kind(waiting->Cell) != CellKind::DefaultRot) continue;
            const float half = cellPixels * 0.3f;
            const auto arriving = meanLab(shot, scene->camera->worldToScreen(waiting->WorldPosition), half);
            const auto tappable = meanLab(shot, scene->camera->worldToScreen(rot->WorldPosition), half);
            const double distance = colourDistance(arriving, tappable);
            closest = std::min(closest, distance);
            EXPECT_GE(distance, 30.0) << "cell (" << c.x << ", " << c.y << ") at " << share
                                      << " of its growth: L*a*b* (" << arriving[0] << ", " << arriving[1] << ", "
                                      << arriving[2] << ") vs rot (" << tappable[0] << ", " << tappable[1] << ", "
                                      << tappable[2] << ")";
            ++measured;
            late += share >= 0.9f;
        }
        SDL_FreeSurface(shot);
    }
    EXPECT_GE(measured, 20) << "too few growing previews were seen";
    EXPECT_GE(late, 5) << "too few previews were seen in the last tenth of their growth";
    std::printf("closest colour distance of a waiting cell to rot: %.1f over %d looks\n", closest, measured);
}

// A hint run shows on the hint button: its picture during the run is plainly not its usual one.
TEST_F(MainSceneWindow, TheHintButtonLooksDifferentDuringAHintRun) {
    open();
    gm->SetLevel(2, "2");
    frames(2);
    closeMessages();
    frames(2);
    auto* icon = gm->HintButton->findChild("Icon")->getComponent<hx::ui::Image>();
    ASSERT_NE(icon, nullptr);
    const hx::ui::Rect where = icon->rectTransform()->screenRect();
    SDL_Surface* usual = drawFrame();
    gm->GetLeveLSaveInfo(2)->HintEnabled = true;  // a hint already spent on this puzzle
    gm->HintButton_();
    frames(2);
    closeMessages();
    frames(2);
    ASSERT_TRUE(gm->currentLevel()->IsHintBeignShowen);
    SDL_Surface* during = drawFrame();
    ASSERT_TRUE(usual && during);
    EXPECT_GT(meanDifference(usual, during, where), 8.0) << "the hint button's two looks are alike";
    SDL_FreeSurface(usual);
    SDL_FreeSurface(during);
}

// A crystal hint marks where the brush belongs with an arrow that is drawn over the map.
TEST_F(MainSceneWindow, ACrystalHintDrawsItsArrow) {
    open();
    std::string name;
    for (const LevelTemplate& t : gm->Levels)
        if (t.file && t.file->crystalCount > 0)
            for (const auto& h : t.file->hints)
                if (h[3] == 1.f && h[2] == 0.f && name.empty()) name = t.objectName;
    ASSERT_FALSE(name.empty()) << "no puzzle has a crystal hint at its start";
    const int number = std::stoi(name);
    gm->SetLevel(number, name);
    frames(2);
    closeMessages();
    gm->GetLeveLSaveInfo(number)->HintEnabled = true;
    gm->HintButton_();
    frames(2);
    closeMessages();
    frames(5);
    hx::GameObject* arrow = nullptr;
    for (auto* p : gm->currentLevel()->gameObject().getComponentsInChildren<GridPreviewCls>(false))
        if (p->Arrow && p->Arrow->activeInHierarchy()) arrow = p->Arrow;
    ASSERT_NE(arrow, nullptr) << "the crystal hint of puzzle " << name << " shows no arrow";
    const hx::Vec2 centre = scene->camera->worldToScreen(arrow->transform().position());
    const hx::Vec2 corner = scene->camera->worldToScreen(arrow->transform().position() + hx::Vec3{0.3f, 0.3f, 0.f});
    const hx::Vec2 half{std::abs(corner.x - centre.x), std::abs(corner.y - centre.y)};
    const hx::ui::Rect where{centre - half, half * 2.f};
    SDL_Surface* with = drawFrame();
    arrow->setActive(false);
    SDL_Surface* without = drawFrame();
    ASSERT_TRUE(with && without);
    EXPECT_GT(meanDifference(with, without, where), 20.0) << "the arrow of puzzle " << name << " draws nothing";
    SDL_FreeSurface(with);
    SDL_FreeSurface(without);
}

// Level select after a resize looks as it does when the game starts at the new size: turned to page 2,
// its buttons stand at the same points of the screen and the picture is the same.
TEST_F(MainSceneWindow, LevelSelectLaysItselfOutAgainAfterAResize) {
    struct Look {
        std::vector<hx::Vec2> buttons;
        SDL_Surface* picture = nullptr;
    };
    auto page2 = [&](auto&& resize) {
        auto* manager = hx::findObjectOfType<LevelButtonManagerCls>();
        EXPECT_NE(manager, nullptr);
        Look look;
        if (!manager) return look;
        resize();
        frames(3);
        manager->PageSwiper_->NextButton();  // the player turns to page 2 at the new size
        frames(60);                          // the turn is over
        for (hx::GameObject* b : manager->LevelButtonGroups[1]->gameObject().children())
            if (b->getComponent<LevelButtonCls>())
                look.buttons.push_back(scene->camera->worldToScreen(b->transform().position()));
        look.picture = drawFrame();
        return look;
    };
    const std::pair<int, int> sizes[] = {{1280, 720}, {400, 900}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(540, 960);
        frames(30);
        Look resized = page2([&] { SDL_SetWindowSize(app->window(), w, h); });
        const hx::Vec2 screen = engine->screenSize();
        close();
        open(w, h);
        frames(30);
        Look fresh = page2([] {});
        EXPECT_EQ(engine->screenSize(), screen);
        ASSERT_EQ(resized.buttons.size(), fresh.buttons.size());
        ASSERT_FALSE(fresh.buttons.empty());
        for (std::size_t i = 0; i < fresh.buttons.size(); ++i) {
            EXPECT_NEAR(resized.buttons[i].x, fresh.buttons[i].x, 1.5f) << "button " << i;
            EXPECT_NEAR(resized.buttons[i].y, fresh.buttons[i].y, 1.5f) << "button " << i;
        }
        ASSERT_TRUE(resized.picture && fresh.picture);
        EXPECT_EQ(resized.picture->w, fresh.picture->w);
        EXPECT_LT(meanDifference(resized.picture, fresh.picture, {{0.f, 0.f}, screen}), 3.0);
        SDL_FreeSurface(resized.picture);
        SDL_FreeSurface(fresh.picture);
        close();
    }
}

// The puzzle screen after a resize: the map is fitted to the new screen as it is at a start at that size.
TEST_F(MainSceneWindow, APuzzleIsFittedAgainAfterAResize) {
    auto cells = [&](auto&& resize) {
        gm->SetLevel(6, "6");
        frames(2);
        closeMessages();
        resize();
        frames(3);
        std::vector<hx::Vec2> out;
        const TileBlockManagerCls& g = *gm->currentLevel()->BlockManager;
        hx::HexGridLayout layout;
        for (int y = 0; y < g.Rows; y += std::max(1, g.Rows - 1))
            for (int x = 0; x < g.Cols; x += std::max(1, g.Cols - 1))
                out.push_back(scene->camera->worldToScreen(layout.cellCenterLocal({x, y, 0})));
        return out;
    };
    const std::pair<int, int> sizes[] = {{1280, 720}, {400, 900}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(540, 960);
        const auto resized = cells([&] { SDL_SetWindowSize(app->window(), w, h); });
        close();
        open(w, h);
        const auto fresh = cells([] {});
        close();
        ASSERT_EQ(resized.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_NEAR(resized[i].x, fresh[i].x, 1.f) << "corner cell " << i;
            EXPECT_NEAR(resized[i].y, fresh[i].y, 1.f) << "corner cell " << i;
        }
    }
}

}  // namespace
}  // namespace hexheal
