// The real main scene in the SDL window (offscreen driver, software renderer), with every puzzle of
// content/Levels: presses arrive as SDL mouse events at window pixels and go through the whole input
// path, and what the player sees is read back from the drawn frame.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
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
#include "progression/global_manager.h"
#include "simulation/grid_preview.h"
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
    click(centreOf(gm->CanvasHint->findChild("UseHintButton")));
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
    click(centreOf(gm->CanvasHint->findChild("CancelHintWindow")));
    ASSERT_FALSE(gm->hintWindowShowing());
    frames(1);
    EXPECT_EQ(hx::Time::timeScale(), 2.f);
    for (int i = 0; i < 60 * 10 && gm->currentLevel() == lost; ++i) frames(1);
    EXPECT_NE(gm->currentLevel(), lost) << "the lose sequence did not restart the puzzle after the window";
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
