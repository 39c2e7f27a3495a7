// The main scene built whole, as the game and the headless runner build it: previews and their pool, the
// win flow and its window, the message window, hints, in-puzzle sound, the music restore and camera fitting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_select_screen.h"
#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/rate.h"
#include "gameplay/audio_manager.h"
#include "gameplay/camera_fitting.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/massage.h"
#include "gameplay/won.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/time.h"
#include "progression/global_manager.h"
#include "progression/level_save_info.h"
#include "progression/save_load.h"
#include "simulation/game_clock.h"
#include "simulation/pool.h"
#include "simulation/preview_birth.h"
#include "simulation/preview_birth_for_waves.h"
#include "simulation/preview_death.h"
#include "simulation/tile_block_manager.h"
#include "tests/support/puzzle_scene_options.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

// Sixty frames make one second of game time while the time scale is 1, so the frame counts in the
// tests below read as seconds: frames(24) is 0.4 s and frames(120) is 2 s. While a window holds
// the time scale at 0, frames still run but game time does not move.
constexpr double kDt = 1.0 / 60.0;

// Fixture for tests that drive the whole scene through its GameManagerCls. SetUp makes a temporary
// data folder, then the test calls start() with its puzzles, which builds the scene and runs one
// frame. After that a test changes state by calling gm, writing to the board or pushing input, and
// checks the result in memory, in the recorded sounds or in the save files under dir.
class MainSceneTest : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last and outlives scene and the other members.
    hx::Engine engine;
    std::optional<MainScene> scene;
    // Set by start() and null before it. It points at an object of the built scene, so it is not
    // for the test to delete.
    GameManagerCls* gm = nullptr;
    std::filesystem::path dir;

    void SetUp() override {
        data.emplace("hexheal-main");
        dir = data->path();
    }
    // The order matters: the scene's objects go while the data folder is still there, and the
    // folder ends after them.
    void TearDown() override {
        engine.destroyAllObjects(false);
        data.reset();
    }
    // Held in an optional so that SetUp can make the folder and TearDown can end it at a chosen
    // moment, instead of leaving that to the order of member destruction.
    std::optional<hexheal::test::TempDataFolder> data;

    // Takes the puzzles as JSON texts. In a row, x counts the tokens from 0: "N _ G" has a rot at
    // (0, 0), a free block at (1, 0) and a plant at (2, 0). One frame has already run when it
    // returns, so tests start from a scene that is up and on level select.
    void start(std::vector<std::string> puzzles) {
        MainSceneOptions o = test::puzzleSceneOptions(puzzles, 1.0);
        std::string error;
        scene = buildMainScene(o, &error);
        ASSERT_TRUE(scene) << error;
        gm = scene->gameManager;
        frame();
    }
    void frame() { engine.frame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Steps through the queue until the window is gone, and does nothing when no message is open.
    // No frame runs in here, so game time stays where it was.
    void closeMessages() {
        while (gm->massageWindowShowing()) scene->massageWindow->NextOrCloseMassage();
    }
    // Needs a puzzle in play: currentLevel() is null on level select, so call gm->SetLevel first.
    // The other grid helpers go through this one and share the condition.
    TileBlockManagerCls& grid() { return *gm->currentLevel()->BlockManager; }
    TileBlockCls& block(int x, int y) { return *grid().blockAt(x, y); }
    const std::string& kindOf(int x, int y) { return grid().cellAt(x, y)->Name; }
    // Reads what the block is about to become, which the board keeps apart from its present kind.
    // kindOf gives the present kind, so a claimed block can still be empty there while this one
    // already says "NormalRot".
    const std::string& pendingOf(int x, int y) { return grid().record(grid().board().pending(block(x, y).Cell))->Name; }
    // The cast is unchecked. It holds as long as the engine under test runs on the recording
    // backend, which keeps the sounds as a list of events instead of playing them.
    const std::vector<hx::RecordingAudioBackend::Event>& sounds() {
        return static_cast<hx::RecordingAudioBackend&>(engine.audio()).events();
    }
    // Counts over the whole recorded list, so the number includes what was played earlier in the
    // same test, not just since the last step.
    int played(const std::string& clip) {
        int n = 0;
        for (const auto& e : sounds()) n += e.clip == clip;
        return n;
    }
    // Returns null if the clip has not been played. The pointer leads into the backend's own
    // vector, and a further sound may move its elements, so read the event before running more
    // frames.
    const hx::RecordingAudioBackend::Event* lastPlay(const std::string& clip) {
        const hx::RecordingAudioBackend::Event* found = nullptr;
        for (const auto& e : sounds())
            if (e.clip == clip) found = &e;
        return found;
    }
    // The live record in memory. Tests that care about what was saved load the file from dir
    // instead.
    AchievmentSaveCls& global() { return *GlobalManager::Instance()->AchievmentsSave; }
};

// ---------------------------------------------------------------- previews and their pool

TEST_F(MainSceneTest, ThePoolHoldsFiveHundredOfEachAndGetsThemBackFromADeletedPuzzle) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["G _ _ _ _ N"]})"});
    PoolCls& pool = *gm->Pool;
    // The template's object name is the key under which the pool keeps its copies, for Pop, Push
    // and the count alike.
    const std::string birth = gm->PreviewBirthTemplate.name(), death = gm->PreviewDeathTemplate.name();
    EXPECT_EQ(pool.ObjectPoolCount(birth), 500);
    EXPECT_EQ(pool.ObjectPoolCount(death), 500);
    gm->SetLevel(5, "5");
    frames(3);
    EXPECT_LT(pool.ObjectPoolCount(birth), 500);  // the rot's claims show growth previews
    // No frame runs between leaving the puzzle and the counts below, so the previews still in use
    // must go back to the pool within this call and not at their next step.
    gm->ToMenu();
    EXPECT_EQ(pool.ObjectPoolCount(birth), 500);
    EXPECT_EQ(pool.ObjectPoolCount(death), 500);
    // An unknown key is answered with null and a count of 0.
    EXPECT_EQ(pool.Pop("no such template"), nullptr);
    EXPECT_EQ(pool.ObjectPoolCount("no such template"), 0);
}

TEST_F(MainSceneTest, PooledPreviewsAreMadeWhenFirstAskedForAndComeInTheOrderTheyWereNamed) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["G _ _ _ _ N"]})"});
    PoolCls& pool = *gm->Pool;
    const std::string birth = gm->PreviewBirthTemplate.name();
    frame();
    // The count already says 500 while hardly any child objects exist: it tells how many copies
    // may still be taken, not how many have been made.
    EXPECT_LT(pool.gameObject().childCount(), 10u) << "nothing is made before a puzzle asks for it";
    // Two copies taken out, one put back: the next one is a fresh copy, the one put back comes after all
    // 500 first copies.
    PreviewAbs* a = pool.Pop(birth);
    PreviewAbs* b = pool.Pop(birth);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_NE(a->gameObject().name(), b->gameObject().name()) << "every copy has its own name";
    EXPECT_EQ(a->gameObject().name().rfind(birth, 0), 0u) << a->gameObject().name();
    EXPECT_EQ(pool.ObjectPoolCount(birth), 498);
    // Two out and one back gives 499, of which 498 have not been handed out yet. The returned copy
    // queues behind those.
    pool.Push(birth, *a);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(pool.ObjectPoolCount(birth), 499);
    std::vector<PreviewAbs*> taken;
    // Takes exactly the 498 first copies, which leaves the returned one as the last in the pool.
    // The next Pop must give that one and the Pop after it null.
    for (int i = 0; i < 498; ++i) taken.push_back(pool.Pop(birth));
    EXPECT_EQ(std::count(taken.begin(), taken.end(), a), 0) << "the first copies come before one put back";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), nullptr), 0);
    EXPECT_EQ(pool.Pop(birth), a);
    EXPECT_EQ(pool.Pop(birth), nullptr) << "500 copies, no more";
    // Puts back all that was taken: 498 from the list and the two from the start make 500 again.
    for (PreviewAbs* p : taken) pool.Push(birth, *p);
    pool.Push(birth, *a);
    pool.Push(birth, *b);
    EXPECT_EQ(pool.ObjectPoolCount(birth), 500);
}

TEST_F(MainSceneTest, AClaimGrowsAPreviewFromAQuarterOfTheWayTowardTheClaimer) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["N _ G"]})"});
    gm->SetLevel(5, "5");
    frame();  // the rot arrives and claims its neighbour for 0.8 s from now
    TileBlockCls& b = block(1, 0);
    ASSERT_EQ(pendingOf(1, 0), "NormalRot");
    PreviewAbs* p = b.PreviewBirth.get();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->LifeTime, 0.8f);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, 0.2f);
    // P is the claimed block and Q the rot that claims it. The columns are one unit apart and the
    // rot stands to the left, so the preview starts 0.25 left of the block's centre, then moves
    // right onto it.
    const hx::Vec3 P = b.WorldPosition, Q = block(0, 0).WorldPosition;
    EXPECT_NEAR(p->transform().position().x, P.x + (Q.x - P.x) / 4.f, 1e-5);
    EXPECT_NEAR(p->transform().position().y, P.y + (Q.y - P.y) / 4.f, 1e-5);
    // It grows to the template's size and slides onto the block over its life.
    frames(24);
    // 24 frames are 0.4 s, half of the 0.8 s life. A straight climb from 0.2 to 1 stands at 0.6 by
    // then, which is the bound used here.
    EXPECT_GT(p->transform().localScale().x, 0.6f);
    EXPECT_GT(p->transform().position().x, P.x + (Q.x - P.x) / 4.f);
    // The block changed over after 0.8 s; the preview ends after its own life and goes back to the pool.
    frames(30);
    // 24 and 30 frames together are 0.9 s, just past the 0.8 s that both the claim and the preview
    // last.
    EXPECT_EQ(kindOf(1, 0), "NormalRot");
    EXPECT_FALSE(p->gameObject().activeSelf());
    // The pool takes a returned copy under its own object, so it does not hang on the block or the
    // puzzle any more.
    EXPECT_EQ(p->gameObject().parent(), &gm->Pool->gameObject());
}

TEST_F(MainSceneTest, ALaterClaimOfAnotherKindReplacesTheGrowthPreview) {
    // The wave entry is x, y and seconds: the fast rot at (2, 0) arrives after 0.3 s. Its claim
    // takes 0.45 s and would end at about 0.75 s, ahead of the normal rot's claim on the same
    // block, which ends at 0.8 s.
    start({R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["N _ F"], "waves": [[2, 0, 0.3]]})"});
    gm->SetLevel(5, "5");
    frame();
    PreviewAbs* first = block(1, 0).PreviewBirth.get();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->CellToBe->Name, "NormalRot");
    while (kindOf(2, 0) != "FastRot") frame();
    frame();  // the claimed block's next step sees the new pending kind
    PreviewAbs* second = block(1, 0).PreviewBirth.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->CellToBe->Name, "FastRot");
    EXPECT_NEAR(second->LifeTime, 0.45f - kDt, 1e-5);  // made one step after the claim, whose block comes later
    EXPECT_TRUE(first->PreMatureDeath);
    frame();
    EXPECT_FALSE(first->gameObject().activeSelf());  // back in the pool at its next step
}

TEST_F(MainSceneTest, AHealingCellThatDiesLeavesAShrinkingDeathPreview) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["G _ S"]})"});
    gm->SetLevel(5, "5");
    frame();
    TileBlockCls& b = block(1, 0);
    // Puts the healing cell straight onto the board with the present game time, so the test needs
    // no tap and no travelling drop. The frame after it lets the grid take the arrival in.
    grid().arrive(1, 0, CellKind::AntiNormalRot, hx::Time::time());
    frame();
    ASSERT_EQ(kindOf(1, 0), "AntiNormalRot");
    PreviewAbs* p = nullptr;
    // Looks for at most 30 frames, half a second. If no preview turns up, the assertion below
    // fails instead of the test running on without end.
    for (int i = 0; i < 30 && !p; ++i) {
        frame();
        p = b.PreviewDeath.get();
    }
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->LifeTime, 0.27f);
    EXPECT_FLOAT_EQ(p->transform().localScale().x, 1.f);
    EXPECT_FLOAT_EQ(p->scaleDif.x, 0.8f);  // it ends at a fifth of its size
    float last = 1.f;
    while (p->gameObject().activeSelf()) {
        // Read before the frame runs, so after the loop it holds the size of the last frame in
        // which the preview was still active. A life of 0.27 s is about 16 frames and the size
        // falls by 0.8 over it, some 0.05 a frame. The last size seen is therefore a little above
        // 0.2, well inside the bounds below.
        last = p->transform().localScale().x;
        frame();
    }
    EXPECT_LT(last, 0.35f);
    EXPECT_GE(last, 0.2f);
}

TEST(WavePreview, CountsDownInWholeSeconds) {
    // Seconds left and the text expected for them.
    struct Case {
        float left;
        const char* text;
    };
    // The text is the nearest whole number, with halves going to the even one: 2.5 gives "2" but
    // 3.5 gives "4". Near the end the label goes blank, which happens somewhere between 0.25
    // (still "0") and 0.2, and it stays blank for a time already past.
    for (const Case& c :
         {Case{3.6f, "4"}, Case{0.2f, ""}, Case{0.25f, "0"}, Case{2.5f, "2"}, Case{3.5f, "4"}, Case{-1.f, ""}})
        EXPECT_EQ(PreviewBirthForWavesCls::countdownText(c.left), c.text) << c.left;
}

TEST_F(MainSceneTest, AWaveStillToComeShowsAPreviewWithItsCountdown) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["G _ _ N"], "waves": [[3, 0, 3.6]]})"});
    gm->SetLevel(5, "5");
    // The wave comes at 3.6 s. Two frames take about 0.03 s off that, and the remaining 3.57 s
    // round to "4".
    frames(2);
    auto previews = gm->currentLevel()->gameObject().getComponentsInChildren<PreviewBirthForWavesCls>();
    ASSERT_EQ(previews.size(), 1u);
    ASSERT_NE(previews[0]->TimerText, nullptr);
    EXPECT_EQ(previews[0]->TimerText->text, "4");
    // Four seconds are more than the 3.6 s of the wave, so the rot has arrived and its preview is
    // gone.
    frames(60 * 4);
    EXPECT_TRUE(gm->currentLevel()->gameObject().getComponentsInChildren<PreviewBirthForWavesCls>().empty());
    EXPECT_EQ(kindOf(3, 0), "NormalRot");
}

// ---------------------------------------------------------------- win flow

const char* kThreePlants = R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ G _ G"]})";
// Puzzle 8 shares world 1 with puzzle 7, so winning 7 opens it. The one below has the next number
// after that but belongs to world 2. None of them holds a rot, and the tests call Won themselves
// instead of waiting for the puzzle to finish.
const char* kNext = R"({"number": 8, "world": "1", "brushCount": 2, "rows": ["G _ G _ G"]})";
const char* kOtherWorld = R"({"number": 9, "world": "2", "brushCount": 2, "rows": ["G _ G _ G"]})";

TEST_F(MainSceneTest, AWinKeepsTheBestRatingAndIsWrittenToBothFiles) {
    start({kThreePlants, kNext});
    gm->SetLevel(7, "7");
    frame();
    // Written to the board by hand, as if this play had cleaned 40 blocks. Won adds the number to
    // the total over all winning games.
    grid().board().cleaned = 40;
    // Two of three plants were kept. No drop was used, so the record's drops left equal the
    // puzzle's brushCount of 2.
    gm->Won(2, 3);
    auto record = gm->GetLeveLSaveInfo(7);
    EXPECT_EQ(record->GreenCount, 2);
    EXPECT_EQ(record->MostDropsRemainingWhenWinning, 2);
    const auto firstDate = record->LastWinDate.raw();
    // A default DateTime is what a record without a win holds, so a different value shows that the
    // date was set.
    EXPECT_NE(firstDate, DateTime{}.raw());
    EXPECT_EQ(global().CleanedBlocksCountInwinningGames, 40);
    EXPECT_TRUE(gm->GetLeveLSaveInfo(8)->IsEnable);
    EXPECT_EQ(gm->NewlyEnabledLevelNumber, 8);
    EXPECT_FALSE(gm->InLevelButtonsShown);

    gm->ResetButton();
    frame();
    // Fewer drops left than the 2 on record. Together with the lower rating passed to Won below,
    // this second win is worse in both values, and neither may overwrite the better one.
    gm->AntiBacteriaRemaining.text = "1";
    gm->Won(1, 3);
    EXPECT_EQ(record->GreenCount, 2);                     // the best rating stays
    EXPECT_EQ(record->MostDropsRemainingWhenWinning, 2);  // and the most drops left
    EXPECT_GE(record->LastWinDate.raw(), firstDate);

    // Both files hold the win.
    auto levels = loadLevelSavesFile(dir.string() + "/OruLevelsInfoSave173.dat");
    // Without this flag the rating check inside the loop would pass silently if the file had no
    // record for puzzle 7.
    bool seen = false;
    for (const auto& r : levels)
        if (r && r->LevelNumber == 7) {
            seen = true;
            EXPECT_EQ(r->GreenCount, 2);
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(loadAchievmentsFile(dir.string() + "/OruAchievmentSave173.dat").CleanedBlocksCountInwinningGames,
              80);  // 40 from each win (the reset is a fresh copy, the count was set once)
}

TEST_F(MainSceneTest, TheLastPuzzleOfAWorldOpensNoOtherButSavesTheRecords) {
    start({kThreePlants, kOtherWorld});
    gm->SetLevel(7, "7");
    frame();
    // The file is removed first, so finding it again at the end proves that openNextLevel wrote it
    // even though no puzzle was opened.
    std::filesystem::remove(dir / "OruLevelsInfoSave173.dat");
    gm->openNextLevel();
    EXPECT_FALSE(gm->GetLeveLSaveInfo(9)->IsEnable);
    // -1 means that no puzzle is waiting to be celebrated on level select.
    EXPECT_EQ(gm->NewlyEnabledLevelNumber, -1);
    EXPECT_TRUE(std::filesystem::exists(dir / "OruLevelsInfoSave173.dat"));
}

TEST_F(MainSceneTest, TheWinWindowAppearsAtTheEndOfTheFrameAndLightsThePlantsInTurn) {
    start({kThreePlants});
    gm->SetLevel(7, "7");
    frame();
    WonCls& won = *scene->wonWindow;
    gm->Won(3, 3);
    EXPECT_FALSE(gm->winWindowShowing());  // until the end of the frame
    const auto* win = lastPlay("WinClip");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->params.delay, 0.0);
    frame();
    EXPECT_TRUE(gm->winWindowShowing());
    // An icon of the win window has alpha 0.3 while unlit and 1 once its step has come.
    EXPECT_EQ(won.Plant1->color.a, 0.3f);
    // A perfect first puzzle of the only world opens the next world: its message holds the timeline.
    ASSERT_TRUE(gm->massageWindowShowing());
    frames(120);
    EXPECT_EQ(won.Plant1->color.a, 0.3f);
    closeMessages();
    // No hidden block: the plant steps start 1 s earlier (0.5 s, 1 s, ...), the perfect icon at 3.6 s.
    frames(62);  // past 1.0 s
    EXPECT_EQ(won.Plant1->color.a, 1.f);
    EXPECT_EQ(won.Plant2->color.a, 0.3f);
    EXPECT_EQ(played("LeafExplosion1Clip"), 1);
    // With the 62 frames before, just over 4 s of the timeline have run, which is past the perfect
    // icon at 3.6 s.
    frames(60 * 3);
    EXPECT_EQ(won.Plant3->color.a, 1.f);
    EXPECT_EQ(won.Perfect->color.a, 1.f);
    EXPECT_EQ(played("PerfectExplosionClip"), 1);
    // This puzzle has no hidden block, so the icon's object is switched off altogether instead of
    // being shown unlit.
    EXPECT_FALSE(won.HiddenBlock->gameObject().activeSelf());
    // Play again: a fresh copy, the window goes.
    gm->ResetButton();
    EXPECT_FALSE(gm->winWindowShowing());
    EXPECT_TRUE(gm->InLevelButtonsShown);
}

TEST_F(MainSceneTest, AHiddenBlockFoundInThisPlayDelaysTheWholeTimelineByASecond) {
    start({R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ G _ G"], "hiddenBlock": [1, 0]})"});
    gm->SetLevel(7, "7");
    frame();
    // Set by hand in place of healing a rot over the block. Won reads it as a find made in this
    // play and stores it in the puzzle's record.
    grid().justFoundHiddenBlock = true;
    gm->Won(1, 3);
    WonCls& won = *scene->wonWindow;
    EXPECT_EQ(lastPlay("WinClip")->params.delay, 1.0);
    // Step 0 belongs to the hidden-block icon and step 1 to the first plant. The plant starts at
    // 1.5 s here, against 0.5 s when there is no new find to show.
    EXPECT_FLOAT_EQ(won.ev[1].StartTime, 1.5f);
    EXPECT_TRUE(gm->GetLeveLSaveInfo(7)->HiddenBlockFound);
    frame();
    closeMessages();  // the first-try achievement
    frames(61);       // 1 s: nothing yet but the hidden-block icon (step 0 at 0.5 s) with its burst
    EXPECT_EQ(won.HiddenBlock->color.a, 1.f);
    EXPECT_EQ(won.Plant1->color.a, 0.3f);
    frames(60);  // 2 s
    EXPECT_EQ(won.Plant1->color.a, 1.f);
    // The 24 is not counted from the loaded puzzles, of which there is just one here. The 1 is the
    // find saved by this win.
    EXPECT_EQ(gm->HiddenBlockText.text, "1/24");
}

TEST_F(MainSceneTest, AHiddenBlockFoundBeforeLightsAtOnceWithoutABurst) {
    start({R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ G _ G"], "hiddenBlock": [1, 0]})"});
    // Must be set before SetLevel and Won, so that the win meets a block that was already on
    // record and not a new find.
    gm->GetLeveLSaveInfo(7)->HiddenBlockFound = true;
    gm->SetLevel(7, "7");
    frame();
    gm->Won(3, 3);
    frame();
    frame();
    WonCls& won = *scene->wonWindow;
    EXPECT_EQ(won.HiddenBlock->color.a, 1.f);  // step 0 at -0.5 s
    // A start time of -0.5 s is already past when the timeline begins, so the step is done at
    // once. It is marked as happened without its burst sound.
    EXPECT_TRUE(won.ev[0].Happened);
    EXPECT_EQ(played("LeafExplosion3Clip"), 0);
    EXPECT_FLOAT_EQ(won.ev[1].StartTime, 0.5f);
}

TEST_F(MainSceneTest, ContinueWaitsForAnOpenMessage) {
    start({kThreePlants});
    gm->SetLevel(7, "7");
    frame();
    gm->Won(3, 3);
    frame();
    scene->massageWindow->ShowMassage({MassageInfo("", "World 2 opened", false)});
    // With a message open the call returns without leaving the puzzle, so the state stays Playing.
    // The same call goes through once the message is closed.
    gm->ToMenu();
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing);
    EXPECT_NE(gm->currentLevel(), nullptr);
    closeMessages();
    gm->ToMenu();
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
    EXPECT_EQ(gm->currentLevel(), nullptr);
    EXPECT_FALSE(gm->winWindowShowing());
}

TEST_F(MainSceneTest, TheWinWindowsButtonsTakeATapOnScreen) {
    start({kThreePlants});
    frame();
    // Both rounds win the same puzzle. The first round leaves a fresh copy in play and the second
    // starts from there, so SetLevel is also run over a puzzle that is still open.
    for (const char* name : {"PlayAgain", "Continue"}) {
        gm->SetLevel(7, "7");
        frame();
        gm->Won(2, 3);
        frame();
        closeMessages();
        frame();
        hx::GameObject* button = scene->wonWindow->gameObject().findChild(name);
        ASSERT_NE(button, nullptr);
        const hx::Vec3 at = button->transform().position();
        // Press and release at the same place within one frame count as a tap. Both are queued
        // here and handled by the frame that follows.
        engine.input().pushWorld(hx::PointerPhase::Down, at);
        engine.input().pushWorld(hx::PointerPhase::Up, at);
        frame();
        EXPECT_FALSE(gm->winWindowShowing()) << name;
        // Made a std::string because == on two plain character pointers would compare addresses,
        // not text.
        if (std::string(name) == "PlayAgain") {
            EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing);
            EXPECT_NE(gm->currentLevel(), nullptr);
        } else {
            EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
            EXPECT_EQ(gm->currentLevel(), nullptr);
        }
    }
}

// ---------------------------------------------------------------- advertising

// Puzzles that win by themselves (plants only): 5 and 6 count toward an interstitial every third
// opening, 20 every second one, 2 never. (7 would bring the rate window, 15 the story.)
TEST_F(MainSceneTest, AdvertisementsAreAskedForWhereThePlayerMovesOn) {
    auto plantsOnly = [](int n) {
        return R"({"number": )" + std::to_string(n) + R"(, "world": "1", "brushCount": 2, "rows": ["G _ G"]})";
    };
    start({plantsOnly(2), plantsOnly(5), plantsOnly(6), plantsOnly(20)});
    for (int n : {2, 5, 6, 20}) gm->GetLeveLSaveInfo(n)->IsEnable = true;
    // The records were changed behind the buttons' backs, so they have to be told to read them
    // again before they will open these puzzles.
    gm->LevelButtonManagerCurrent->UpdateLevelsInfo();
    frames(70);  // level buttons take taps after the first second
    using Call = hx::RecordingAds::Call;
    // The reference form of dynamic_cast throws if the engine carries some other ads object, so a
    // wrong setup ends the test here.
    auto& ads = dynamic_cast<hx::RecordingAds&>(engine.ads());
    EXPECT_TRUE(ads.calls.empty());

    auto tap = [&](hx::GameObject* target) {
        ASSERT_NE(target, nullptr);
        const hx::Vec3 at = target->transform().position();
        engine.input().pushWorld(hx::PointerPhase::Down, at);
        engine.input().pushWorld(hx::PointerPhase::Up, at);
        frame();
    };
    auto openLevel = [&](int n) {
        frames(10);  // a level button takes taps from 0.1 s after level select shows
        hx::GameObject* button = gm->levelButtonFor(n);
        ASSERT_NE(button, nullptr);
        button->getComponent<LevelButtonCls>()->OpenLevel();  // the button's own tap rules decide
        frame();
    };
    auto tapWinButton = [&](const char* name) { tap(scene->wonWindow->gameObject().findChild(name)); };
    // The puzzle has plants and no rot, so it wins if left to run. The wait is capped at 600
    // frames, or 10 s. Messages are closed afterwards because an open one would keep Continue from
    // working.
    auto playToTheWinWindow = [&] {
        for (int i = 0; i < 600 && !gm->winWindowShowing(); ++i) frame();
        ASSERT_TRUE(gm->winWindowShowing());
        closeMessages();
        frames(2);
    };

    openLevel(5);  // opening 1 of 3
    ASSERT_EQ(gm->CurrentActiveLevelNumber, 5);
    EXPECT_EQ(ads.calls, std::vector<Call>{Call::HideBanner});
    playToTheWinWindow();
    // The list is not cleared in between, so the first entry is still the opening's and the second
    // comes from the win window.
    EXPECT_EQ(ads.calls, (std::vector<Call>{Call::HideBanner, Call::ShowBanner}));
    EXPECT_TRUE(ads.bannerShown);
    tapWinButton("Continue");  // back to level select
    EXPECT_FALSE(ads.bannerShown);

    openLevel(6);  // opening 2 of 3
    playToTheWinWindow();
    ads.calls.clear();
    tapWinButton("PlayAgain");  // the restart hides it twice: the new start and the button itself
    EXPECT_EQ(ads.calls, (std::vector<Call>{Call::HideBanner, Call::HideBanner}));
    gm->ToMenu();

    ads.calls.clear();
    // The openings counted so far are 5, 6 and now 5 again. The restart through PlayAgain is not
    // one of them; had it counted, the third would already have been reached there.
    openLevel(5);  // opening 3 of 3: the interstitial comes before the puzzle starts
    EXPECT_EQ(ads.calls, (std::vector<Call>{Call::ShowInterstitial, Call::HideBanner}));
    gm->ToMenu();

    // 5 and 6 bring the count to 2 of 3; 20 wants one every second opening, so the count is already
    // past its end: it shows now and starts over, instead of never matching again.
    ads.calls.clear();
    for (int n : {5, 6, 20}) {
        openLevel(n);
        ASSERT_EQ(gm->CurrentActiveLevelNumber, n);
        gm->ToMenu();
    }
    // Over these three openings the interstitial may come once. Under a plain equality test the
    // count of 3 would have passed the 2 that puzzle 20 asks for.
    const auto interstitials = std::count(ads.calls.begin(), ads.calls.end(), Call::ShowInterstitial);
    EXPECT_EQ(interstitials, 1);
    // The last three calls are the interstitial, the banner hidden as 20 starts, and the banner
    // hidden again by ToMenu. The third from the end is therefore the interstitial.
    EXPECT_EQ(ads.calls[ads.calls.size() - 3], Call::ShowInterstitial);  // before the start of 20
    EXPECT_EQ(gm->InterstitialAdPacing().InterstitialAd_LevelOpenedCounter, 0);

    // Puzzle 2 neither shows the banner nor counts toward an interstitial.
    ads.calls.clear();
    for (int i = 0; i < 3; ++i) {
        openLevel(2);
        playToTheWinWindow();
        tapWinButton("Continue");
    }
    // Three rounds with two calls each: the banner is hidden when the puzzle opens and again on
    // the way back to level select.
    EXPECT_EQ(ads.calls, std::vector<Call>(6, Call::HideBanner));

    // A record with advertisements switched off asks for nothing.
    global().ShowAds = false;
    ads.calls.clear();
    openLevel(5);
    playToTheWinWindow();
    tapWinButton("Continue");
    EXPECT_TRUE(ads.calls.empty());
}

// ---------------------------------------------------------------- message window

TEST_F(MainSceneTest, MessagesQueueBehindTheOpenOneAndTheButtonShowsNextThenClose) {
    start({kThreePlants});
    MassageCls& w = *scene->massageWindow;
    w.ShowMassage({MassageInfo("pictures/AchievementAchievevedMassageSprite", "achievement", false)});
    EXPECT_EQ(w.Ok_NextImage, w.OkImage);
    // The open message keeps its text and picture. What changes is the button, which now offers
    // the next message instead of closing.
    w.ShowMassage({MassageInfo("pictures/World2Sprite", "world", false)});
    EXPECT_EQ(w.Ok_NextImage, w.NextImage);
    EXPECT_EQ(w.TextMassage.text, "achievement");
    w.NextOrCloseMassage();
    EXPECT_EQ(w.TextMassage.text, "world");
    EXPECT_EQ(w.MassageImage, "pictures/World2Sprite");
    EXPECT_EQ(w.Ok_NextImage, w.OkImage);
    EXPECT_EQ(played("MassageClip"), 1);  // one opening
    w.NextOrCloseMassage();
    EXPECT_FALSE(w.isOpen());
}

TEST_F(MainSceneTest, ClosingTheWindowPutsBackTheLoseSequencesDoubleSpeedAndTheWaveSounds) {
    start({kThreePlants});
    gm->SetLevel(7, "7");
    frame();
    // Sets the double speed directly, so the test needs no lost puzzle. Closing the window has to
    // return to 2 and not to the usual 1.
    GameClock::current().setLoseSpeed(true);
    scene->massageWindow->ShowMassage({MassageInfo("", "hello", true)});
    // The wave sounds are muted within the call itself, before another frame runs.
    EXPECT_EQ(scene->audio->WavesVolumeCoe, 0.f);
    frames(3);
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
    closeMessages();
    EXPECT_EQ(hx::Time::timeScale(), 2.f);
    EXPECT_EQ(scene->audio->WavesVolumeCoe, 1.f);
}

// The plant dies at once; well into the lose sequence's double speed a drop uncovers the hidden block.
// The window opens during the grid's step, for the first time in this run: it holds the clock from that
// frame on, so no frame of double speed passes behind it.
TEST_F(MainSceneTest, AWindowOpenedDuringTheLoseSequenceHoldsTheClockInTheFrameItOpens) {
    start({R"({"number": 5, "world": "1", "brushCount": 1, "hiddenBlock": [4, 0],
               "rows": ["G N _ _ _ _ _ _ _"]})"});
    gm->SetLevel(5, "5");
    LevelAbs& level = *gm->currentLevel();
    // Waits for both conditions together: the lose sequence has begun and the rot has spread from
    // column 1 to the hidden block's column 4. The cap of 600 frames turns a puzzle that does
    // neither into a failed assertion.
    for (int i = 0; i < 600 && !(level.watingForDelayedReset && kindOf(4, 0) == "NormalRot"); ++i) frame();
    ASSERT_TRUE(level.watingForDelayedReset) << "the lose sequence did not start";
    ASSERT_EQ(hx::Time::timeScale(), 2.f);
    const hx::Vec3 at = grid().TileMap_->getCellCenterWorld({4, 0, 0});
    engine.input().pushWorld(hx::PointerPhase::Down, at);
    engine.input().pushWorld(hx::PointerPhase::Up, at);
    // The drop needs some frames to take effect, at most 2 s here. The loop stops in the very
    // frame the window opens, which the time scale check below depends on.
    for (int i = 0; i < 120 && !gm->massageWindowShowing(); ++i) frame();
    ASSERT_TRUE(gm->massageWindowShowing()) << "the hidden block was not found";
    EXPECT_TRUE(grid().justFoundHiddenBlock);
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
    const float shownAt = hx::Time::time();
    frame();
    EXPECT_EQ(hx::Time::deltaTime(), 0.f);
    EXPECT_EQ(hx::Time::time(), shownAt);
}

// The first hidden block ever found is explained in three messages, read in order; later ones say nothing.
TEST_F(MainSceneTest, TheFirstHiddenBlockFoundIsExplainedOnce) {
    start({kThreePlants});
    gm->SetLevel(7, "7");
    frame();
    // Clears whatever the puzzle's start has opened, so that the first text read below belongs to
    // the hidden block.
    closeMessages();
    ASSERT_TRUE(global().VeryFirstTimeHiddenBlockFound);
    gm->hiddenBlockUncovered();
    MassageCls& w = *scene->massageWindow;
    std::vector<std::string> read;
    // Three messages are expected. The cap of 5 lets a window that does not close show up as a
    // wrong list instead of a test that hangs.
    for (int i = 0; i < 5 && w.isOpen(); ++i) {
        read.push_back(w.TextMassage.text);
        w.NextOrCloseMassage();
    }
    EXPECT_EQ(read, (std::vector<std::string>{
                        "This is a hidden block. It can be found in some puzzles when you heal a rot.",
                        "Once you have found one, you must also solve the puzzle for it to be saved.",
                        "This tiny icon shows if a puzzle contains a hidden block.",
                    }));
    EXPECT_FALSE(global().VeryFirstTimeHiddenBlockFound);
    gm->hiddenBlockUncovered();
    EXPECT_FALSE(w.isOpen());
}

TEST_F(MainSceneTest, ProgressionMessagesFindTheirPicturesByFieldName) {
    start({kThreePlants});
    // Progression code names the picture by its field alone. The game manager turns "World2Sprite"
    // into "pictures/World2Sprite" before it reaches the window.
    gm->ShowMassage({{"World2Sprite", "Second world opened", false}});
    EXPECT_EQ(scene->massageWindow->MassageImage, "pictures/World2Sprite");
    EXPECT_TRUE(gm->IsMassageWindowActive());
}

// ---------------------------------------------------------------- hints

TEST_F(MainSceneTest, SpendingHintsLeavesNoneAndTheUseButtonOff) {
    start({kThreePlants, kNext});
    HintManagerCls& h = *scene->hints;
    gm->SetLevel(7, "7");
    frame();
    // A fresh record starts with 2 hints, so the two puzzles below use up the lot.
    EXPECT_EQ(h.HintsRemaining.text, "Hints Remaining: 2");
    gm->HintButton_();
    EXPECT_TRUE(gm->hintWindowShowing());
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
    EXPECT_FALSE(gm->InLevelButtonsShown);
    h.Use1Hint();
    EXPECT_FALSE(gm->hintWindowShowing());
    EXPECT_TRUE(gm->currentLevel()->IsHintBeignShowen);  // a hint run started at once
    EXPECT_TRUE(gm->GetLeveLSaveInfo(7)->HintEnabled);
    gm->SetLevel(8, "8");
    frame();
    gm->HintButton_();
    h.Use1Hint();
    frame();
    EXPECT_EQ(global().RemainingHints, 0);
    EXPECT_EQ(h.HintsRemaining.text, "Hints Remaining: 0");
    EXPECT_EQ(h.UseHintButton, h.UseHintButtonOff);
    // A third press of use does nothing.
    gm->SetLevel(7, "");
    closeMessages();  // the fifth start in a row advises the hint
    // Puzzle 7 had its hint unlocked above. Clearing the flag makes it ask again, so the window
    // opens and the press of use meets an empty store: the window stays and the count does not
    // drop below 0.
    gm->GetLeveLSaveInfo(7)->HintEnabled = false;
    gm->HintButton_();
    h.Use1Hint();
    EXPECT_TRUE(gm->hintWindowShowing());
    EXPECT_EQ(global().RemainingHints, 0);
    EXPECT_EQ(loadAchievmentsFile(dir.string() + "/OruAchievmentSave173.dat").RemainingHints, 0);
}

TEST_F(MainSceneTest, HintsEnabledByDefaultStartAHintRunWithoutTheWindow) {
    start({R"({"number": 3, "world": "1", "brushCount": 1, "rows": ["G _ N"], "hintEnableByDefault": true})"});
    gm->SetLevel(3, "3");
    frame();
    gm->HintButton_();
    EXPECT_FALSE(gm->hintWindowShowing());
    EXPECT_TRUE(gm->currentLevel()->IsHintBeignShowen);
    // A puzzle with its hint enabled by default does not take one from the store.
    EXPECT_EQ(global().RemainingHints, 2);
}

TEST_F(MainSceneTest, ClosingTheHintWindowRestoresTheTimeScaleItFound) {
    start({R"({"number": 12, "world": "c1", "brushCount": 1, "crystalCount": 1, "rows": ["G _ N"]})"});
    gm->SetLevel(12, "12");
    frame();
    ASSERT_EQ(hx::Time::timeScale(), 0.f);  // placing crystals
    gm->HintButton_();
    scene->hints->CancelHintWindow();
    // Placing crystals already held the time at 0 when the window opened. Closing must give back
    // that 0, since a plain 1 would start the puzzle during placement.
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
    EXPECT_TRUE(gm->InLevelButtonsShown);
    EXPECT_EQ(played("ButtonClickClip"), 2);  // the hint button, and closing without a hint spent
}

TEST_F(MainSceneTest, TheHintButtonWaitsForTheMessageAndWinWindows) {
    start({kThreePlants});
    gm->SetLevel(7, "7");
    frame();
    scene->massageWindow->ShowMassage({MassageInfo("", "hello", true)});
    gm->HintButton_();
    EXPECT_FALSE(gm->hintWindowShowing());
    closeMessages();
    gm->Won(3, 3);
    frame();
    gm->HintButton_();
    EXPECT_FALSE(gm->hintWindowShowing());
}

// ---------------------------------------------------------------- sound

TEST(WaveVolume, FollowsTheBlockCount) {
    // A count of 0 is silent, and one at or below min, negative ones included, gives the faint
    // 0.01. Above that the volume is count / max, as in 35 / 70 = 0.5 and 150 / 300 = 0.5, and it
    // stops at 1 for counts past max.
    struct Case {
        int count, min, max;
        float volume;
    };
    for (const Case& c : {Case{-3, 1, 70, 0.01f}, Case{0, 1, 70, 0.f}, Case{1, 1, 70, 0.01f}, Case{35, 1, 70, 0.5f},
                          Case{70, 1, 70, 1.f}, Case{500, 1, 70, 1.f}, Case{150, 1, 300, 0.5f}})
        EXPECT_FLOAT_EQ(AudioManagerCls::setVolumeForRotWave(c.count, c.min, c.max), c.volume) << c.count;
}

TEST_F(MainSceneTest, WaveSoundsFollowThePuzzleAndAreSilentOnLevelSelectAndBehindMessages) {
    start({kThreePlants});
    AudioManagerCls& a = *scene->audio;
    ASSERT_EQ(a.RotWaves.size(), 4u);
    ASSERT_NE(a.BadRotAudioSource, nullptr);
    gm->SetLevel(7, "7");
    frame();
    // Writes the counts straight into the board, and the next frame's audio step picks them up. 35
    // healing blocks give 0.5 as in the volume test above.
    grid().board().counts[static_cast<int>(CellKind::AntiNormalRot)] = 35;
    grid().board().counts[static_cast<int>(CellKind::NormalRot)] = 1;
    frame();
    EXPECT_FLOAT_EQ(a.RotWaves["AntiNormalRot"]->volume(), 0.5f);
    EXPECT_FLOAT_EQ(a.RotWaves["AntiFastRot"]->volume(), 0.f);
    // Both expected values fit 0.15 plus half the wave volume: one rot gives 0.15 + 0.5 * 0.01 =
    // 0.155, and 150 of 300 give 0.15 + 0.5 * 0.5 = 0.4.
    EXPECT_NEAR(a.BadRotAudioSource->volume(), 0.155f, 1e-6);
    grid().board().counts[static_cast<int>(CellKind::NormalRot)] = 150;
    frame();
    EXPECT_NEAR(a.BadRotAudioSource->volume(), 0.4f, 1e-6);
    scene->massageWindow->ShowMassage({MassageInfo("", "hello", true)});
    frame();
    EXPECT_FLOAT_EQ(a.RotWaves["AntiNormalRot"]->volume(), 0.f);
    closeMessages();
    gm->ToMenu();
    frame();
    EXPECT_FLOAT_EQ(a.RotWaves["AntiNormalRot"]->volume(), 0.f);
    EXPECT_FLOAT_EQ(a.BadRotAudioSource->volume(), 0.f);
}

TEST_F(MainSceneTest, AMusicRestoreClimbsBackToTheSavedVolumeAndASecondRequestIsDropped) {
    start({kThreePlants});
    hx::AudioSource& music = *scene->audio->BackgroundMusic;
    global().MusicVolume = 0.8f;
    while (gm->increaseMusicVolumeToOriginalInProgress) frame();  // the one level select started
    // 0.24 is 0.3 of the saved 0.8, the level to which a loss lowers the music.
    music.setVolume(0.24f);
    gm->startMusicRestore(1.f);
    // It asks for no delay, so had it replaced the first request the volume would be climbing
    // already in the 0.5 s that follow.
    gm->startMusicRestore(0.f);  // dropped: a restore runs
    frames(30);
    EXPECT_FLOAT_EQ(music.volume(), 0.24f);  // still waiting for its 1 s
    // 2.5 s have now passed since the request: 1 s of waiting, and the rest is enough for the
    // climb to reach 0.8.
    frames(60 * 2);
    EXPECT_FLOAT_EQ(music.volume(), 0.8f);
    EXPECT_FALSE(gm->increaseMusicVolumeToOriginalInProgress);
}

TEST_F(MainSceneTest, ALossLowersTheMusicAndRestartsThePuzzle) {
    // The rot stands next to the single plant and there are no drops, so the puzzle is lost
    // without input.
    start({R"({"number": 5, "world": "1", "brushCount": 0, "rows": ["G N"]})"});
    hx::AudioSource& music = *scene->audio->BackgroundMusic;
    gm->SetLevel(5, "5");
    // Kept to tell when a new copy has taken its place. After the restart it is good for comparing
    // but not for reading.
    const LevelAbs* first = gm->currentLevel();
    const float before = music.volume();
    while (!gm->currentLevel()->watingForDelayedReset) frame();
    EXPECT_FLOAT_EQ(music.volume(), before * 0.3f);
    EXPECT_EQ(played("LoseClip"), 1);
    EXPECT_EQ(gm->GetLeveLSaveInfo(5)->LoseCount, 1);
    while (gm->currentLevel() == first) frame();
    // The lose sequence ran at double speed, and the fresh copy has to begin at normal speed.
    EXPECT_EQ(hx::Time::timeScale(), 1.f);
}

// ---------------------------------------------------------------- the log hook

TEST_F(MainSceneTest, AnErrorLoggedOnAWorkerThreadReachesTheHook) {
    start({kThreePlants});
    // Guards echoes, because a receiver can be called on the thread that logs while the test runs
    // on another.
    std::mutex m;
    std::vector<std::string> echoes;
    auto id = hx::Log::addReceiver([&](const hx::LogMessage& msg) {
        // The hook repeats an error as an ordinary log message that starts with "ERROR:".
        // Everything else, the original error included, is passed over.
        if (msg.type != hx::LogType::Log || msg.message.rfind("ERROR:", 0) != 0) return;
        std::lock_guard<std::mutex> lock(m);
        echoes.push_back(msg.message);
    });
    std::thread([] { hx::Log::error("worker broke"); }).join();
    hx::Log::warning("only a warning");
    // The worker has ended by now. These frames give the main thread time for work that the hook
    // leaves to it.
    frames(2);
    // Must come before the end of the test body, since the receiver holds references to m and
    // echoes, which are locals.
    hx::Log::removeReceiver(id);
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(echoes.size(), 1u);
    // Compares the beginning alone, as the stack trace behind it differs from run to run. One echo
    // in total also shows that the warning was not repeated.
    EXPECT_EQ(echoes[0].rfind("ERROR:worker broke \r\n---------\r\n  StackTrace:", 0), 0u);
}

// ---------------------------------------------------------------- level select

TEST_F(MainSceneTest, TheFirstFrameShowsLevelSelectAndAButtonStartsItsPuzzle) {
    start({kThreePlants, kNext, kOtherWorld});
    frame();
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
    ASSERT_NE(gm->LevelButtonManagerCurrent, nullptr);
    hx::GameObject* button = gm->levelButtonFor(7);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeInHierarchy());
    ASSERT_TRUE(gm->LevelSelect);
    ASSERT_NE(gm->LevelSelect->LevelSelectBackground, nullptr);
    EXPECT_TRUE(gm->LevelSelect->LevelSelectBackground->activeSelf());
    // A known puzzle without a hidden block answers (0, 0), while a number that no puzzle has
    // gives an empty result. A position of (0, 0) is therefore no proof that the puzzle hides a
    // block.
    EXPECT_EQ(gm->HiddenBlockPos(7), hx::Vec2i(0, 0));
    EXPECT_FALSE(gm->HiddenBlockPos(70));
    gm->SetLevel(7, "7");
    // Checked without a frame in between: level select is put away inside SetLevel itself, and
    // brought back inside ToMenu.
    EXPECT_FALSE(gm->LevelSelect->LevelSelectBackground->activeSelf());
    EXPECT_FALSE(button->activeInHierarchy());
    EXPECT_FALSE(gm->IsInLevelSelect());
    gm->ToMenu();
    EXPECT_TRUE(button->activeInHierarchy());
    EXPECT_TRUE(gm->IsInLevelSelect());
}

TEST_F(MainSceneTest, ANewlyOpenedPuzzleIsCelebratedOnLevelSelect) {
    start({kThreePlants, kNext});
    frame();
    gm->SetLevel(7, "7");
    frame();
    gm->Won(2, 3);
    EXPECT_EQ(gm->NewlyEnabledLevelNumber, 8);
    closeMessages();
    gm->ToMenu();
    // Showing the celebration uses the number up, so the next visit to level select does not
    // repeat it. Its particles stay until a puzzle is started.
    EXPECT_EQ(gm->NewlyEnabledLevelNumber, -1);
    ASSERT_EQ(gm->LevelSelectParticleHolder.size(), 1u);
    EXPECT_EQ(played("NewLevelOpenedClip"), 1);
    gm->SetLevel(8, "8");
    EXPECT_TRUE(gm->LevelSelectParticleHolder.empty());
}

TEST_F(MainSceneTest, TheAchievementPanelTakesThePlaceOfLevelSelect) {
    start({kThreePlants, kNext});
    frame();
    hx::GameObject* button = gm->levelButtonFor(7);
    ASSERT_NE(button, nullptr);
    scene->massageWindow->ShowMassage({MassageInfo("", "hello", true)});
    // With a message open the request is dropped, not kept for later, which is why it is made
    // again after closing the message.
    gm->ShowAchievments();
    EXPECT_TRUE(button->activeInHierarchy());  // waits for the message
    closeMessages();
    gm->ShowAchievments();
    frame();
    EXPECT_FALSE(button->activeInHierarchy());
    closeMessages();  // the panel explains itself the first time
    gm->CloseAchievments();
    frame();
    EXPECT_TRUE(button->activeInHierarchy());
    EXPECT_EQ(gm->HiddenBlockText.text, "0/24");
}

TEST_F(MainSceneTest, ComingBackFromAPerfectSeventhPuzzleOffersTheRateWindowOnce) {
    start({R"({"number": 7, "world": "1", "brushCount": 2, "rows": ["G _ G _ G"]})"});
    frame();
    ASSERT_NE(gm->RateWindow, nullptr);
    EXPECT_FALSE(gm->IsRateWindowActive());
    gm->SetLevel(7, "7");
    frame();
    // Full marks for the three plants, set on the record in place of a played win.
    gm->GetLeveLSaveInfo(7)->GreenCount = 3;
    gm->ToMenu();
    EXPECT_TRUE(gm->IsRateWindowActive());
    EXPECT_TRUE(global().ShowenRateWindow1);
    gm->RateWindow->BackButton();
    EXPECT_FALSE(gm->IsRateWindowActive());
    // A second return with the same perfect record. ShowenRateWindow1 was set by the first one and
    // keeps the window shut.
    gm->SetLevel(7, "7");
    gm->ToMenu();
    EXPECT_FALSE(gm->IsRateWindowActive());
}

// The story viewer opens on the page of each trigger even when an earlier trigger of the same run
// showed it with fewer pages unlocked.
TEST_F(MainSceneTest, TheStoryViewerOpensOnPageTenAfterFortyFourWhenItShowedPageEightBefore) {
    start({R"({"number": 15, "world": "2", "brushCount": 2, "rows": ["G _ G _ G"]})",
           R"({"number": 44, "world": "4", "brushCount": 2, "rows": ["G _ G _ G"]})"});
    frame();
    ASSERT_NE(gm->CanvasStoryViewCurrent, nullptr);
    PageSwiperCls* swiper = gm->CanvasStoryViewCurrent->getComponentInChildren<PageSwiperCls>(true);
    ASSERT_NE(swiper, nullptr);
    // Each pair is the puzzle just solved and the story page that the viewer must open on.
    const std::pair<int, int> visits[] = {{15, 8}, {44, 10}};
    for (auto [puzzle, page] : visits) {
        gm->SetLevel(puzzle, std::to_string(puzzle));
        frames(3);
        gm->GetLeveLSaveInfo(puzzle)->GreenCount = 1;
        gm->ToMenu();
        EXPECT_TRUE(gm->IsStoryViewActive()) << puzzle;
        EXPECT_EQ(swiper->currentPage, page) << puzzle;
        // Half a second more with the viewer open: the page must hold and not slide back to the
        // one shown on an earlier visit.
        frames(30);
        EXPECT_EQ(swiper->currentPage, page) << puzzle;
        gm->CanvasStoryViewCurrent->setActive(false);  // the player closes the viewer
        frames(2);
    }
}

// ---------------------------------------------------------------- reading the saves

// The first visit of level select is settled where the main scene reads the saves, before its first
// frame: a first start opens puzzle 1 and the bonus world's lowest-numbered puzzle (by number, whatever
// the order of the records) and writes both files; a returning player's files are not written; an older
// save whose bonus world is still shut gets that puzzle; a secret world already open gets its marker as
// the saves are read. A scene without level select (a headless run) keeps the records as read.
TEST(MainSceneReading, SettlesTheFirstVisitOfLevelSelectBeforeTheFirstFrame) {
    // Nothing leaves the folder without files. The other two write both files and differ in one
    // point: whether bonus puzzle 301 is already open.
    enum class Saved { Nothing, Returning, BonusStillShut };
    struct Case {
        const char* what;
        Saved saved;
        bool levelSelect;
        bool puzzle1, bonus301, bonus302;  // open in memory after the scene is built
        bool firstVisitAhead;              // VeryFirstTimeLevelSelect after the scene is built
        bool levelsWritten, achievementsWritten;
    };
    const Case cases[] = {
        {"a first start", Saved::Nothing, true, true, true, false, false, true, true},
        {"a returning player", Saved::Returning, true, true, true, false, false, false, false},
        {"an older save with the bonus world shut", Saved::BonusStillShut, true, true, true, false, false, true, true},
        {"a first start without level select", Saved::Nothing, false, false, false, false, true, false, false},
        {"an older save without level select", Saved::BonusStillShut, false, true, false, false, false, false, false},
    };
    const std::vector<std::string> puzzles = {
        R"({"number": 1, "world": "1", "brushCount": 1, "rows": ["G _ N"]})",
        R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["G _ N"]})",
        R"({"number": 301, "world": "b1", "brushCount": 1, "rows": ["G _ N"]})",
        R"({"number": 302, "world": "b1", "brushCount": 1, "rows": ["G _ N"]})",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hx::Engine caseEngine;
        test::TempDataFolder folder("hexheal-reading");
        const std::string levelsPath = folder.str() + "/OruLevelsInfoSave173.dat";
        const std::string achievementsPath = folder.str() + "/OruAchievmentSave173.dat";
        if (c.saved != Saved::Nothing) {
            // Records out of number order, as a save that grew over the game's versions has them.
            LevelSaveInfoList levels;
            for (auto [number, world, open] :
                 {std::tuple{1, "1", true}, std::tuple{2, "1", false}, std::tuple{302, "b1", false},
                  std::tuple{301, "b1", c.saved == Saved::Returning}}) {
                auto r = std::make_shared<LevelSaveInfoCls>(number, world);
                r->IsEnable = open;
                levels.Add(r);
            }
            levels[0]->GreenCount = 2;
            AchievmentSaveCls achievements;
            achievements.VeryFirstTimeLevelSelect = false;
            // The secret world s1 is listed as opened while its marker is false. Reading the saves
            // has to set the marker from this list.
            achievements.OpenedWorldsNames = "1|s1|";  // from before the achievement panel's markers
            achievements.SecretLevelSet1Opened = false;
            ASSERT_TRUE(saveSaveFiles(levelsPath, &levels, achievementsPath, &achievements));
        }
        // Contents before the scene is built. With no saves there is no file yet, so the first
        // write shows up as a difference as well.
        const auto levelsBefore = hx::readWholeFile(levelsPath);
        const auto achievementsBefore = hx::readWholeFile(achievementsPath);

        MainSceneOptions o = test::puzzleSceneOptions(puzzles, 1.0);
        o.levelSelect = c.levelSelect;
        std::string error;
        auto built = buildMainScene(o, &error);
        ASSERT_TRUE(built) << error;
        GameManagerCls& controller = *built->gameManager;

        // Settled before any frame of the scene has run.
        EXPECT_LT(caseEngine.frameCount(), 0) << "a frame has run";
        EXPECT_EQ(controller.GetLeveLSaveInfo(1)->IsEnable, c.puzzle1);
        EXPECT_FALSE(controller.GetLeveLSaveInfo(2)->IsEnable);
        EXPECT_EQ(controller.GetLeveLSaveInfo(301)->IsEnable, c.bonus301);
        EXPECT_EQ(controller.GetLeveLSaveInfo(302)->IsEnable, c.bonus302);
        const AchievmentSaveCls& global = *GlobalManager::Instance()->AchievmentsSave;
        EXPECT_EQ(global.VeryFirstTimeLevelSelect, c.firstVisitAhead);
        // Holds in every case that began with saves, even for the returning player, whose file is
        // not written. Setting the marker in memory is thus no reason for a write.
        EXPECT_EQ(global.SecretLevelSet1Opened, c.saved != Saved::Nothing);

        EXPECT_EQ(hx::readWholeFile(levelsPath) != levelsBefore, c.levelsWritten);
        EXPECT_EQ(hx::readWholeFile(achievementsPath) != achievementsBefore, c.achievementsWritten);
        if (c.levelsWritten) {
            // Reads the file back and compares it record by record with memory, so that a file
            // that changed but holds the wrong puzzles open does not pass.
            for (const auto& r : loadLevelSavesFile(levelsPath))
                EXPECT_EQ(r->IsEnable, controller.GetLeveLSaveInfo(r->LevelNumber)->IsEnable) << r->LevelNumber;
        }
        if (c.achievementsWritten) {
            const AchievmentSaveCls onDisk = loadAchievmentsFile(achievementsPath);
            EXPECT_FALSE(onDisk.VeryFirstTimeLevelSelect);
            EXPECT_EQ(onDisk.SecretLevelSet1Opened, c.saved != Saved::Nothing);
        }

        // The first frames show level select as it was read: nothing more opens and nothing is written.
        if (c.levelSelect) {
            const auto levelsRead = hx::readWholeFile(levelsPath);
            for (int i = 0; i < 5; ++i) caseEngine.frame(kDt);
            EXPECT_TRUE(hx::readWholeFile(levelsPath) == levelsRead) << "the levels file was written again";
            // 301 is open and 302 stays shut: the bonus world's gift is one puzzle, and later
            // frames do not add to it.
            EXPECT_FALSE(controller.GetLeveLSaveInfo(302)->IsEnable);
            ASSERT_NE(controller.levelButtonFor(1), nullptr);
        }
        // The engine and the folder belong to this one case, so the scene is taken down before
        // both end with the loop body.
        caseEngine.destroyAllObjects(false);
    }
}

// ---------------------------------------------------------------- camera fitting

class CameraFitting : public ::testing::Test {
protected:
    hx::Engine engine;
    hx::Camera* camera = nullptr;
    hx::HexTilemap* map = nullptr;
    // Builds the least that the fit needs: a camera, and a tilemap whose parent carries the hex
    // layout. The engine member exists before this runs, and the components belong to their game
    // objects.
    void SetUp() override {
        camera = &hx::GameObject::create("Main Camera").addComponent<hx::Camera>();
        auto& g = hx::GameObject::create("Grid");
        g.addComponent<hx::HexGridLayout>();
        map = &hx::GameObject::create("Tilemap", &g).addComponent<hx::HexTilemap>();
    }
};

TEST_F(CameraFitting, ATallScreenIsFittedByTheGridsWidth) {
    engine.setScreenSize({1080.f, 1920.f});
    // 5 x 4 cells: the last row is odd, so its centre already sits half a column right.
    const float W = 4.5f, H = 3.f * hx::HexGridLayout::kRowStep, cw = W / 5.f;
    const CameraFit fit = fitCameraToGrid(*camera, *map, 5, 4, 110.f, 70.f);
    const float aspect = 1080.f / 1920.f;
    // In numbers: W is 4.5 and a column cw is 0.9, so the width with three spare columns is 7.2.
    // The aspect is 0.5625, and 7.2 / 1.125 gives 6.4.
    EXPECT_NEAR(fit.orthographicSize, (W + 3.f * cw) / (2.f * aspect), 1e-4);  // 6.4
    EXPECT_NEAR(fit.orthographicSize, 6.4f, 1e-4);
    // The frame and the label are measured at the first fit's size (half height W / 2 / aspect = 4).
    const float worldPerPixel = 8.f / 1920.f;
    // The reserved frame and label, turned from pixels into world units with a factor of 1.35: 110
    // pixels become about 0.62 and 70 pixels about 0.39. The centre is then lowered by the one and
    // raised by the other.
    const float I = 1.35f * 110.f * worldPerPixel, Q = 1.35f * 70.f * worldPerPixel;
    EXPECT_NEAR(fit.x, W / 2.f, 1e-5);
    EXPECT_NEAR(fit.y, (H - 0.5f * cw - I + Q) / 2.f, 1e-4);
    EXPECT_NEAR(camera->transform().position().z, -10.f, 1e-6);
}

TEST_F(CameraFitting, AnOddRowCountIsMeasuredHalfAColumnWider) {
    engine.setScreenSize({1080.f, 1920.f});
    const CameraFit fit = fitCameraToGrid(*camera, *map, 5, 3, 110.f, 70.f);
    // The last row is not shifted here, so its centre lies at 4. Half a column is added, taken as
    // 4 / 5 / 2 = 0.4, which makes W 4.4 and not the 4.5 of a grid with an even row count.
    const float W = 4.f + 0.4f, cw = W / 5.f;
    EXPECT_NEAR(fit.x, W / 2.f, 1e-5);
    EXPECT_NEAR(fit.orthographicSize, (W + 3.f * cw) / (2.f * (1080.f / 1920.f)), 1e-4);
}

TEST_F(CameraFitting, AWideScreenIsFittedByTheHeightAndThePreviousCameraDoesNotMatter) {
    engine.setScreenSize({1920.f, 1080.f});
    // Odd values on purpose. The fit must not take its pixel size from the camera as it finds it.
    camera->orthographicSize = 42.f;
    camera->transform().setPosition({7.f, -3.f, -10.f});
    const CameraFit a = fitCameraToGrid(*camera, *map, 5, 4, 110.f, 70.f);
    const float H = 3.f * hx::HexGridLayout::kRowStep, cw = 0.9f;
    const float worldPerPixel = H / 1080.f;  // first fit: half height H / 2
    // A wide screen uses 2.4 as the factor for the frame and label where the tall one uses 1.35.
    const float I = 2.4f * 110.f * worldPerPixel, Q = 2.4f * 70.f * worldPerPixel;
    EXPECT_NEAR(a.orthographicSize, (H + 3.5f * cw + I + Q) / 2.f, 1e-4);
    // Runs again from the camera that the first fit left behind. Equal results show that fitting
    // twice does not drift.
    const CameraFit b = fitCameraToGrid(*camera, *map, 5, 4, 110.f, 70.f);
    EXPECT_FLOAT_EQ(a.orthographicSize, b.orthographicSize);
    EXPECT_FLOAT_EQ(a.y, b.y);
}

TEST_F(MainSceneTest, StartingAPuzzleFitsTheCameraToItsGrid) {
    start(
        {R"({"number": 5, "world": "1", "brushCount": 1, "rows": ["G _ _ _ N", "G _ _ _ N", "G _ _ _ N", "G _ _ _ N"]})"});
    // The camera is read straight after this call, so the fit has to be part of starting the
    // puzzle and not of a later frame.
    gm->SetLevel(5, "5");
    hx::Camera* cam = hx::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Four rows of five columns are 4.5 wide, as in the tall-screen test, and half of that is
    // 2.25. The size of 6.4 below comes from the same sum.
    EXPECT_NEAR(cam->transform().position().x, 2.25f, 1e-4);
    // The interface's own frame and label rectangles are what is reserved below and above the grid.
    const hx::Vec3 bottom = cam->screenToWorld({0.f, 0.f});
    EXPECT_LT(bottom.y, -1.f);
    EXPECT_NEAR(cam->orthographicSize, 6.4f, 0.05f);
}

}  // namespace
}  // namespace hexheal

namespace hexheal {
namespace {

// The scenes together: the menu's campaign button loads the main scene, which starts on level select of
// that campaign; its back button returns to the menu, and the music goes on across the loads.
TEST(Scenes, MenuToMainSceneAndBack) {
    const hexheal::test::TempFolder folder("hexheal-scenes");
    const auto& dir = folder.path();
    {
        // Lives in an inner block so that the engine is gone before the temporary folder is
        // removed.
        hx::Engine engine;
        hx::setPersistentDataPath(dir.string());
        registerMenuScene(engine);
        MainSceneOptions o;
        // Handed over as a function that yields the puzzles when called. It gives a single puzzle
        // of world c1, so level select has a button to show in the crystal campaign and nothing
        // from another one.
        o.levels = [] {
            auto p = parsePuzzleFile(R"({"number": 101, "world": "c1", "brushCount": 1, "rows": ["G _ N"]})", "t.json",
                                     nullptr);
            return std::vector<LevelTemplate>{makePuzzleTemplate(std::make_shared<const PuzzleFile>(*p))};
        };
        registerMainScene(engine, o);
        engine.scenes().loadScene("Menu");
        // A requested scene is loaded by the engine's frames, not inside loadScene, so some frames
        // must pass before its objects can be looked up.
        for (int i = 0; i < 3; ++i) engine.frame(kDt);
        auto* menu = hx::findObjectOfType<MenuSceneCls>();
        ASSERT_NE(menu, nullptr);
        menu->CrystalButton();
        for (int i = 0; i < 3; ++i) engine.frame(kDt);
        EXPECT_EQ(engine.scenes().activeSceneName(), "MainScene");
        auto* gm = hx::findObjectOfType<GameManagerCls>();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::LevelSelect);
        ASSERT_NE(gm->LevelButtonManagerCurrent, nullptr);
        hx::GameObject* button = gm->levelButtonFor(101);
        ASSERT_NE(button, nullptr);  // the crystal campaign's pages
        EXPECT_TRUE(button->activeInHierarchy());
        gm->BackToMenuScene();
        engine.frame(kDt);
        EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
        // The main scene's objects went with the load, so gm and button are not to be used from
        // here on.
        EXPECT_EQ(hx::findObjectOfType<GameManagerCls>(), nullptr);
        engine.destroyAllObjects(false);
    }
}

}  // namespace
}  // namespace hexheal
