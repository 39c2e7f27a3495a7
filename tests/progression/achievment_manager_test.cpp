/*
 * Runs the achievement manager against a host that only records what it is asked to do. Records go
 * into the global manager's list, UpdateAchievments() judges them together with the achievement
 * save, and the tests then read the host's call log, the messages it was shown and the save. The
 * order of the host calls is part of what is checked, not just their number.
 */
#include "progression/achievment_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "progression/global_manager.h"

using namespace hexheal;

namespace {

// All three actions write to one log, so their order can be compared as a single list. shown keeps
// only the latest messages.
struct FakeController : ProgressionHost {
    std::vector<std::string> calls;
    std::vector<MassageRequest> shown;
    bool IsMassageWindowActive() const override { return false; }
    void ShowMassage(std::vector<MassageRequest> m) override {
        calls.push_back("show");
        shown = std::move(m);
    }
    void SaveAchievmentInfo() override { calls.push_back("save"); }
    void OpenNewWorld() override { calls.push_back("worlds"); }
};

struct Manager : ::testing::Test {
    hx::Engine engine;
    FakeController controller;
    AchievmentManagerCls* manager = nullptr;
    GlobalManager* gm = nullptr;
    void SetUp() override {
        gm = GlobalManager::Instance();
        // A fresh achievement save for each test, so flags and the count start from nothing
        // completed.
        gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>();
        manager = &hx::GameObject::create("AchievmentManager").addComponent<AchievmentManagerCls>();
        manager->GameManager = &controller;
        manager->AchievementAchievevedMassageSprite = "AchievementSprite";
    }
};

TEST_F(Manager, NothingCompletedWritesAndShowsNothing) {
    gm->LevelsSaveInfo.Add(std::make_shared<LevelSaveInfoCls>(1, "1"));
    manager->UpdateAchievments();
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_FALSE(manager->somethingChanged);
}

TEST_F(Manager, CompletionsAreSavedShownAsOneListAndLetWorldsOpen) {
    auto rec = std::make_shared<LevelSaveInfoCls>(2, "1");
    rec->LoseCount = 10;
    gm->LevelsSaveInfo.Add(rec);
    gm->AchievmentsSave->CleanedBlocksCountInwinningGames = 25000;
    manager->UpdateAchievments();
    // Two achievements complete, yet each host call is made once: both messages travel in one
    // list, after the save and before the worlds are opened.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"save", "show", "worlds"}));
    EXPECT_EQ(controller.shown,
              (std::vector<MassageRequest>{{"AchievementSprite", "No Surrender: Lose 10 times in one puzzle!", true},
                                           {"AchievementSprite", "Heal 25,000 blocks in winning games", true}}));
    EXPECT_EQ(gm->AchievmentsSave->CompletedAchievmentsAcount, 2);
    EXPECT_TRUE(gm->AchievmentsSave->Died10TimeInOneLevel);
    EXPECT_TRUE(manager->spriteMassagesToBeShowen.empty());  // the list handed over is not reused
    controller.calls.clear();
    // The records still meet both conditions. The flags already set in the save keep them from
    // being reported or counted again.
    manager->UpdateAchievments();
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_EQ(gm->AchievmentsSave->CompletedAchievmentsAcount, 2);
}

}  // namespace
