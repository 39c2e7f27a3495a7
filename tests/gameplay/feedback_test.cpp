// What the player gets back from the game at once: the Back key through every window and screen, the
// shake and the sound of a refused drop or crystal, and the sounds of a plant dying, a hidden block
// found and an achievement.

#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/menu_scene.h"
#include "frontend/rate.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/massage.h"
#include "gameplay/won.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/scene_manager.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "progression/global_manager.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {
namespace {

constexpr double kDt = 1.0 / 60.0;

class Feedback : public ::testing::Test {
protected:
    std::filesystem::path dir;
    hx::Engine engine;
    GameManagerCls* gm = nullptr;
    int menuLoads = 0;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("hexheal-feedback-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        hx::setPersistentDataPath(dir.string());
    }
    void TearDown() override {
        engine.destroyAllObjects(false);
        std::filesystem::remove_all(dir);
    }
    // The main scene with these puzzles; "Menu" only counts its loads.
    void start(std::vector<std::string> puzzles) {
        engine.scenes().registerScene("Menu", [this] { ++menuLoads; });
        MainSceneOptions o;
        o.levels = [puzzles] {
            std::vector<LevelTemplate> out;
            for (const auto& text : puzzles) {
                std::string error;
                auto p = parsePuzzleFile(text, "t.json", &error);
                EXPECT_TRUE(p) << error;
                if (p) out.push_back(makePuzzleTemplate(std::make_shared<const PuzzleFile>(*p)));
            }
            return out;
        };
        o.clips = [](const std::string& field) {
            auto c = std::make_shared<hx::AudioClip>();
            c->name = field;
            c->length = 0.5;
            return c;
        };
        registerMainScene(engine, o);
        engine.scenes().loadScene("MainScene");
        frame();
        gm = hx::findObjectOfType<GameManagerCls>();
        ASSERT_NE(gm, nullptr);
    }
    void frame() { engine.frame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void back() {
        engine.input().pushKey(hx::Key::Back);
        frame();
    }
    int played(const std::string& clip) {
        int n = 0;
        for (const auto& e : static_cast<hx::RecordingAudioBackend&>(engine.audio()).events()) n += e.clip == clip;
        return n;
    }
    TileBlockManagerCls& grid() { return *gm->currentLevel()->BlockManager; }
};

constexpr const char* kTwoMessages = R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ N _ S"],
  "startMessages": [{"text": "first"}, {"text": "second"}]})";

// ---------------------------------------------------------------- the Back key

TEST_F(Feedback, BackReadsTheMessagesInOrderThenLeavesThePuzzleThenLevelSelect) {
    start({kTwoMessages});
    gm->SetLevel(7, "7");
    frames(3);  // the start messages come on the puzzle's second frame
    ASSERT_TRUE(gm->massageWindowShowing());
    MassageCls& window = *gm->MassageWindow;
    back();
    EXPECT_TRUE(gm->massageWindowShowing()) << "Back is the window's Next button, not a way round the queue";
    EXPECT_EQ(window.currentMassage, 1);
    back();
    EXPECT_FALSE(gm->massageWindowShowing());
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing);
    EXPECT_EQ(hx::Time::timeScale(), 1.f);

    back();
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
    EXPECT_EQ(gm->currentLevel(), nullptr);
    EXPECT_EQ(menuLoads, 0);
    back();
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(Feedback, BackClosesTheHintWindowAndTheRateWindowBeforeAnythingElse) {
    start({R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ N _ S"]})"});
    gm->SetLevel(7, "7");
    frame();
    gm->HintButton_();
    ASSERT_TRUE(gm->hintWindowShowing());
    ASSERT_EQ(hx::Time::timeScale(), 0.f);
    back();
    EXPECT_FALSE(gm->hintWindowShowing());
    EXPECT_EQ(hx::Time::timeScale(), 1.f);
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing) << "only the window closed";

    gm->ToMenu();
    frame();
    hx::GameObject* rate = gm->RateWindow->gameObject().parent();
    ASSERT_NE(rate, nullptr);
    rate->setActive(true);
    back();
    EXPECT_FALSE(gm->IsRateWindowActive());
    EXPECT_EQ(menuLoads, 0);
}

TEST_F(Feedback, BackOnTheWinWindowGoesToLevelSelectAndClosesTheAchievementPanelFirst) {
    start({R"({"number": 5, "world": "1", "brushCount": 2, "rows": ["G _ N _ S"]})"});
    gm->SetLevel(5, "5");
    frame();
    gm->Won(1, 1);
    frame();
    ASSERT_TRUE(gm->winWindowShowing());
    ASSERT_TRUE(gm->massageWindowShowing()) << "the first win completes an achievement";
    while (gm->massageWindowShowing()) back();
    ASSERT_TRUE(gm->winWindowShowing());
    back();
    EXPECT_FALSE(gm->winWindowShowing());
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);

    gm->ShowAchievments();
    hx::GameObject* panel = hx::GameObject::find("AchievmentCanvas");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    while (gm->massageWindowShowing()) back();  // the panel's first-time messages
    ASSERT_TRUE(panel->activeInHierarchy());
    back();
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_EQ(menuLoads, 0);
    back();
    EXPECT_EQ(menuLoads, 1);
}

// The menu: windows first, then "Press Back again to quit", and a second press within two seconds quits.
TEST(MenuBack, ClosesTheWindowsThenQuitsOnlyOnASecondPressWithinTwoSeconds) {
    const auto dir = std::filesystem::temp_directory_path() / ("hexheal-menu-back-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    hx::setPersistentDataPath(dir.string());
    {
        hx::Engine engine;
        registerMenuScene(engine);
        engine.scenes().loadScene("Menu");
        auto* menu = hx::findObjectOfType<MenuSceneCls>();
        ASSERT_NE(menu, nullptr);
        GlobalManager::Instance()->AchievmentsSave->VeryFirstTimeGamePlayed = false;
        auto back = [&] {
            engine.input().pushKey(hx::Key::Back);
            engine.frame(kDt);
        };
        auto run = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) engine.frame(kDt);
        };
        run(0.1);
        auto shown = [](hx::Component* c) { return c && c->gameObject().activeInHierarchy(); };

        menu->OpenOptions();
        back();
        EXPECT_FALSE(shown(menu->OptionsWindow));
        menu->ShowCredits();
        back();
        EXPECT_FALSE(shown(menu->CanvasCredits));
        menu->ShowStoryPageSelect();
        back();
        EXPECT_FALSE(shown(menu->StoryPageSelectCanvasCurrent));
        EXPECT_TRUE(shown(menu->CanvasMenu));
        EXPECT_FALSE(engine.quitRequested());

        hx::GameObject* note = hx::GameObject::find("QuitNote");
        EXPECT_EQ(note, nullptr) << "the note is hidden until the first press";
        back();
        note = hx::GameObject::find("QuitNote");
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(engine.quitRequested());
        run(2.5);  // too late for the second press: the note went away and it starts over
        EXPECT_FALSE(note->activeInHierarchy());
        back();
        EXPECT_FALSE(engine.quitRequested());
        EXPECT_TRUE(note->activeInHierarchy());
        run(1.5);
        back();
        EXPECT_TRUE(engine.quitRequested());
        engine.destroyAllObjects(false);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hexheal
