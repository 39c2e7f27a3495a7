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
#include "frontend/level_button_manager.h"
#include "frontend/page_swiper.h"
#include "platform/sdl/sdl_app.h"
#include "progression/global_manager.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {
namespace {

constexpr double kDt = 1.0 / 60.0;

class MainSceneWindow : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<hx::Engine> engine;
    std::unique_ptr<hx::SdlApp> app;
    std::optional<MainScene> scene;
    GameManagerCls* gm = nullptr;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("hexheal-window-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        hx::setPersistentDataPath(dir.string());
        hx::ContentManifest::shared().loadDefault();
    }
    void TearDown() override {
        close();
        hx::ContentManifest::shared().clear();
        std::filesystem::remove_all(dir);
    }
    void open(int width = 540, int height = 960) {
        engine = std::make_unique<hx::Engine>();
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
            const std::string campaign = w.empty() ? "" : w[0] == 'c' ? "Crystal" : w[0] == 's' ? "Secret" : w[0] == 'b' ? "Bonus" : "Main";
            int cells = 0;
            for (const std::string& tile : t.file->tiles) cells += !tile.empty();
            auto& b = best[campaign];
            if (cells > b.first) b = {cells, t.objectName};
        }
        std::map<std::string, std::string> out;
        for (const auto& [campaign, b] : best) out[campaign] = b.second;
        return out;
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
        hx::GameObject* b = gm->LevelButtonManagerCurrent.ButtonFor(std::stoi(t.objectName));
        if (!b) continue;
        const float x = scene->camera->worldToScreen(b->transform().position()).x;
        if (x > bestX) bestX = x, rightmost = std::stoi(t.objectName);
    }
    ASSERT_GT(rightmost, 0);
    gm->GetLeveLSaveInfo(rightmost)->IsEnable = true;
    gm->LevelButtonManagerCurrent.UpdateLevelsInfo();
    frames(2);
    hx::GameObject* button = gm->LevelButtonManagerCurrent.ButtonFor(rightmost);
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

}  // namespace
}  // namespace hexheal
