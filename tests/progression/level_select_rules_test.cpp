/*
 * Checks the rules of the level select screen as plain functions over values: camera size, story
 * and rate window triggers, tap guards and the pace of interstitials. The trigger tests share a
 * fixture with a few saved records and one achievement save, which the calls change, so the order
 * of calls within a test matters. The pacing tests likewise depend on a counter carried from call
 * to call.
 */
#include "progression/level_select_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace hexheal;

namespace {

// Pairs such as 1.5 and 1.51 or 2.1 and 2.11 show that a step's upper bound belongs to the smaller
// size. The ratios 1.777 and 1920 / 1080 (about 1.7778) must both give 13.5.
TEST(LevelSelectCamera, SizeByAspectRatio) {
    const struct {
        float ratio;
        float size;
    } cases[] = {{1.f, 11.f},
                 {1.5f, 11.f},
                 {1.51f, 11.7f},
                 {1.6f, 11.7f},
                 {1.7f, 12.7f},
                 {1777.f / 1000.f, 13.5f},
                 {1920.f / 1080.f, 13.5f},
                 {1.8f, 13.5f},
                 {1.85f, 14.5f},
                 {2.f, 15.5f},
                 {2.1f, 16.5f},
                 {2.11f, 17.5f},
                 {2340.f / 1080.f, 17.5f}};
    for (auto c : cases) EXPECT_EQ(LevelSelectOrthographicSize(c.ratio), c.size) << c.ratio;
    // NaN compares false with every bound, so no size fits and the result is empty.
    EXPECT_FALSE(LevelSelectOrthographicSize(std::numeric_limits<float>::quiet_NaN()));
}

struct Return : ::testing::Test {
    LevelSaveInfoList saves;
    AchievmentSaveCls save;
    void SetUp() override {
        // Only these four numbers have records, and GreenCount is not set here, so each test first
        // gives the puzzle it returns from its result.
        for (int n : {7, 15, 44, 103}) saves.Add(std::make_shared<LevelSaveInfoCls>(n, "1"));
    }
    // Returns the record inside the list, so an assignment through it is what the next trigger
    // call reads. A mistyped number throws and fails the test.
    LevelSaveInfoCls& rec(int n) {
        for (auto& r : saves)
            if (r->LevelNumber == n) return *r;
        throw std::runtime_error("no record");
    }
};

// The page to open and the stored unlock level are separate: returning from 15 opens page 8 each
// time, while the level rises to 9 once, and only that rise asks for a save.
TEST_F(Return, StoryAfterFifteenRaisesTheUnlockOnceAndOpensPageEightEveryTime) {
    EXPECT_FALSE(StoryAndRateTriggers(save, saves, 15).OpenStoryViewAtPage);  // no plant saved yet
    rec(15).GreenCount = 1;
    auto first = StoryAndRateTriggers(save, saves, 15);
    EXPECT_EQ(first.OpenStoryViewAtPage, 8);
    EXPECT_TRUE(first.SaveAchievmentInfo);
    EXPECT_EQ(save.LastStoryActivatedPageNumber, 9);
    auto again = StoryAndRateTriggers(save, saves, 15);
    EXPECT_EQ(again.OpenStoryViewAtPage, 8);
    EXPECT_FALSE(again.SaveAchievmentInfo);
    EXPECT_EQ(save.LastStoryActivatedPageNumber, 9);
    EXPECT_FALSE(again.ShowRateWindow);
}

TEST_F(Return, StoryAfterFortyFour) {
    rec(44).GreenCount = 2;
    auto r = StoryAndRateTriggers(save, saves, 44);
    EXPECT_EQ(r.OpenStoryViewAtPage, 10);
    EXPECT_EQ(save.LastStoryActivatedPageNumber, 13);
    // A later return from 15 opens its page but never lowers the unlock level.
    rec(15).GreenCount = 1;
    EXPECT_EQ(StoryAndRateTriggers(save, saves, 15).OpenStoryViewAtPage, 8);
    EXPECT_EQ(save.LastStoryActivatedPageNumber, 13);
}

TEST_F(Return, RateWindowOnlyForAPerfectResultAndOncePerSave) {
    for (int green : {0, 1, 2}) {
        rec(7).GreenCount = green;
        EXPECT_FALSE(StoryAndRateTriggers(save, saves, 7).ShowRateWindow) << green;
    }
    EXPECT_FALSE(save.ShowenRateWindow1);
    rec(7).GreenCount = 3;
    // Puzzle 7 is perfect at this point but the player returns from 15, so the result must depend
    // on the puzzle just left. The flag stays unset, which lets the next call show the window.
    EXPECT_FALSE(StoryAndRateTriggers(save, saves, 15).ShowRateWindow);  // another puzzle
    auto r = StoryAndRateTriggers(save, saves, 7);
    EXPECT_TRUE(r.ShowRateWindow);
    EXPECT_TRUE(r.SaveAchievmentInfo);
    EXPECT_TRUE(save.ShowenRateWindow1);
    EXPECT_FALSE(StoryAndRateTriggers(save, saves, 7).ShowRateWindow);
    rec(103).GreenCount = 3;
    EXPECT_TRUE(StoryAndRateTriggers(save, saves, 103).ShowRateWindow);
    EXPECT_TRUE(save.ShowenRateWindow2);
    EXPECT_FALSE(StoryAndRateTriggers(save, saves, 103).ShowRateWindow);
}

// Starts from a context that passes every guard and spoils one value at a time, so each refusal
// can come only from the guard named in that row.
TEST(LevelTap, EachGuardStopsThePuzzle) {
    LevelTapContext ok;
    ok.inLevelSelect = true;
    ok.now = 10.f;
    ok.startTime = 1.f;
    ok.IsEnabled = true;
    ok.lasttimeRatewindowWasOpen = 0.f;
    EXPECT_TRUE(LevelTapOpensPuzzle(ok));
    const struct {
        const char* why;
        void (*spoil)(LevelTapContext&);
    } cases[] = {
        {"not in level select", [](LevelTapContext& c) { c.inLevelSelect = false; }},
        {"just set up", [](LevelTapContext& c) { c.startTime = 9.95f; }},
        {"closed", [](LevelTapContext& c) { c.IsEnabled = false; }},
        {"message open", [](LevelTapContext& c) { c.massageWindowActive = true; }},
        {"rate window open", [](LevelTapContext& c) { c.rateWindowActive = true; }},
        {"rate window just closed", [](LevelTapContext& c) { c.lasttimeRatewindowWasOpen = 9.f; }},
        {"story open", [](LevelTapContext& c) { c.storyViewActive = true; }},
        {"swiped", [](LevelTapContext& c) { c.maxPositionDiff = 0.1f; }},
    };
    for (auto& c : cases) {
        LevelTapContext t = ok;
        c.spoil(t);
        EXPECT_FALSE(LevelTapOpensPuzzle(t)) << c.why;
    }
    // Just inside two of the limits: a movement of 0.09 still counts as a tap where 0.1 does not,
    // and 10 - 8.9 = 1.1 seconds since the rate window is enough where exactly 1 is not.
    LevelTapContext nearly = ok;
    nearly.maxPositionDiff = 0.09f;
    nearly.lasttimeRatewindowWasOpen = 8.9f;
    EXPECT_TRUE(LevelTapOpensPuzzle(nearly));
}

// One counter runs through the whole test and returns to zero whenever an ad is due, so each group
// starts afresh. Puzzles 1 and 2 do not count at all. Further on, 101 to 103 need three openings,
// while 105 needs two.
TEST(Interstitials, PaceByPuzzleNumber) {
    InterstitialPacing p;
    EXPECT_FALSE(p.CountOpening(1));
    EXPECT_FALSE(p.CountOpening(2));
    EXPECT_EQ(p.InterstitialAd_LevelOpenedCounter, 0);
    EXPECT_FALSE(p.CountOpening(5));
    EXPECT_FALSE(p.CountOpening(5));
    EXPECT_TRUE(p.CountOpening(5));  // every third below 17
    EXPECT_FALSE(p.CountOpening(20));
    EXPECT_TRUE(p.CountOpening(20));  // every second from 17 to 99
    EXPECT_FALSE(p.CountOpening(101));
    EXPECT_FALSE(p.CountOpening(102));
    EXPECT_TRUE(p.CountOpening(103));
    EXPECT_FALSE(p.CountOpening(105));
    EXPECT_TRUE(p.CountOpening(105));
}

TEST(Interstitials, AFasterPaceNeverLeavesTheCounterPastItsEnd) {
    InterstitialPacing p;
    p.CountOpening(5);
    p.CountOpening(5);                // 2 of 3
    EXPECT_TRUE(p.CountOpening(20));  // 3 reaches the pace of 2: shown, not skipped for ever
    EXPECT_EQ(p.InterstitialAd_LevelOpenedCounter, 0);
}

}  // namespace
