/*
 * Feeds hand-made level records and saves to the achievement rules and checks the result at the
 * edge of each condition. JudgeAchievments() returns the texts of what was newly completed and, in
 * the same call, sets the flags and raises the count in the save, so a repeated call on the same
 * data returns nothing. A table of cases drives the threshold test; the other tests cover the
 * order of the texts and the counting functions.
 */
#include "progression/achievment_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace hexheal;

namespace {

constexpr std::int64_t kHour = DateTime::kTicksPerSecond * 3600;
// A fixed moment passed in as the current time, so the one-day window does not depend on the clock
// of the machine.
const DateTime kNow = DateTime::fromTicks(kHour * 24 * 365 * 2025, DateTime::Kind::Local);

// n records numbered from `first`, in world `world`, each shaped by `f`.
template <class F>
void Add(LevelSaveInfoList& list, int first, int n, const char* world, F f) {
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<LevelSaveInfoCls>(first + i, world);
        // Each record is its own object and is shaped before it enters the list. What f leaves
        // alone keeps its default.
        f(*r);
        list.Add(r);
    }
}
void Add(LevelSaveInfoList& list, int first, int n, const char* world) {
    // One loss and nothing else: such a record is no win, no first try and far from ten losses, so
    // it can serve as filler.
    Add(list, first, n, world, [](LevelSaveInfoCls& r) { r.LoseCount = 1; });
}

TEST(Achievments, NothingHoldsOnANewSave) {
    LevelSaveInfoList list;
    Add(list, 1, 30, "1");
    AchievmentSaveCls save;
    EXPECT_TRUE(JudgeAchievments(save, list, kNow).empty());
    // Comparing the whole save shows that no flag or count was touched, which an empty list of
    // texts alone would not.
    EXPECT_EQ(save, AchievmentSaveCls{});
}

// One case per achievement: records that just reach it, and records one short of it.
struct Case {
    const char* name;
    // A pointer to the member, so one loop can read a different flag for each case through
    // save.*c.flag.
    bool AchievmentSaveCls::*flag;
    const char* text;
    // Plain function pointers: the lambdas in the table must not capture anything and work through
    // their two arguments and the constants above.
    void (*reach)(LevelSaveInfoList&, AchievmentSaveCls&);
    void (*shortOf)(LevelSaveInfoList&, AchievmentSaveCls&);
};

void Perfect(LevelSaveInfoCls& r) {
    // Three greens make a record perfect, and two are not enough. The one loss keeps it from also
    // being a win at first try.
    r.GreenCount = 3;
    r.LoseCount = 1;
}

const Case kCases[] = {
    {"lose ten times", &AchievmentSaveCls::Died10TimeInOneLevel, "No Surrender: Lose 10 times in one puzzle!",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 5, 1, "1", [](auto& r) { r.LoseCount = 10; }); },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 5, 3, "1", [](auto& r) { r.LoseCount = 9; }); }},
    {"first perfect", &AchievmentSaveCls::FirstPerfectLevel, "First Perfect puzzle",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 2, 1, "1", Perfect); },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 1, 1, "1", Perfect); }},  // puzzle 1 alone
    {"first try", &AchievmentSaveCls::Win1LevelAtFirstTry, "Won at first try",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 2, 1, "1", [](auto& r) { r.GreenCount = 1; }); },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         Add(l, 1, 1, "1", [](auto& r) { r.GreenCount = 1; });  // puzzle 1 never counts
         Add(l, 2, 1, "1", [](auto& r) { r.LoseCount = 0; });   // not won
     }},
    {"50 perfect", &AchievmentSaveCls::Win50PerfectLevel, "Solve 50 perfect puzzles",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 1, 50, "x", Perfect); },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) { Add(l, 1, 49, "x", Perfect); }},
    {"extra drop", &AchievmentSaveCls::Win10LevelsWith1ExtraDrop, "Solve 10 puzzles with one drop remaining",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         Add(l, 1, 10, "1", [](auto& r) { r.LoseCount = 1, r.MostDropsRemainingWhenWinning = 1; });
     },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         // Nine puzzles with two drops each make 18 drops. The case still falls short because
         // puzzles are counted, not drops.
         Add(l, 1, 9, "1", [](auto& r) { r.LoseCount = 1, r.MostDropsRemainingWhenWinning = 2; });
     }},
    {"one day", &AchievmentSaveCls::Win20LevelsInOneDay, "Solve 20 puzzles in one day",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         Add(l, 1, 20, "1", [](auto& r) {
             r.LoseCount = 1;
             // 23 hours back is inside the window, which reaches back from the given time and does
             // not start at midnight.
             r.LastWinDate = DateTime::fromTicks(kNow.ticks() - 23 * kHour, DateTime::Kind::Local);
         });
     },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         // Together with the next five there are 24 dated records, but only these 19 lie inside
         // the window.
         Add(l, 1, 19, "1", [](auto& r) { r.LoseCount = 1, r.LastWinDate = kNow; });
         Add(l, 20, 5, "1", [](auto& r) {  // exactly a day ago is not later than now minus a day
             r.LoseCount = 1;
             r.LastWinDate = DateTime::fromTicks(kNow.ticks() - 24 * kHour, DateTime::Kind::Utc);
         });
     }},
    {"heal 25000", &AchievmentSaveCls::Clean20000BlocksInWinningGames, "Heal 25,000 blocks in winning games",
     [](LevelSaveInfoList&, AchievmentSaveCls& s) { s.CleanedBlocksCountInwinningGames = 25000; },
     [](LevelSaveInfoList&, AchievmentSaveCls& s) { s.CleanedBlocksCountInwinningGames = 24999; }},
    {"70 perfect", &AchievmentSaveCls::SeventhyLevelsPerfect, "70 perfect puzzles",
     [](LevelSaveInfoList& l, AchievmentSaveCls& s) {
         // The step for 50 is marked as done beforehand, so it is not reported again alongside
         // this one.
         s.Win50PerfectLevel = true;
         Add(l, 1, 70, "x", Perfect);
     },
     [](LevelSaveInfoList& l, AchievmentSaveCls& s) {
         s.Win50PerfectLevel = true;
         Add(l, 1, 69, "x", Perfect);
     }},
    {"one world perfect", &AchievmentSaveCls::OneWorldAllPerfect, "One page with all perfect puzzles",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         Add(l, 1, 3, "1", Perfect);
         // A world with a record that is not perfect does no harm: one world with only perfect
         // records is enough, not all of them.
         Add(l, 4, 1, "2");
         Add(l, 5, 2, "3", Perfect);  // world "3" complete
     },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         Add(l, 1, 3, "1", Perfect);
         Add(l, 4, 1, "1");  // a later record of the same world spoils it
         // Two greens, one short of perfect, so the second world cannot complete the achievement
         // either.
         Add(l, 5, 1, "2", [](auto& r) { r.LoseCount = 1, r.GreenCount = 2; });
     }},
    {"hidden blocks", &AchievmentSaveCls::HiddenBlock15Found, "Find all hidden blocks in winning puzzles",
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         // The threshold is 24, whatever number the flag's name carries: 24 such wins reach it and
         // 23 do not.
         Add(l, 1, 24, "1", [](auto& r) { r.LoseCount = 1, r.GreenCount = 1, r.HiddenBlockFound = true; });
     },
     [](LevelSaveInfoList& l, AchievmentSaveCls&) {
         Add(l, 1, 23, "1", [](auto& r) { r.LoseCount = 1, r.GreenCount = 1, r.HiddenBlockFound = true; });
         // This makes 28 hidden blocks found in all but still only 23 in wins, and just the wins
         // count.
         Add(l, 30, 5, "1", [](auto& r) { r.LoseCount = 1, r.HiddenBlockFound = true; });  // not won
     }},
    {"secret perfect", &AchievmentSaveCls::PerfectS2Puzzles, "Save all the plants in 4 secret puzzles",
     [](LevelSaveInfoList& l, AchievmentSaveCls& s) {
         // These two would also complete from the perfect records below, so they are marked as
         // done first.
         s.FirstPerfectLevel = s.OneWorldAllPerfect = true;
         Add(l, 201, 2, "s1", Perfect);
         Add(l, 211, 2, "s2", Perfect);
     },
     [](LevelSaveInfoList& l, AchievmentSaveCls& s) {
         s.FirstPerfectLevel = s.OneWorldAllPerfect = true;
         // Both halves of this case have four perfect secret puzzles. The condition needs two in
         // each of the two worlds, so a sum over both would be wrong.
         Add(l, 201, 3, "s1", Perfect);  // three and one do not make two and two
         Add(l, 211, 1, "s2", Perfect);
     }},
};

TEST(Achievments, EachIsReachedExactlyAtItsThreshold) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            LevelSaveInfoList list;
            AchievmentSaveCls save;
            c.shortOf(list, save);
            // Other achievements may complete along the way: 49 perfect puzzles miss the step for
            // 50 but include the first perfect one. So the check is that the count grows by the
            // number of texts, not that it stays the same.
            const int before = save.CompletedAchievmentsAcount;
            auto texts = JudgeAchievments(save, list, kNow);
            EXPECT_FALSE(save.*c.flag);
            for (auto& t : texts) EXPECT_NE(t, c.text);
            EXPECT_EQ(save.CompletedAchievmentsAcount, before + static_cast<int>(texts.size()));
        }
        LevelSaveInfoList list;
        AchievmentSaveCls save;
        c.reach(list, save);
        auto texts = JudgeAchievments(save, list, kNow);
        EXPECT_TRUE(save.*c.flag);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end());
        // The cases may set flags in advance but leave the count at 0, so it must equal the number
        // of texts.
        EXPECT_EQ(save.CompletedAchievmentsAcount, static_cast<int>(texts.size()));
        // A second judgement completes nothing again.
        EXPECT_TRUE(JudgeAchievments(save, list, kNow).empty());
    }
}

TEST(Achievments, OldSaveCompletesEverythingThatHoldsInTableOrder) {
    LevelSaveInfoList list;
    Add(list, 1, 1, "1", [](auto& r) { r.LoseCount = 12; });
    Add(list, 2, 1, "1", [](auto& r) { r.GreenCount = 3; });  // perfect, at first try
    AchievmentSaveCls save;
    // Enough for both healing steps at once: a single judgement reports 25,000 and 50,000, without
    // waiting for a second call.
    save.CleanedBlocksCountInwinningGames = 50000;
    auto texts = JudgeAchievments(save, list, kNow);
    EXPECT_EQ(texts, (std::vector<std::string>{"No Surrender: Lose 10 times in one puzzle!", "First Perfect puzzle",
                                               "Won at first try", "Heal 25,000 blocks in winning games",
                                               "Heal 50,000 blocks in winning games"}));
    EXPECT_EQ(save.CompletedAchievmentsAcount, 5);
    // The flag named after 40000 goes with the text about 50,000 blocks.
    EXPECT_TRUE(save.Clean40000BlocksInWinningGames);
}

TEST(Achievments, RecordRowsFollowTheRecordOrder) {
    // The first record is perfect, the second has ten losses: rows 2 and 3 come before row 1.
    LevelSaveInfoList list;
    Add(list, 2, 1, "1", [](auto& r) { r.GreenCount = 3; });
    Add(list, 3, 1, "1", [](auto& r) { r.LoseCount = 10; });
    AchievmentSaveCls save;
    // The rules that look at single records run record by record. The first record yields its two
    // texts before the second is looked at, so the ten losses come last although they lead the
    // table.
    EXPECT_EQ(JudgeAchievments(save, list, kNow),
              (std::vector<std::string>{"First Perfect puzzle", "Won at first try",
                                        "No Surrender: Lose 10 times in one puzzle!"}));
}

TEST(Achievments, CountsForThePanel) {
    LevelSaveInfoList list;
    Add(list, 1, 57, "1", Perfect);
    Add(list, 201, 3, "s1", Perfect);
    Add(list, 211, 1, "s2", Perfect);
    Add(list, 300, 2, "b1", [](auto& r) { r.HiddenBlockFound = true; });
    // 57 + 3 + 1 = 61 over all worlds. Given a world, the same function counts only there: 3 + 1 =
    // 4 below.
    EXPECT_EQ(PerfectRecordCount(list), 61);
    EXPECT_EQ(PerfectRecordCount(list, "s1") + PerfectRecordCount(list, "s2"), 4);
    EXPECT_EQ(HiddenBlocksFound(list), 2);
    // Both finds are in records without greens, which are not wins.
    EXPECT_EQ(HiddenBlocksFoundInWins(list), 0);
    EXPECT_EQ(WinsWithinOneDay(list, kNow), 0);  // unset dates never count
}

TEST(Achievments, SameDayWinsCountOncePerPuzzle) {
    LevelSaveInfoList list;
    // The record has a date but no greens: this count goes by the date of the last win alone.
    Add(list, 1, 1, "1", [](auto& r) { r.LastWinDate = kNow; });
    EXPECT_EQ(WinsWithinOneDay(list, kNow), 1);
}

}  // namespace
