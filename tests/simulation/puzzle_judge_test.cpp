/*
 * Checks how a puzzle's verdict follows from a set of facts about it. Two builders give facts that
 * plainly win or plainly lose by drops; the table tests spoil one copy per case and compare the
 * verdict, so a failure points at a single guard. A last test takes the board counts from a real
 * grid instead, to see how a cell that has stopped healing is counted.
 */
#include "simulation/puzzle_judge.h"

#include <gtest/gtest.h>

#include "grid_fixture.h"

namespace hexheal {
namespace {

// A puzzle at a look for a win: every wave released, two plants alive, a clean board of 10 cells.
PuzzleFacts aWin() {
    PuzzleFacts f;
    // Nine seconds after the start, well past the grace, so time does not hold back the verdict
    // unless a case moves it.
    f.now = 10.f;
    f.startTime = 1.f;
    f.plantsAlive = 2;
    f.dropsLeft = 3;
    f.board = BoardCounts{10, 10};
    return f;
}

// A puzzle at a look for a loss by drops: plants alive, but no drop left and nothing healing.
PuzzleFacts aLossByDrops() {
    PuzzleFacts f;
    f.now = 10.f;
    f.startTime = 1.f;
    f.plantsAlive = 2;
    // A wave still due would stop a win, but it does not stop this loss.
    f.wavesStillDue = 1;
    f.dropsLeft = 0;
    f.healingCells = 0;
    return f;
}

// One change to the base facts and the verdict expected after it. The change is a plain function
// pointer, so the lambdas in the tables cannot capture anything.
struct Spoiler {
    const char* why;
    void (*spoil)(PuzzleFacts&);
    Verdict then;
};

TEST(PuzzleJudge, EachGuardStopsTheWin) {
    EXPECT_EQ(judgePuzzle(aWin()), Verdict::WinFound);
    const Spoiler cases[] = {
        {"within the grace after the start", [](PuzzleFacts& f) { f.now = 4.f; }, Verdict::Playing},
        {"a wave still to come", [](PuzzleFacts& f) { f.wavesStillDue = 1; }, Verdict::Playing},
        {"one cell still rotten", [](PuzzleFacts& f) { f.board->cleanCells = 9; }, Verdict::Playing},
        {"the board not looked at in this frame", [](PuzzleFacts& f) { f.board.reset(); }, Verdict::Playing},
        {"a win already under way", [](PuzzleFacts& f) { f.winSequence = true; }, Verdict::Playing},
        {"the puzzle's own win rule", [](PuzzleFacts& f) { f.winRule = false; }, Verdict::Playing},
        {"every plant dead", [](PuzzleFacts& f) { f.plantsAlive = 0; }, Verdict::LoseFound},
        {"every plant dead, no lose rule", [](PuzzleFacts& f) { f.plantsAlive = 0, f.loseRule = false; },
         Verdict::Playing},
    };
    for (const Spoiler& c : cases) {
        // A fresh copy for each case, so that no change carries over into the next one.
        PuzzleFacts f = aWin();
        c.spoil(f);
        EXPECT_EQ(judgePuzzle(f), c.then) << c.why;
    }
    // The grace bound is exclusive: with the start at 1, a look at 4 is still Playing, while one
    // at 4.0001 wins.
    PuzzleFacts justAfterGrace = aWin();
    justAfterGrace.now = 4.0001f;
    EXPECT_EQ(judgePuzzle(justAfterGrace), Verdict::WinFound);
    PuzzleFacts noDropsLeft = aWin();
    noDropsLeft.dropsLeft = 0;
    noDropsLeft.healingCells = 0;
    EXPECT_EQ(judgePuzzle(noDropsLeft), Verdict::WinFound) << "a clean board wins before drops lose";
}

TEST(PuzzleJudge, EachGuardStopsTheLossByDrops) {
    EXPECT_EQ(judgePuzzle(aLossByDrops()), Verdict::LoseFound);
    const Spoiler cases[] = {
        {"within the grace after the start", [](PuzzleFacts& f) { f.now = 3.9f; }, Verdict::Playing},
        {"a drop left", [](PuzzleFacts& f) { f.dropsLeft = 1; }, Verdict::Playing},
        {"a cell still healing", [](PuzzleFacts& f) { f.healingCells = 1; }, Verdict::Playing},
        {"the drops not looked at in this frame", [](PuzzleFacts& f) { f.healingCells.reset(); }, Verdict::Playing},
        {"a win under way", [](PuzzleFacts& f) { f.winSequence = true; }, Verdict::Playing},
        {"a loss already under way", [](PuzzleFacts& f) { f.loseSequence = true; }, Verdict::Playing},
        {"the puzzle's own lose rule", [](PuzzleFacts& f) { f.loseRule = false; }, Verdict::Playing},
    };
    for (const Spoiler& c : cases) {
        PuzzleFacts f = aLossByDrops();
        c.spoil(f);
        EXPECT_EQ(judgePuzzle(f), c.then) << c.why;
    }
    // With every plant dead the loss holds in every frame, also while its sequence runs (and a win's).
    PuzzleFacts dead = aLossByDrops();
    dead.plantsAlive = 0;
    dead.loseSequence = dead.winSequence = true;
    // Unknown healing cells and five drops left each rule out a loss by drops, so only the dead
    // plants can give this verdict.
    dead.healingCells.reset();
    dead.dropsLeft = 5;
    EXPECT_EQ(judgePuzzle(dead), Verdict::LoseFound);
}

class JudgedBoard : public GridFixture {
protected:
    // Holds every other fact at a value that allows a win, with a drop left so that no loss by
    // drops can come in; the verdict then turns on the two grid counts alone.
    Verdict judgeNow() {
        PuzzleFacts f;
        f.now = 10.f;
        f.startTime = 0.f;
        f.plantsAlive = 1;
        f.dropsLeft = 1;
        f.board = BoardCounts{grid->GetNotNullBlocksCount(), grid->GetGoodBlockExceptAntiCount()};
        return judgePuzzle(f);
    }
};

TEST_F(JudgedBoard, ASpentAntiDevilRotLeftOnTheBoardIsClean) {
    build({"_ _ _ _"});
    frame();
    arrive(2, 0, "AntiDevilRot");
    frame();
    ASSERT_EQ(kind(2, 0), "AntiDevilRot");
    EXPECT_EQ(judgeNow(), Verdict::Playing) << "an AntiDevilRot still at work is healing, not clean";
    runUntil(now() + 0.5f);  // spent 0.4 s after it arrived
    ASSERT_EQ(kind(2, 0), "AntiDevilRot");
    // The kind is the same as before the wait, so the spent mark is what turns the verdict.
    ASSERT_TRUE(grid->board().spent(cell(2, 0)));
    EXPECT_EQ(judgeNow(), Verdict::WinFound);
    // Fresh rot makes the counts differ again, and the win is gone.
    arrive(3, 0, "NormalRot");
    frame();
    EXPECT_EQ(judgeNow(), Verdict::Playing);
}

}  // namespace
}  // namespace hexheal
