// The scene controller around a puzzle: starting, restarting, labels, messages and the win rating.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/massage.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "progression/global_manager.h"
#include "progression/save_load.h"
#include "simulation/game_clock.h"
#include "simulation/tile_block_manager.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

// The rating depends on both counts, not on the number saved alone: one living plant rates 3 out
// of one, but 1 out of three or four. Three of four earns no more than two of four, so in this
// table a 3 appears just where no plant is lost.
TEST(WinRating, FromPlantsSaved) {
    struct Case {
        int alive, plants, rating;
    };
    const Case cases[] = {{3, 3, 3}, {2, 3, 2}, {1, 3, 1}, {4, 4, 3}, {2, 4, 2},
                          {3, 4, 2}, {1, 4, 1}, {1, 1, 3}, {0, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GameManagerCls::winRating(c.alive, c.plants), c.rating) << c.alive << "/" << c.plants;
}

// Builds a scene by hand and steps it frame by frame. The engine is a member, so it exists before
// SetUp and before any object is created; gm and window point at components on engine objects and
// stay null until a test calls start().
class Scene : public ::testing::Test {
protected:
    hx::Engine engine;
    GameManagerCls* gm = nullptr;
    MassageCls* window = nullptr;
    std::filesystem::path dir;

    // The data folder must be in place before start() adds SaveLoadCls, and TearDown removes it
    // while the engine member still exists.
    void SetUp() override {
        data.emplace("hexheal-rules");
        dir = data->path();
    }
    void TearDown() override { data.reset(); }
    std::optional<hexheal::test::TempDataFolder> data;

    void start(std::vector<std::string> puzzles) {
        auto& o = hx::GameObject::create("GameManager");
        o.addComponent<SaveLoadCls>();
        // The puzzle texts are captured by copy, so the callback still has them if the controller
        // calls it after start() has returned.
        gm = &o.addComponent<GameManagerCls>([puzzles] {
            std::vector<LevelTemplate> out;
            for (const auto& text : puzzles) {
                auto p = parsePuzzleFile(text, "t.json", nullptr);
                EXPECT_TRUE(p);
                out.push_back(makePuzzleTemplate(std::make_shared<const PuzzleFile>(*p)));
            }
            return out;
        });
        auto& w = hx::GameObject::create("MassageWindow");
        window = &w.addComponent<MassageCls>();
        window->GameManager = gm;
        // Switched off before the first frame, so the window begins closed; both directions of the
        // link between window and controller are set before that frame runs.
        w.setActive(false);
        gm->MassageWindow = window;
        frame();
    }
    void frame() { engine.frame(1.0 / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

const char* kTwoMessages = R"({"number": 4, "world": "1", "brushCount": 1, "rows": ["G S N"],
    "startMessages": [{"text": "always", "showAfterRestart": true}, {"text": "once", "showAfterRestart": false}]})";

TEST_F(Scene, StartMessagesOnceAndAlways) {
    start({kTwoMessages});
    gm->SetLevel(4, "4");
    frame();
    EXPECT_FALSE(window->isOpen());
    frame();  // the puzzle's second step
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->MassageInfos.size(), 2u);
    EXPECT_EQ(window->TextMassage.text, "always");
    // The button shows NextImage while another message waits and OkImage on the last one. The same
    // call moves on or closes, and closing brings the time scale back from 0 to 1.
    EXPECT_EQ(window->Ok_NextImage, window->NextImage);
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
    window->NextOrCloseMassage();
    EXPECT_EQ(window->TextMassage.text, "once");
    EXPECT_EQ(window->Ok_NextImage, window->OkImage);
    window->NextOrCloseMassage();
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(hx::Time::timeScale(), 1.f);

    gm->SetLevel(4, "");  // a restart
    frames(2);
    ASSERT_TRUE(window->isOpen());
    // Only the message with showAfterRestart true is queued again. As the last one it shows
    // OkImage at once, where the first start showed NextImage for it.
    ASSERT_EQ(window->MassageInfos.size(), 1u);
    EXPECT_EQ(window->TextMassage.text, "always");
    EXPECT_EQ(window->Ok_NextImage, window->OkImage);
}

TEST_F(Scene, TheOpenWindowHoldsTheClockWhateverElseSetsTheScale) {
    start({kTwoMessages});
    gm->SetLevel(4, "4");
    frames(2);
    ASSERT_TRUE(window->isOpen());
    GameClock::current().setLoseSpeed(true);  // as a lose sequence would, behind the window
    frame();
    EXPECT_EQ(hx::Time::timeScale(), 0.f);  // the open window's pause holds over it
    const float t = hx::Time::time();
    frames(3);
    EXPECT_EQ(hx::Time::time(), t);
}

// A hint run whose player has no drop left loses by drops; a hint that comes due during the lose sequence
// does not stop it (no drop could follow the hint), so the puzzle starts again after the sequence.
TEST_F(Scene, AHintDueDuringALossByDropsLetsTheLoseSequenceRunOn) {
    start({R"({"number": 4, "world": "1", "brushCount": 0, "rows": ["G S N"], "hints": [[2, 0, 4.5, 0]]})"});
    gm->SetLevel(4, "4");
    LevelAbs* lost = gm->currentLevel();
    ASSERT_NE(lost, nullptr);
    lost->IsHintBeignShowen = true;
    ASSERT_EQ(lost->HintInfos.size(), 1u);
    // This shared pointer keeps the hint alive after its puzzle is replaced, so IsShowen can be
    // read below the loop; from there on, lost is only compared as an address.
    const std::shared_ptr<HintInfoCls> hint = lost->HintInfos.front();
    // The wait gives up 4.4 s of game time from here, just short of the 4.5 in the hint, so the
    // loss has to come first.
    const float start = hx::Time::time();
    while (!lost->watingForDelayedReset && hx::Time::time() < start + 4.4f) frame();
    ASSERT_TRUE(lost->watingForDelayedReset) << "no loss by drops";
    EXPECT_EQ(hx::Time::timeScale(), 2.f);
    // 600 frames are 10 s of real time, or 20 s of game time at scale 2. The loop ends early once
    // another puzzle takes the lost one's place.
    for (int i = 0; i < 600 && gm->currentLevel() == lost; ++i) frame();
    EXPECT_TRUE(hint->IsShowen) << "the hint never came due";
    EXPECT_NE(gm->currentLevel(), lost) << "the lose sequence stopped at the hint";
}

TEST_F(Scene, LabelsOnStartAndRestart) {
    start({R"({"number": 1, "world": "1", "brushCount": 2, "crystalCount": 0, "rows": ["G S N"]})",
           R"({"number": 12, "world": "1", "brushCount": 3, "crystalCount": 2, "rows": ["G S N"]})"});
    // The labels are read with no frame in between, so SetLevel itself must fill them in.
    gm->SetLevel(1, "1");
    EXPECT_EQ(gm->LevelName.text, "Tutorial");
    EXPECT_EQ(gm->AntiBacteriaRemaining.text, "2");
    EXPECT_EQ(gm->GameState, GameManagerCls::GameStates::Playing);
    EXPECT_FALSE(gm->CrystalStuffInCanvasShown);
    gm->SetLevel(12, "12");
    EXPECT_EQ(gm->LevelName.text, "Puzzle 12");
    EXPECT_EQ(gm->AntiBacteriaRemaining.text, "3");
    EXPECT_EQ(gm->CrystalRemaining.text, "2");
    EXPECT_TRUE(gm->CrystalStuffInCanvasShown);
    EXPECT_EQ(hx::Time::timeScale(), 0.f);  // the crystal phase
    gm->SetLevel(12, "");
    EXPECT_EQ(gm->LevelName.text, "Puzzle 12");
    // Only one puzzle is live, always a fresh copy.
    int puzzles = 0;
    // No frame has run since the SetLevel calls, so replaced puzzles may still be among the roots;
    // those marked destroyed are left out of the count.
    for (auto& root : engine.roots())
        if (root->getComponent<LevelAbs>() && !root->destroyed()) ++puzzles;
    EXPECT_EQ(puzzles, 1);
    EXPECT_EQ(gm->currentLevel()->framecounter, 0);
}

TEST_F(Scene, TheFourthStartInARowAdvisesTheHint) {
    start({R"({"number": 2, "world": "1", "brushCount": 1, "rows": ["G S N"]})"});
    for (int i = 0; i < 3; ++i) {
        gm->SetLevel(2, "");
        EXPECT_FALSE(window->isOpen()) << i;
    }
    // The advice is open as soon as SetLevel returns, whereas a puzzle's own start messages wait
    // for its second step.
    gm->SetLevel(2, "");
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->TextMassage.text, "Press the hint button if you need a little help.");
    window->NextOrCloseMassage();
    gm->SetLevel(2, "");
    gm->SetLevel(2, "");
    EXPECT_FALSE(window->isOpen());  // at most once in 300 s of real time
}

TEST_F(Scene, HintsEnabledByDefaultMarkTheSaveRecord) {
    start({R"({"number": 3, "world": "1", "brushCount": 1, "rows": ["G S N"], "hintEnableByDefault": true})"});
    gm->SetLevel(3, "3");
    // The flag is read from the save record, not the puzzle: starting the puzzle is enough to set
    // it, with no win needed.
    auto record = gm->GetLeveLSaveInfo(3);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->HintEnabled);
}

}  // namespace
}  // namespace hexheal
