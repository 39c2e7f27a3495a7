// The puzzle component's own bookkeeping: which waves a frame releases and in what order, and the count of
// living plants the win and lose rules read.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/time.h"
#include "simulation/tile_block_manager.h"
#include "tests/support/temp_folder.h"

namespace hexheal {
namespace {

class PuzzleComponent : public ::testing::Test {
protected:
    hx::Engine engine;
    std::optional<test::TempDataFolder> data;
    GameManagerCls* gm = nullptr;
    LevelAbs* level = nullptr;

    void SetUp() override {
        hx::Log::setEchoEnabled(false);
        data.emplace("hexheal-level-abs");
    }
    void TearDown() override { data.reset(); }

    void start(const std::string& text) {
        auto p = parsePuzzleFile(text, "t.json", nullptr);
        ASSERT_TRUE(p);
        auto puzzle = std::make_shared<const PuzzleFile>(*p);
        auto& o = hx::GameObject::create("GameManager");
        gm = &o.addComponent<GameManagerCls>(
            [puzzle] { return std::vector<LevelTemplate>{makePuzzleTemplate(puzzle)}; });
        frame();
        gm->SetLevel(puzzle->number, std::to_string(puzzle->number));
        level = gm->currentLevel();
        ASSERT_NE(level, nullptr);
        level->defaultWinCondition = level->defaultLoseCondition = false;
        frame();
        ASSERT_TRUE(level->BlockManager && level->BlockManager->hasBlocks());
    }
    void frame() { engine.frame(1.0 / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Puzzle time now, the clock the waves' start times count in.
    float elapsed() const { return hx::Time::time() - level->levelStartTime; }
    TileBlockCls& at(int x, int y) const { return *level->BlockManager->blockAt(x, y); }

    // The living plants counted the plain way: every plant wave whose start block holds a plant, by name.
    int plantsByName() const {
        int n = 0;
        for (const BacteriaWaves& w : level->waves) {
            if (w.Cell->Name != "GreenRot") continue;
            const CellPtr& c = level->BlockManager->cellAt(w.StartBlockPositionX, w.StartBlockPositionY);
            if (c && c->Name == "GreenRot") ++n;
        }
        return n;
    }
};

// Waves that come due in the same frame act in the order of the wave list, whatever their start times: the
// last one written on a block is the one that takes it.
// A copy of a puzzle works for the controller that made it, from its first hook on: with two controllers
// in one engine (both on objects named "GameManager"), the later one's puzzle counts its drops on the later
// one's label and takes its cell kinds, and the earlier controller is not touched.
// A tile that names no kind and no portal (only a file changed in code can hold one) is reported once,
// when the template is made, and its cell plays as ground in every copy.
TEST(PuzzleCopy, ATileThatNamesNothingIsReportedOnceAndPlaysAsGround) {
    hx::Log::setEchoEnabled(false);
    hx::Engine engine;
    test::TempDataFolder data("hexheal-puzzle-bad-tile");
    auto p =
        parsePuzzleFile(R"({"number": 4, "world": "1", "brushCount": 3, "rows": ["G P1 N P1"]})", "t.json", nullptr);
    ASSERT_TRUE(p);
    p->tiles[1] = "Portal";  // a portal without its group's number
    auto puzzle = std::make_shared<const PuzzleFile>(*p);
    std::vector<std::string> errors;
    const auto id = hx::Log::addReceiver([&errors](const hx::LogMessage& m) {
        if (m.type == hx::LogType::Error) errors.push_back(m.message);
    });
    GameManagerCls& gm = hx::GameObject::create("GameManager").addComponent<GameManagerCls>([puzzle] {
        return std::vector<LevelTemplate>{makePuzzleTemplate(puzzle)};
    });
    engine.frame(1.0 / 60);
    for (int copy = 0; copy < 2; ++copy) {
        gm.SetLevel(4, "4");
        engine.frame(1.0 / 60);
        LevelAbs* level = gm.currentLevel();
        ASSERT_TRUE(level && level->BlockManager && level->BlockManager->hasBlocks());
        EXPECT_EQ(level->BlockManager->GetNotNullBlocksCount(), 4);
        EXPECT_EQ(level->BlockManager->kindAt(1, 0), CellKind::DefaultRot);
        EXPECT_TRUE(level->Portals.size() == 1u && level->Portals[0].BlockGridPositions.size() == 1u);
    }
    hx::Log::removeReceiver(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("puzzle 4: tile \"Portal\" at 1,0: malformed portal token"), std::string::npos)
        << errors[0];
}

TEST(PuzzleCopy, WorksForTheControllerThatMadeIt) {
    hx::Log::setEchoEnabled(false);
    hx::Engine engine;
    test::TempDataFolder data("hexheal-puzzle-copy");
    auto p = parsePuzzleFile(R"({"number": 4, "world": "1", "brushCount": 3, "rows": ["G _ N"]})", "t.json", nullptr);
    ASSERT_TRUE(p);
    auto puzzle = std::make_shared<const PuzzleFile>(*p);
    auto levels = [puzzle] { return std::vector<LevelTemplate>{makePuzzleTemplate(puzzle)}; };
    GameManagerCls& first = hx::GameObject::create("GameManager").addComponent<GameManagerCls>(levels);
    GameManagerCls& second = hx::GameObject::create("GameManager").addComponent<GameManagerCls>(levels);
    engine.frame(1.0 / 60);
    first.AntiBacteriaRemaining.text = "untouched";

    second.SetLevel(4, "4");
    LevelAbs* copy = second.currentLevel();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->BlockManager, nullptr);
    EXPECT_EQ(copy->GameManager, &second);
    EXPECT_EQ(copy->BlockManager->GameManager, &second);
    EXPECT_EQ(copy->BlockManager->CurrentLevel, copy);
    EXPECT_EQ(second.AntiBacteriaRemaining.text, "3");
    EXPECT_EQ(first.AntiBacteriaRemaining.text, "untouched");
    engine.frame(1.0 / 60);
    ASSERT_TRUE(copy->BlockManager->hasBlocks());
    EXPECT_EQ(copy->BlockManager->kindAt(0, 0), CellKind::GreenRot);
    EXPECT_EQ(first.currentLevel(), nullptr);
    engine.destroyAllObjects(false);
}

TEST_F(PuzzleComponent, WavesDueInTheSameFrameActInListOrder) {
    start(R"({"number": 1, "world": "1", "brushCount": 0, "rows": ["G _ _ _ _"]})");
    const float t = elapsed();
    // Released one frame apart in time order, but listed the other way round.
    level->waves.emplace_back(t + 0.30f, *gm->NormalRot, 2, 0);  // later in time, earlier in the list
    level->waves.emplace_back(t + 0.005f, *gm->StoneRot, 4, 0);  // due next frame on its own
    level->waves.emplace_back(t + 0.29f, *gm->FastRot, 2, 0);    // due with the first: listed last, so it wins
    level->waves.emplace_back(std::numeric_limits<float>::quiet_NaN(), *gm->NormalRot, 3, 0);  // never comes
    const std::size_t n = level->waves.size();
    BacteriaWaves& first = level->waves[n - 4];
    BacteriaWaves& alone = level->waves[n - 3];
    BacteriaWaves& last = level->waves[n - 2];
    BacteriaWaves& never = level->waves[n - 1];

    frame();
    EXPECT_TRUE(alone.Happend);
    EXPECT_FALSE(first.Happend);
    EXPECT_FALSE(last.Happend);
    // Both come due inside the one long frame (a paused look at the board, then the clock runs on).
    engine.frame(0.3);
    EXPECT_TRUE(first.Happend);
    EXPECT_TRUE(last.Happend);
    frames(3);
    EXPECT_EQ(level->BlockManager->cellAt(2, 0)->Name, "FastRot");
    EXPECT_EQ(level->BlockManager->cellAt(4, 0)->Name, "StoneRot");
    frames(120);
    EXPECT_FALSE(never.Happend);
}

// The count of living plants follows the board as rot takes plants, counts a plant block once per plant
// wave on it (as it always has), and includes plant waves added after the puzzle started.
TEST_F(PuzzleComponent, LivingPlantsFollowTheBoard) {
    start(R"({"number": 1, "world": "1", "brushCount": 0,
              "rows": ["G _ G _ _ _ G", "_ N _ _ _ _ _", "G _ _ _ _ _ G"], "waves": [[1, 1, 0.5]]})");
    frame();
    ASSERT_EQ(level->countGreen(), 5);
    ASSERT_EQ(level->countGreen(), plantsByName());

    // A second plant wave on a living plant counts it twice.
    level->waves.emplace_back(0.f, *gm->GreenRot, 6, 0);
    frame();
    EXPECT_EQ(level->countGreen(), 6);
    EXPECT_EQ(level->countGreen(), plantsByName());

    // The rot arrives and eats the plants near it; the count follows at every frame.
    int lowest = level->countGreen();
    for (int i = 0; i < 60 * 20; ++i) {
        frame();
        const int now = level->countGreen();
        ASSERT_EQ(now, plantsByName()) << "frame " << i;
        lowest = std::min(lowest, now);
    }
    EXPECT_LT(lowest, 5);  // the rot did take plants, so the count was tested while it moved
    // The rule's own copy, refreshed every 0.3 s, agrees once it is refreshed.
    frames(20);
    EXPECT_EQ(level->lasGreenCount, plantsByName());
}

}  // namespace
}  // namespace hexheal
