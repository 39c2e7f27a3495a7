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
#include "simulation/cell_shake.h"
#include "simulation/tile_block.h"
#include "simulation/tile_block_manager.h"
#include "tests/support/puzzle_scene_options.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

constexpr double kDt = 1.0 / 60.0;

class Feedback : public ::testing::Test {
protected:
    hx::Engine engine;
    test::TempDataFolder dir{"hexheal-feedback"};  // the engine's data folder
    GameManagerCls* gm = nullptr;
    int menuLoads = 0;

    void TearDown() override { engine.destroyAllObjects(false); }
    // The main scene with these puzzles; "Menu" only counts its loads.
    void start(std::vector<std::string> puzzles) {
        engine.scenes().registerScene("Menu", [this] { ++menuLoads; });
        MainSceneOptions o = test::puzzleSceneOptions(puzzles, 0.5);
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
    hx::HexTilemap& map() { return *grid().gameObject().getComponentInChildren<hx::HexTilemap>(true); }
    hx::Vec3 at(int x, int y) { return grid().blockAt(x, y)->WorldPosition; }
    void tap(int x, int y) {
        engine.input().pushWorld(hx::PointerPhase::Down, at(x, y));
        engine.input().pushWorld(hx::PointerPhase::Up, at(x, y));
        frame();
    }
    // The crystal brush dragged so that its centre (5 units above the finger) lands on (x, y).
    void brush(int x, int y) {
        const hx::Vec3 below = at(x, y) - hx::Vec3{0.f, 5.f, 0.f};
        engine.input().pushWorld(hx::PointerPhase::Down, at(x, y));  // the press lands on the map
        frame();
        engine.input().pushWorld(hx::PointerPhase::Move, below);
        frame();
        engine.input().pushWorld(hx::PointerPhase::Up, below);
        frame();
    }
    float shakeOf(int x, int y) { return map().cellDrawOffset({x, y, 0}).x; }
    int shakes() {
        int n = 0;
        for (auto* c : engine.components()) n += dynamic_cast<CellShakeCls*>(c) != nullptr;
        return n;
    }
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

// ---------------------------------------------------------------- refusals

TEST(CellShake, SwingsAsideAtOnceAndDiesDownToRest) {
    EXPECT_FLOAT_EQ(CellShakeCls::OffsetAt(0.f), CellShakeCls::kAmplitude);
    const float half = 0.5f / CellShakeCls::kFrequency;  // half a swing: the other side, smaller
    EXPECT_LT(CellShakeCls::OffsetAt(half), 0.f);
    EXPECT_GT(CellShakeCls::OffsetAt(half), -CellShakeCls::kAmplitude);
    EXPECT_EQ(CellShakeCls::OffsetAt(CellShakeCls::kDuration), 0.f);
    EXPECT_EQ(CellShakeCls::OffsetAt(5.f), 0.f);
}

// Every drop the rules refuse shakes the tapped cell and sounds the refusal in the frame of the tap,
// and uses no drop; the shake is over within half a second and leaves the cell in its place.
TEST_F(Feedback, ARefusedDropShakesTheTappedCellAndSoundsAtOnce) {
    struct Case {
        const char* what;
        int x;
    };
    // Row: a plant, ground, a stone, a crystal, rot.
    const Case cases[] = {{"a plant", 0}, {"the bare ground", 1}, {"a stone", 2}, {"a crystal", 3}};
    start({R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ S C N . . . N . . . N"]})"});
    gm->SetLevel(7, "7");
    frame();
    int refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(c.x, 0);
        EXPECT_EQ(played("DropRefusedClip"), ++refusals);
        EXPECT_NE(shakeOf(c.x, 0), 0.f);
        EXPECT_EQ(shakeOf(4, 0), 0.f) << "only the tapped cell moves";
        EXPECT_EQ(grid().BrushCount, 2);
        frames(30);
        EXPECT_EQ(shakeOf(c.x, 0), 0.f);
        EXPECT_EQ(shakes(), 0);
    }

    tap(4, 0);  // rot: the drop is taken, no refusal
    EXPECT_EQ(played("DropRefusedClip"), refusals);
    EXPECT_EQ(played("DropHealingClip"), 1);
    EXPECT_EQ(shakeOf(4, 0), 0.f);
    frame();
    ASSERT_TRUE(grid().board().healing(grid().blockAt(4, 0)->Cell));
    tap(4, 0);  // the healing cell
    EXPECT_EQ(played("DropRefusedClip"), ++refusals);
    EXPECT_NE(shakeOf(4, 0), 0.f);

    tap(8, 0);  // the last drop
    EXPECT_EQ(grid().BrushCount, 0);
    tap(12, 0);  // rot, but no drop left
    EXPECT_EQ(played("DropRefusedClip"), ++refusals);
}

TEST_F(Feedback, ARefusedDropShakesEvenWhileTheClockStandsStill) {
    start({R"({"number": 7, "world": "1", "brushCount": 1, "rows": ["G _ N"]})"});
    gm->SetLevel(7, "7");
    frame();
    hx::Time::setTimeScale(0.f);
    tap(0, 0);
    EXPECT_NE(shakeOf(0, 0), 0.f);
    frames(30);
    EXPECT_EQ(shakeOf(0, 0), 0.f);
    EXPECT_EQ(shakes(), 0);
}

TEST_F(Feedback, ARefusedCrystalShakesTheCellsUnderTheBrushAndKeepsTheCrystal) {
    start({R"({"number": 101, "world": "c1", "brushCount": 1, "crystalCount": 1,
               "rows": ["G _ _ _ _ _ _ N"]})"});
    gm->SetLevel(101, "101");
    frame();
    ASSERT_EQ(grid().DropState_, TileBlockManagerCls::DropState::DroppingCrystal);
    brush(1, 0);  // the brush's ring covers the plant, a wave's start
    EXPECT_EQ(played("DropRefusedClip"), 1);
    EXPECT_EQ(grid().CrystalCount, 1);
    for (int x : {0, 1, 2}) EXPECT_NE(shakeOf(x, 0), 0.f) << x;
    EXPECT_EQ(shakeOf(3, 0), 0.f);
    frames(30);
    EXPECT_EQ(shakes(), 0) << "the shake runs although the crystal phase stops the clock";

    brush(4, 0);
    EXPECT_EQ(grid().CrystalCount, 0);
    EXPECT_EQ(played("DropCrystalClip"), 1);
    EXPECT_EQ(played("DropRefusedClip"), 1);
}

// ---------------------------------------------------------------- sounds of the game's events

TEST_F(Feedback, APlantOverrunAHiddenBlockFoundAndAnAchievementEachSound) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "hiddenBlock": [4, 0],
               "rows": ["G N . . N . . . . . . . G"]})"});
    gm->SetLevel(5, "5");
    frame();
    EXPECT_EQ(played("PlantDeathClip"), 0);
    frames(120);  // the rot beside the first plant takes it
    ASSERT_NE(grid().kindAt(0, 0), CellKind::GreenRot);
    EXPECT_EQ(played("PlantDeathClip"), 1);

    EXPECT_EQ(played("HiddenBlockFoundClip"), 0);
    tap(4, 0);
    frames(2);
    EXPECT_EQ(played("HiddenBlockFoundClip"), 1);
    while (gm->massageWindowShowing()) back();  // the first hidden block's messages

    EXPECT_EQ(played("AchievementClip"), 0);
    gm->Won(1, 2);
    frame();
    EXPECT_EQ(played("AchievementClip"), 1) << "the first win completes an achievement";
}

// The menu: windows first, then "Press Back again to quit", and a second press within two seconds quits.
TEST(MenuBack, ClosesTheWindowsThenQuitsOnlyOnASecondPressWithinTwoSeconds) {
    test::TempFolder dir{"hexheal-menu-back"};
    {
        hx::Engine engine;
        hx::setPersistentDataPath(dir.str());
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
}

}  // namespace
}  // namespace hexheal
