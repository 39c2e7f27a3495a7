/*
 * Exercises the achievements panel against a faked host: what opening and closing it does, and
 * what its items, counters and markers show. A test writes to the saved records and the
 * achievement save, then either opens the panel and steps the engine or calls Refresh with a
 * chosen time, and reads the widgets back. Records and save are reached through the GlobalManager
 * singleton, so the fixture replaces both before each test. Opening judges the achievements at
 * once, whereas the first-time explanations come with the first frame after it. Tests that are not
 * about those explanations call seenBefore() first, or an extra message would reach the host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/achievment_panel_items.h"
#include "frontend/achievments_panel.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progression/achievment_manager.h"
#include "progression/global_manager.h"
#include "progression/progression_host.h"

#include "tests/support/fake_progression_host.h"

using namespace hexheal;
namespace {

using hexheal::AchievmentPanelItemsCls;
using hexheal::AchievmentsPanelCls;

constexpr double kDt = 0.02;
// One day in DateTime ticks, so a test can place a time as a whole number of days plus or minus an
// offset.
constexpr std::int64_t kDay = DateTime::kTicksPerSecond * 86400;

using FakeController = hexheal::test::FakeProgressionHost;

// Builds a fresh panel for each test, with the achievement manager, the host and the two level
// select objects wired to it. The engine is declared first, so it is constructed before the other
// members and destroyed after them.
struct AchievmentsPanel : ::testing::Test {
    hx::Engine engine;
    FakeController host;
    // Shared with GlobalManager: a flag set here by a test is the one the panel shows, and a flag
    // set by the judging can be read back here.
    std::shared_ptr<AchievmentSaveCls> save = std::make_shared<AchievmentSaveCls>();
    AchievmentManagerCls* manager = nullptr;
    hx::GameObject* levelSelectCanvas = nullptr;
    hx::GameObject* levelButtonManager = nullptr;
    // Names of the sounds asked for, in order. They pile up over a test, so a check either expects
    // the whole list or clears it first.
    std::vector<std::string> clips;
    hexheal::AchievmentsPanelScreen screen;
    AchievmentsPanelCls* panel = nullptr;

    // The record list is emptied here as well as in the destructor, so a test starts from no
    // records whatever ran before it in the same process.
    AchievmentsPanel() {
        GlobalManager* gm = GlobalManager::Instance();
        gm->AchievmentsSave = save;
        gm->LevelsSaveInfo = LevelSaveInfoList();
        manager = &hx::GameObject::create("GameManager").addComponent<AchievmentManagerCls>();
        manager->GameManager = &host;
        levelSelectCanvas = &hx::GameObject::create("LevelSelectCanvas");
        levelButtonManager = &hx::GameObject::create("LevelButtonManagerOrus");
        screen = hexheal::buildAchievmentsPanel(
            nullptr, *manager,
            {[this](const std::string& c) { clips.push_back(c); },
             [this] {
                 // The objects that opening the panel deactivates and closing it activates again.
                 // The lambda reads the members when it is called, not when the panel is built.
                 return std::vector<hx::GameObject*>{levelSelectCanvas, levelButtonManager};
             }});
        panel = screen.Panel;
    }
    ~AchievmentsPanel() override { GlobalManager::Instance()->LevelsSaveInfo = LevelSaveInfoList(); }

    // A record of puzzle `n` in world `world`.
    LevelSaveInfoCls& record(int n, std::string world = "1") {
        // The returned reference outlives the local pointer because the list holds a share of the
        // record. It must not be used after the list is replaced.
        auto r = std::make_shared<LevelSaveInfoCls>(n, world);
        GlobalManager::Instance()->LevelsSaveInfo.Add(r);
        return *r;
    }
    // Adds `count` records with consecutive puzzle numbers from `first`, each with the 3 greens
    // that count as perfect: perfect(3, "s1", 201) makes puzzles 201, 202 and 203.
    void perfect(int count, const std::string& world = "1", int first = 2) {
        for (int i = 0; i < count; ++i) record(first + i, world).GreenCount = 3;
    }
    // The panel's first opening is over: its explanations do not get in the way.
    void seenBefore() { save->VeryFirstTimeAchievmentPanel = false; }
    bool shownPanel() const { return screen.AchievmentCanvasCurrent->activeSelf(); }
    // "-" stands for an item that has no progress text at all, which keeps it apart from a text
    // that is present but empty.
    std::string progress(AchievmentPanelItemsCls* item) const { return item->ExtraInfo ? item->ExtraInfo->text : "-"; }
};

TEST_F(AchievmentsPanel, BuiltHiddenWithEveryItemAndLabel) {
    EXPECT_FALSE(shownPanel());
    // Each entry pairs two member pointers: `item` picks a field of the panel and `flag` the
    // matching field of the save. Walking the table covers an added achievement without touching
    // this test.
    for (const auto& f : AchievmentsPanelCls::kItemFlags) {
        AchievmentPanelItemsCls* item = panel->*f.item;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->image, item->gameObject().getComponent<hx::ui::Image>());
    }
    EXPECT_TRUE(panel->AchievmentCompletedTextGotten && panel->AchievmentCompletedTextAll && panel->HiddenBlockText);
    EXPECT_TRUE(panel->Completed4 && panel->Completed8 && panel->Completed12 && panel->AchievmentComppletedBar);
    // Only the counting achievements carry a progress text.
    for (auto* item :
         {panel->FirstPerfectLevel, panel->Win1LevelAtFirstTry, panel->Died10TimeInOneLevel, panel->OneWorldAllPerfect})
        EXPECT_EQ(item->ExtraInfo, nullptr);
    // These eight and the four above make twelve items, the total the panel's label shows once it
    // is open.
    for (auto* item : {panel->Win50PerfectLevel, panel->Win10LevelsWith1ExtraDrop, panel->Win20LevelsInOneDay,
                       panel->Clean25000BlocksInWinningGames, panel->Clean100000BlocksInWinningGames,
                       panel->SeventhyLevelsPerfect, panel->HiddenBlock15Found, panel->PerfectS2Puzzles})
        EXPECT_NE(item->ExtraInfo, nullptr);
}

// The record of 10 losses makes the first half meaningful: had the blocked opening judged
// anything, the flag would be set. The second half opens the panel with no message up, then raises
// one and tries to close.
TEST_F(AchievmentsPanel, OpeningAndClosingWhileAMessageIsShownDoNothing) {
    seenBefore();
    record(5).LoseCount = 10;  // would complete an achievement if judged
    host.massage = true;
    screen.ShowAchievments();
    EXPECT_FALSE(shownPanel());
    EXPECT_TRUE(levelSelectCanvas->activeSelf());
    EXPECT_TRUE(clips.empty());
    EXPECT_FALSE(save->Died10TimeInOneLevel);

    host.massage = false;
    screen.ShowAchievments();
    host.massage = true;
    // The successful opening played its click, which has to go before the silence of the blocked
    // close can be checked.
    clips.clear();
    screen.CloseAchievments();
    EXPECT_TRUE(shownPanel());
    EXPECT_FALSE(levelSelectCanvas->activeSelf());
    EXPECT_TRUE(clips.empty());
}

TEST_F(AchievmentsPanel, OpeningJudgesTheAchievementsAndTakesThePlaceOfLevelSelect) {
    seenBefore();
    record(5).LoseCount = 10;
    screen.ShowAchievments();
    EXPECT_EQ(clips, std::vector<std::string>{"ButtonClickClip"});
    EXPECT_TRUE(save->Died10TimeInOneLevel);
    EXPECT_EQ(save->CompletedAchievmentsAcount, 1);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0][0].text, "No Surrender: Lose 10 times in one puzzle!");
    EXPECT_TRUE(shownPanel());
    EXPECT_FALSE(levelSelectCanvas->activeSelf());
    EXPECT_FALSE(levelButtonManager->activeSelf());

    // The judging and the swap of screens were checked without a frame; the labels are read after
    // one, when the panel has run.
    engine.frame(kDt);
    EXPECT_EQ(panel->AchievmentCompletedTextGotten->text, "1");
    EXPECT_EQ(panel->AchievmentCompletedTextAll->text, "12");

    // The panel's back button.
    screen.AchievmentCanvasCurrent->findChild("BackButton")->getComponent<hx::ui::Button>()->click();
    EXPECT_EQ(clips, (std::vector<std::string>{"ButtonClickClip", "ButtonBackClickClip"}));
    EXPECT_FALSE(shownPanel());
    EXPECT_TRUE(levelSelectCanvas->activeSelf());
    EXPECT_TRUE(levelButtonManager->activeSelf());
}

// The save keeps its initial first-time flag here, as seenBefore() is not called. The first frame
// shows the explanations as one batch, clears the flag and saves once, and after reopening both
// counts must still be 1.
TEST_F(AchievmentsPanel, FirstOpeningExplainsThePanelOnce) {
    screen.ShowAchievments();
    EXPECT_TRUE(host.shown.empty());  // nothing to announce, and the panel has not run yet
    engine.frame(kDt);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], panel->AchievementFirstTimeMassages);
    EXPECT_GE(host.shown[0].size(), 2u);
    EXPECT_FALSE(save->VeryFirstTimeAchievmentPanel);
    EXPECT_EQ(host.achievmentSaves, 1);

    engine.frame(kDt);
    screen.CloseAchievments();
    screen.ShowAchievments();
    engine.frame(kDt);
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.achievmentSaves, 1);
}

TEST_F(AchievmentsPanel, MarkersLightUpWithTheirSecretWorldAndStayLit) {
    seenBefore();
    // Taken before anything opens, as the reference for a marker whose world stays shut.
    const hx::Color closed = panel->Completed8->color;
    save->SecretLevelSet1Opened = true;
    save->SecretLevelSet3Opened = true;
    screen.ShowAchievments();
    engine.frame(kDt);
    EXPECT_EQ(panel->Completed4->color, AchievmentsPanelCls::kSecretSetOpenedTint);
    EXPECT_EQ(panel->Completed8->color, closed);
    EXPECT_EQ(panel->Completed12->color, AchievmentsPanelCls::kSecretSetOpenedTint);
    // Lighting is one-way: clearing the flag afterwards does not bring the old colour back.
    save->SecretLevelSet1Opened = false;
    engine.frame(kDt);
    EXPECT_EQ(panel->Completed4->color, AchievmentsPanelCls::kSecretSetOpenedTint);
}

TEST_F(AchievmentsPanel, ItemsShowTheirFlags) {
    seenBefore();
    save->Clean20000BlocksInWinningGames = true;  // shown by the 25,000 item
    save->Died10TimeInOneLevel = true;
    screen.ShowAchievments();
    engine.frame(kDt);
    engine.frame(kDt);
    for (const auto& f : AchievmentsPanelCls::kItemFlags) {
        AchievmentPanelItemsCls* item = panel->*f.item;
        // std::shared_ptr has no ->* operator, hence the get(). Items whose flag was not set are
        // compared too, so a wrongly lit one fails.
        EXPECT_EQ(item->IsAchieved, save.get()->*f.flag) << item->gameObject().parent()->name();
        EXPECT_EQ(item->image->sprite, item->IsAchieved ? item->Achieved : item->NotAchieved);
    }
    EXPECT_TRUE(panel->Clean25000BlocksInWinningGames->IsAchieved);
    EXPECT_FALSE(panel->Clean100000BlocksInWinningGames->IsAchieved);
    EXPECT_TRUE(panel->Died10TimeInOneLevel->IsAchieved);
    // If both sprites were the same, the sprite comparison in the loop would pass whatever the
    // item showed.
    EXPECT_NE(panel->Died10TimeInOneLevel->Achieved, panel->Died10TimeInOneLevel->NotAchieved);
}

TEST_F(AchievmentsPanel, ProgressTextsCountEveryRecordUncapped) {
    seenBefore();
    perfect(57);  // puzzles 2 to 58, world "1"
    perfect(3, "s1", 201);
    perfect(1, "s2", 211);
    // The first 57 records were added from puzzle 2 on, so puzzle n sits at index n - 2. Puzzles 2
    // to 13 give the 12 of "12/10", and puzzles 2 to 4 below the 3 of "3/24".
    for (int n = 2; n < 14; ++n) GlobalManager::Instance()->LevelsSaveInfo[n - 2]->MostDropsRemainingWhenWinning = 1;
    for (int n = 2; n < 5; ++n) GlobalManager::Instance()->LevelsSaveInfo[n - 2]->HiddenBlockFound = true;
    record(300, "b1").HiddenBlockFound = true;  // found, but the puzzle was never won
    save->CleanedBlocksCountInwinningGames = 26000;

    // A fixed time passed to Refresh keeps the one-day count independent of the real clock. The
    // win half a day back counts although it lies before the day boundary at 700 * kDay, and the
    // one two days back does not, which gives "1/20".
    const DateTime now = DateTime::fromTicks(700 * kDay, DateTime::Kind::Local);
    GlobalManager::Instance()->LevelsSaveInfo[0]->LastWinDate =
        DateTime::fromTicks(700 * kDay - kDay / 2, DateTime::Kind::Local);
    GlobalManager::Instance()->LevelsSaveInfo[1]->LastWinDate =
        DateTime::fromTicks(700 * kDay - 2 * kDay, DateTime::Kind::Local);
    panel->Refresh(now);

    struct Case {
        AchievmentPanelItemsCls* item;
        const char* text;
    } cases[] = {
        {panel->Win50PerfectLevel, "61/50"},  // 57 + 3 + 1 perfect records
        {panel->SeventhyLevelsPerfect, "61/70"},
        {panel->Win10LevelsWith1ExtraDrop, "12/10"},
        {panel->Win20LevelsInOneDay, "1/20"},
        {panel->Clean25000BlocksInWinningGames, "26000/25000"},
        {panel->Clean100000BlocksInWinningGames, "26000/50000"},
        {panel->HiddenBlock15Found, "3/24"},
        {panel->PerfectS2Puzzles, "4/4"},  // three of "s1" and one of "s2": the achievement still waits
    };
    for (const Case& c : cases) EXPECT_EQ(progress(c.item), c.text) << c.item->gameObject().parent()->name();
    EXPECT_FALSE(panel->PerfectS2Puzzles->IsAchieved);
}

// The whole path for one achievement: opening judges the 57 records against the 50 needed and sets
// the flag, then the frame shows both the count and the achieved state.
TEST_F(AchievmentsPanel, FiftySevenPerfectPuzzles) {
    seenBefore();
    perfect(57);
    screen.ShowAchievments();
    engine.frame(kDt);
    EXPECT_EQ(progress(panel->Win50PerfectLevel), "57/50");
    EXPECT_TRUE(panel->Win50PerfectLevel->IsAchieved);
}

TEST_F(AchievmentsPanel, OneDayTextIsEmptyOnceAchieved) {
    seenBefore();
    const DateTime now = DateTime::fromTicks(900 * kDay, DateTime::Kind::Local);
    // The 60 is in ticks, not seconds, so these three wins fall just before `now`.
    for (int i = 0; i < 3; ++i)
        record(10 + i).LastWinDate = DateTime::fromTicks(900 * kDay - 60, DateTime::Kind::Local);
    panel->Refresh(now);
    EXPECT_EQ(progress(panel->Win20LevelsInOneDay), "3/20");
    save->Win20LevelsInOneDay = true;
    panel->Refresh(now);
    EXPECT_EQ(progress(panel->Win20LevelsInOneDay), "");
}

TEST_F(AchievmentsPanel, ProgressFollowsTheRecordsEveryFrameWhileShown) {
    seenBefore();
    screen.ShowAchievments();
    engine.frame(kDt);
    EXPECT_EQ(progress(panel->Clean25000BlocksInWinningGames), "0/25000");
    save->CleanedBlocksCountInwinningGames = 1234;
    record(7).GreenCount = 3;
    engine.frame(kDt);
    EXPECT_EQ(progress(panel->Clean25000BlocksInWinningGames), "1234/25000");
    EXPECT_EQ(progress(panel->Win50PerfectLevel), "1/50");
    // Closed, the panel does not run: the first opening's explanations wait for the next opening.
    screen.CloseAchievments();
    // Setting the flag again would bring up the explanations at the next frame if a closed panel
    // still ran.
    save->VeryFirstTimeAchievmentPanel = true;
    engine.frame(kDt);
    EXPECT_TRUE(host.shown.empty());
}

}  // namespace
