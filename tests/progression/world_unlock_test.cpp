/*
 * Checks when worlds and puzzles open and what the overlay on a world page shows. Each test starts
 * from a new save and one record per puzzle of a small layout, sets plant counts, achievement
 * counts or the opened list, and then calls the unlock functions. Those functions change the save
 * and the records in place, so a second call within a test continues from what the first one left.
 * Results are read from three places that must agree: the returned openings, the bar-separated
 * list of worlds and the IsEnable flags.
 */
#include "progression/world_unlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace hexheal;

namespace {

// A campaign layout small enough to read: world "1" puzzles 1-6, "2" 16-17, "3" 28, "4" 37,
// crystal "c1" 101-102, "c2" 111, "c3" 119, "c4" 126, secret 201, 211, 221, bonus 301.
std::vector<LevelTemplateInfo> Levels() {
    // Each pair is a puzzle number and its world. The sizes matter, as the expected limits are 3
    // plants per puzzle: world "1" has 6 puzzles, giving 18, the first campaign has 10, giving 30,
    // and the crystal worlds have 5, giving 15. Adding a puzzle here changes the numbers in the
    // tests below.
    return {{"1", "1"},    {"2", "1"},    {"3", "1"},    {"4", "1"},    {"5", "1"},    {"6", "1"},    {"16", "2"},
            {"17", "2"},   {"28", "3"},   {"37", "4"},   {"101", "c1"}, {"102", "c1"}, {"111", "c2"}, {"119", "c3"},
            {"126", "c4"}, {"201", "s1"}, {"211", "s2"}, {"221", "s3"}, {"301", "b1"}};
}

struct World : ::testing::Test {
    std::vector<LevelTemplateInfo> levels = Levels();
    LevelSaveInfoList saves;
    AchievmentSaveCls save;
    // GoogleTest builds a new fixture for each test, so the records are made afresh from the
    // layout and no test sees another's changes.
    void SetUp() override { makeAllLevelSavesInfos(saves, levels); }
    // Dereferences the result of the lookup, so n has to be a puzzle of the layout. The reference
    // leads to the record in the list, and writing through it changes what the unlock functions
    // see.
    LevelSaveInfoCls& rec(int n) { return *GetLeveLSaveInfo(saves, levels, n); }
    // Sets the count rather than adding to it, so rating a puzzle again replaces its earlier
    // plants.
    void rate(std::initializer_list<int> numbers, int green) {
        for (int n : numbers) rec(n).GreenCount = green;
    }
};

// A new save's list is "1|", which splits into "1" and an empty piece after the bar. World "b1"
// counts as open whatever the list says.
TEST(OpenedWorldList, SplitsAtEveryBar) {
    AchievmentSaveCls s;
    EXPECT_TRUE(IsWorldOpened(s, "1"));
    EXPECT_FALSE(IsWorldOpened(s, "2"));
    EXPECT_TRUE(IsWorldOpened(s, ""));    // the empty last piece
    EXPECT_TRUE(IsWorldOpened(s, "b1"));  // always open
    s.OpenedWorldsNames = "1|c1|s2|";
    EXPECT_TRUE(IsWorldOpened(s, "c1"));
    EXPECT_TRUE(IsWorldOpened(s, "s2"));
    EXPECT_FALSE(IsWorldOpened(s, "c"));  // whole pieces only
    EXPECT_FALSE(IsWorldOpened(s, "1|"));
    // An empty list differs from an absent one: empty opens nothing except "b1", while absent is
    // read as "1|".
    s.OpenedWorldsNames = "";
    EXPECT_FALSE(IsWorldOpened(s, "1"));
    EXPECT_TRUE(IsWorldOpened(s, "b1"));
    s.OpenedWorldsNames.reset();  // a damaged record reads as a new one
    EXPECT_TRUE(IsWorldOpened(s, "1"));
    EXPECT_FALSE(IsWorldOpened(s, "2"));
}

TEST_F(World, NewSaveOpensNothing) {
    EXPECT_TRUE(OpenNewWorld(save, saves, levels).empty());
    EXPECT_EQ(*save.OpenedWorldsNames, "1|");
}

// The plants needed are 3 for each puzzle in the worlds before the new one, but plants earned in
// later worlds count towards them.
TEST_F(World, SecondWorldOpensWhenWorldOnePlantsAreReached) {
    rate({1, 2, 3, 4, 5}, 3);
    rate({16}, 2);  // plants of later worlds count too: 15 + 2 = 17 < 18
    EXPECT_TRUE(OpenNewWorld(save, saves, levels).empty());
    rate({16}, 3);  // 18 = 3 x 6 puzzles of world "1"
    auto opened = OpenNewWorld(save, saves, levels);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (WorldOpening{"2", "Next page puzzles Unlocked", "World2Sprite", 16}));
    EXPECT_EQ(opened[0].Massage(), (MassageRequest{"World2Sprite", "Next page puzzles Unlocked", false}));
    EXPECT_EQ(*save.OpenedWorldsNames, "1|2|");
    EXPECT_TRUE(rec(16).IsEnable);  // lowest-numbered puzzle of world "2", also the one named
    EXPECT_FALSE(rec(17).IsEnable);
    // Not opened again, no message repeated.
    EXPECT_TRUE(OpenNewWorld(save, saves, levels).empty());
    EXPECT_EQ(*save.OpenedWorldsNames, "1|2|");
}

// Calls the opening step directly with puzzle 17, which is not the lowest of world "2". In the
// openings checked elsewhere the two are the same puzzle, so only this test tells the two effects
// apart.
TEST_F(World, OpeningOpensTheLowestPuzzleOfTheWorldAndTheNamedOne) {
    WorldOpensutff(save, saves, levels, {"2", "m", "World2Sprite", 17});
    EXPECT_TRUE(rec(16).IsEnable);
    EXPECT_TRUE(rec(17).IsEnable);
    EXPECT_FALSE(rec(28).IsEnable);
    EXPECT_EQ(*save.OpenedWorldsNames, "1|2|");
}

TEST_F(World, SeveralWorldsOpenInOneCallInStepOrder) {
    // Nine puzzles with 3 plants give 27, which meets the limits of 18, 24 and 27 for worlds "2",
    // "3" and "4". Puzzle 6 opens "c1", and 8 achievements are enough for "s1" and "s2" but not
    // for "s3", which needs 12. World "c2" stays shut because no crystal puzzle has plants.
    rate({1, 2, 3, 4, 5, 6, 16, 17, 28}, 3);  // 27 >= 3 x 9 puzzles of worlds 1-3
    rec(6).IsEnable = true;
    save.CompletedAchievmentsAcount = 8;
    auto opened = OpenNewWorld(save, saves, levels);
    std::vector<std::string> names;
    for (auto& o : opened) names.push_back(o.worldname);
    EXPECT_EQ(names, (std::vector<std::string>{"2", "3", "4", "c1", "s1", "s2"}));
    EXPECT_EQ(*save.OpenedWorldsNames, "1|2|3|4|c1|s1|s2|");
    EXPECT_EQ(opened[3].massage, "Crystal Puzzles Unlocked");
    EXPECT_EQ(opened[4].massage, "Secret Puzzles Unlocked");
    EXPECT_EQ(opened[5].massage, "Secret Puzzles Page 2 Unlocked");
    for (int n : {28, 37, 101, 201, 211}) EXPECT_TRUE(rec(n).IsEnable) << n;
    EXPECT_FALSE(rec(221).IsEnable);
}

// No plants are set here, so the enabled flag of puzzle 6 is enough by itself to open "c1".
TEST_F(World, CrystalWorldOpensWithPuzzleSix) {
    rec(6).IsEnable = true;  // the win of puzzle 5 opened it
    auto opened = OpenNewWorld(save, saves, levels);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (WorldOpening{"c1", "Crystal Puzzles Unlocked", "Worldc1Sprite", 101}));
    EXPECT_TRUE(rec(101).IsEnable);
    EXPECT_FALSE(rec(102).IsEnable);
}

TEST_F(World, CrystalPlantWorldsFollowTheirOwnPlants) {
    // Set by hand, since puzzle 6 is still shut and "c1" would not open by itself.
    save.OpenedWorldsNames = "1|c1|";
    rate({101}, 3);
    rate({102}, 2);
    EXPECT_TRUE(OpenNewWorld(save, saves, levels).empty());
    rate({111}, 1);  // 3 + 2 + 1 = 6 = 3 x 2 puzzles of "c1"
    auto opened = OpenNewWorld(save, saves, levels);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (WorldOpening{"c2", "Next page puzzles Unlocked", "Worldc2Sprite", 111}));
}

TEST_F(World, SecretWorldsOpenByCompletedAchievements) {
    // The limits are 4, 8 and 12 completed achievements. The values sit on each limit and just
    // below the first two, so a comparison that is off by one fails.
    const struct {
        int completed;
        const char* list;
    } cases[] = {{3, "1|"}, {4, "1|s1|"}, {7, "1|s1|"}, {8, "1|s1|s2|"}, {12, "1|s1|s2|s3|"}};
    for (const auto& c : cases) {
        AchievmentSaveCls s;
        s.CompletedAchievmentsAcount = c.completed;
        OpenNewWorld(s, saves, levels);
        EXPECT_EQ(*s.OpenedWorldsNames, c.list) << c.completed;
    }
}

// Each secret world lights its marker on the achievement panel when it opens, and a save whose
// secret world was opened without the marker gets it on the next check (without a second message).
TEST_F(World, SecretWorldsSetTheirPanelMarkers) {
    save.CompletedAchievmentsAcount = 8;
    OpenNewWorld(save, saves, levels);
    EXPECT_TRUE(save.SecretLevelSet1Opened);
    EXPECT_TRUE(save.SecretLevelSet2Opened);
    EXPECT_FALSE(save.SecretLevelSet3Opened);

    AchievmentSaveCls old;
    old.OpenedWorldsNames = "1|s1|";
    // 5 lies between the 4 needed for "s1" and the 8 for "s2", so no new world is due and only the
    // marker can change.
    old.CompletedAchievmentsAcount = 5;
    EXPECT_TRUE(OpenNewWorld(old, saves, levels).empty());
    EXPECT_TRUE(old.SecretLevelSet1Opened);
    EXPECT_FALSE(old.SecretLevelSet2Opened);
    EXPECT_EQ(*old.OpenedWorldsNames, "1|s1|");
}

// The repair has to put "1|" back before new worlds are added; otherwise the list would hold "s1"
// without the first world.
TEST_F(World, AbsentListIsRepairedToANewSavesList) {
    save.OpenedWorldsNames.reset();
    save.CompletedAchievmentsAcount = 4;
    OpenNewWorld(save, saves, levels);
    EXPECT_EQ(*save.OpenedWorldsNames, "1|s1|");
}

TEST_F(World, TheFirstVisitOpensPuzzleOneAndTheLowestBonusPuzzleByNumber) {
    // Bonus records out of number order: the lowest number opens, not the first record.
    auto late = std::make_shared<LevelSaveInfoCls>(305, "b1");
    std::vector<LevelSaveInfoList::Record> records{late};  // 305 first, before 301
    // The pointers are copied, not the records, so rec() and late still reach the same objects
    // that the new list holds.
    records.insert(records.end(), saves.begin(), saves.end());
    saves = LevelSaveInfoList(std::move(records), 0, saves.version());
    // The first value tells whether puzzle 1 was opened, the second whether the bonus puzzle was.
    // The later calls show that the two are decided separately.
    EXPECT_EQ(OpenFirstPuzzles(save, saves), (FirstVisitChanges{true, true}));
    EXPECT_FALSE(save.VeryFirstTimeLevelSelect);
    EXPECT_TRUE(rec(1).IsEnable);
    EXPECT_TRUE(rec(301).IsEnable);
    EXPECT_FALSE(late->IsEnable);
    EXPECT_FALSE(rec(2).IsEnable);
    // Later visits change nothing...
    EXPECT_EQ(OpenFirstPuzzles(save, saves), (FirstVisitChanges{false, false}));
    // ...unless the bonus world was shut after the first visit (an older game's save).
    rec(301).IsEnable = false;
    EXPECT_EQ(OpenFirstPuzzles(save, saves), (FirstVisitChanges{false, true}));
    EXPECT_TRUE(rec(301).IsEnable);
    EXPECT_FALSE(late->IsEnable);
}

TEST_F(World, OverlayOnANewSave) {
    struct Case {
        GlobalManager::Campaign campaign;
        const char* page;
        bool closed, plant, achievement, crystal;
        std::optional<std::string> plantText, achievementText;
        const char *saved, *total;
    };
    using C = GlobalManager::Campaign;
    // On this new save the required plants count the worlds before the page: 6 puzzles give 18 for
    // "2", 8 give 24 for "3", and 9 give 27 for "4". The crystal pages count crystal puzzles
    // alone, so "c2" needs 6 and "c4" 12. The last column is 3 times all puzzles of the campaign.
    // "c1" has no count, as it opens with puzzle 6.
    const Case cases[] = {
        {C::Orus, "1", false, true, false, false, std::nullopt, std::nullopt, "0", "30"},
        {C::Orus, "2", true, true, false, false, "0/18", std::nullopt, "0", "30"},
        {C::Orus, "3", true, true, false, false, "0/24", std::nullopt, "0", "30"},
        {C::Orus, "4", true, true, false, false, "0/27", std::nullopt, "0", "30"},
        {C::Crystal, "c1", true, false, false, true, std::nullopt, std::nullopt, "0", "15"},
        {C::Crystal, "c2", true, true, false, false, "0/6", std::nullopt, "0", "15"},
        {C::Crystal, "c4", true, true, false, false, "0/12", std::nullopt, "0", "15"},
        {C::SecretLevel, "s1", true, false, true, false, std::nullopt, "0/4", "0", "9"},
        {C::SecretLevel, "s2", true, false, true, false, std::nullopt, "0/8", "0", "9"},
        {C::SecretLevel, "s3", true, false, true, false, std::nullopt, "0/12", "0", "9"},
        {C::Bonus, "b1", false, false, false, false, std::nullopt, std::nullopt, "0", "3"},
        {C::Orus, "", false, true, false, false, std::nullopt, std::nullopt, "0", "30"},  // no buttons
    };
    for (const Case& c : cases) {
        auto v = plantSave_ThisWorldIsClosedStuff(save, saves, c.campaign, c.page);
        SCOPED_TRACE(c.page);
        EXPECT_EQ(v.ThisWorldIsClosed, c.closed);
        // Not the same as being closed: page "1" is open and still has this flag set, with no text
        // beside it.
        EXPECT_EQ(v.PlantShown, c.plant);
        EXPECT_EQ(v.AchievementShown, c.achievement);
        EXPECT_EQ(v.CrystalC1Shown, c.crystal);
        EXPECT_EQ(v.PlantText, c.plantText);
        EXPECT_EQ(v.AchievementText, c.achievementText);
        EXPECT_EQ(v.PlantSavedText, c.saved);
        EXPECT_EQ(v.PlantSavedTotalText, c.total);
    }
}

TEST_F(World, OverlayCountsFollowTheRecords) {
    rate({1, 2}, 3);
    rate({16}, 1);
    save.OpenedWorldsNames = "1|2|";
    save.CompletedAchievmentsAcount = 5;
    // Two puzzles with 3 plants and one with 1 make 7, out of 3 x 8 puzzles in worlds "1" and "2".
    auto v = plantSave_ThisWorldIsClosedStuff(save, saves, GlobalManager::Campaign::Orus, "3");
    EXPECT_EQ(v.PlantText, "7/24");
    EXPECT_EQ(v.PlantSavedText, "7");
    EXPECT_TRUE(v.ThisWorldIsClosed);
    v = plantSave_ThisWorldIsClosedStuff(save, saves, GlobalManager::Campaign::Orus, "2");
    // 7 plants are short of the 18 that world "2" asks for, yet it shows as open: the saved list
    // decides, not the current count.
    EXPECT_FALSE(v.ThisWorldIsClosed);
    v = plantSave_ThisWorldIsClosedStuff(save, saves, GlobalManager::Campaign::SecretLevel, "s2");
    EXPECT_EQ(v.AchievementText, "5/8");
}

}  // namespace
