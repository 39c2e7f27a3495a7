/*
 * Fills save lists from a puzzle list and looks records up by number, checking that a number never
 * ends up with two records. The bulk call and the single lookup work on the same list and hand out
 * shared records, so a change made through one is seen through the other. Names that are not plain
 * numbers and numbers without a puzzle must give an error line and no record.
 */
#include "progression/level_save_lookup.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/log_capture.h"

using namespace hexheal;

namespace {

// "101" stands before "3" on purpose: list order and numeric order differ, so sorting the records
// would fail the first test.
const std::vector<LevelTemplateInfo> kLevels = {{"1", "1"}, {"2", "1"}, {"101", "c1"}, {"3", "2"}};

TEST(LevelSaveLookup, FirstRunMakesOneClosedRecordPerPuzzleInListOrder) {
    LevelSaveInfoList saves;
    makeAllLevelSavesInfos(saves, kLevels);
    ASSERT_EQ(saves.size(), 4);
    const std::int32_t numbers[] = {1, 2, 101, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saves[i]->LevelNumber, numbers[i]);
        EXPECT_EQ(saves[i]->WorldName, kLevels[i].WorldName);
        EXPECT_FALSE(saves[i]->IsEnable);
        EXPECT_EQ(saves[i]->GreenCount, 0);
    }
    makeAllLevelSavesInfos(saves, kLevels);  // a later start adds nothing
    EXPECT_EQ(saves.size(), 4);
}

TEST(LevelSaveLookup, TwoCallsForANewNumberGiveOneRecord) {
    LevelSaveInfoList saves;
    auto a = GetLeveLSaveInfo(saves, kLevels, 2);
    auto b = GetLeveLSaveInfo(saves, kLevels, 2);
    ASSERT_NE(a, nullptr);
    // Comparing the shared pointers checks that both calls returned the same object, not merely
    // equal contents.
    EXPECT_EQ(a, b);
    EXPECT_EQ(saves.size(), 1);
    a->LoseCount = 4;  // callers change the shared record in place
    EXPECT_EQ(saves[0]->LoseCount, 4);
}

TEST(LevelSaveLookup, ExistingRecordsAnswerEvenWithoutAPuzzle) {
    LevelSaveInfoList saves;
    auto old = std::make_shared<LevelSaveInfoCls>(77, "4");
    old->GreenCount = 3;
    saves.Add(old);
    EXPECT_EQ(GetLeveLSaveInfo(saves, kLevels, 77), old);
    EXPECT_EQ(saves.size(), 1);
}

TEST(LevelSaveLookup, PuzzlesAddedSinceTheLastSaveAreAppended) {
    LevelSaveInfoList saves;
    // The first two entries play the part of an older puzzle list; the second call sees the full
    // one and must leave the opened record as it is.
    makeAllLevelSavesInfos(saves, std::span(kLevels).first(2));
    saves[0]->IsEnable = true;
    makeAllLevelSavesInfos(saves, kLevels);
    ASSERT_EQ(saves.size(), 4);
    EXPECT_TRUE(saves[0]->IsEnable);
    EXPECT_EQ(saves[2]->LevelNumber, 101);
    EXPECT_EQ(saves[3]->LevelNumber, 3);
    EXPECT_FALSE(saves[3]->IsEnable);
}

TEST(LevelSaveLookup, BadNamesAndUnknownNumbersAreReported) {
    struct Case {
        const char* name;
        std::vector<LevelTemplateInfo> levels;
    };
    // "07" would parse to 7, but 7 written back is "7" and does not match the name. 99999999999
    // lies beyond the int32 maximum of 2147483647.
    const Case cases[] = {
        {"leading zero matches no number", {{"07", "1"}}},
        {"not a number", {{"Level5", "1"}}},
        {"sign", {{"+5", "1"}}},
        {"out of range", {{"99999999999", "1"}}},
        {"empty", {{"", "1"}}},
    };
    for (const Case& c : cases) {
        LevelSaveInfoList saves;
        // A new capture for each case keeps the expected count at exactly one line.
        ErrorCapture errors;
        makeAllLevelSavesInfos(saves, c.levels);
        EXPECT_TRUE(saves.empty()) << c.name;
        EXPECT_EQ(errors.lines().size(), 1u) << c.name;
    }
    LevelSaveInfoList saves;
    ErrorCapture errors;
    EXPECT_EQ(GetLeveLSaveInfo(saves, kLevels, 555), nullptr);
    ASSERT_EQ(errors.lines().size(), 1u);
    EXPECT_NE(errors.lines()[0].find("555"), std::string::npos);
}

TEST(LevelSaveLookup, TemporaryEnableOpensEveryRecord) {
    LevelSaveInfoList saves;
    makeAllLevelSavesInfos(saves, kLevels);
    temporaryEnableAllLevels(saves);
    for (const auto& r : saves) EXPECT_TRUE(r->IsEnable);
}

}  // namespace
