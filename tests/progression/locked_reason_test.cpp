/*
 * Asks for the text shown on a closed puzzle or story page and compares it word for word,
 * including singular and plural. The fixture gives each puzzle a closed record first; the tests
 * then set plants, opened worlds or completed achievements, and the reason is worked out from that
 * state at each call.
 */
#include "progression/locked_reason.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hexheal;

namespace {

// World "1" puzzles 1-6, "2" 16-17, "3" 28, crystal "c1" 101-102, "c2" 111, secret 201, 211, 221.
std::vector<LevelTemplateInfo> Levels() {
    return {{"1", "1"},    {"2", "1"},    {"3", "1"},    {"4", "1"},    {"5", "1"},
            {"6", "1"},    {"16", "2"},   {"17", "2"},   {"28", "3"},   {"101", "c1"},
            {"102", "c1"}, {"111", "c2"}, {"201", "s1"}, {"211", "s2"}, {"221", "s3"}};
}

struct Locked : ::testing::Test {
    std::vector<LevelTemplateInfo> levels = Levels();
    LevelSaveInfoList saves;
    AchievmentSaveCls save;
    void SetUp() override { makeAllLevelSavesInfos(saves, levels); }
    // The lookup returns null for a number outside the puzzle list and the result is used
    // directly, so pass only numbers from Levels().
    void rate(std::initializer_list<int> numbers, int green) {
        for (int n : numbers) GetLeveLSaveInfo(saves, levels, n)->GreenCount = green;
    }
    std::string why(int n) { return LockedLevelReason(save, saves, levels, n); }
};

TEST_F(Locked, AClosedPlantWorldCountsThePlantsStillToSave) {
    EXPECT_EQ(why(16), "Save 18 more plants to open");  // 3 for each of the six puzzles of world 1
    rate({1, 2, 3, 4, 5}, 3);
    rate({6}, 2);
    EXPECT_EQ(why(16), "Save 1 more plant to open");
    EXPECT_EQ(why(28), "Save 7 more plants to open");  // worlds 1 and 2: 24 needed, 17 saved
    rate({111}, 3);                                    // the crystal campaign counts its own plants
    save.OpenedWorldsNames = "1|c1|";
    // World c1 has two puzzles, so 6 plants are needed; the 3 from puzzle 111 count and the 17
    // from the plant worlds do not.
    EXPECT_EQ(why(111), "Save 3 more plants to open");
}

TEST_F(Locked, OtherWorldsNameWhatOpensThem) {
    EXPECT_EQ(why(101), "Open puzzle 6 of the main puzzles to start the crystal puzzles");
    save.CompletedAchievmentsAcount = 3;
    // With 3 achievements done, the answers 1, 5 and 9 put the three secret worlds at 4, 8 and 12.
    EXPECT_EQ(why(201), "Complete 1 more achievement to open");
    EXPECT_EQ(why(211), "Complete 5 more achievements to open");
    EXPECT_EQ(why(221), "Complete 9 more achievements to open");
}

TEST_F(Locked, InAnOpenWorldThePuzzleBeforeOpensIt) {
    EXPECT_EQ(why(4), "Heal puzzle 3 to open");
    save.OpenedWorldsNames = "1|2|";
    EXPECT_EQ(why(17), "Heal puzzle 16 to open");
    // Puzzle 6 comes before 16 in the list but belongs to another world, so it is not named.
    EXPECT_EQ(why(16), "Heal the puzzles before it to open");  // the first of its world, still closed
    // A number without a puzzle gives an empty text.
    EXPECT_EQ(why(999), "");
}

TEST(LockedStoryPage, NamesThePuzzleThatBringsIt) {
    EXPECT_EQ(LockedStoryPageReason(8), "Heal puzzle 15 to read on");
    EXPECT_EQ(LockedStoryPageReason(9), "Heal puzzle 15 to read on");
    EXPECT_EQ(LockedStoryPageReason(10), "Heal puzzle 44 to read on");
    EXPECT_EQ(LockedStoryPageReason(13), "Heal puzzle 44 to read on");
}

}  // namespace
