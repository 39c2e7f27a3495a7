/*
 * Copies the global save record onto the panel's labels, markers and items. Each update passes the
 * local time to Refresh, which returns early until both the global manager and its achievement
 * record exist. It then writes the header totals, shows the first-opening messages if they are
 * still due, sets the items' achieved state through the pairs in kItemFlags and works out the
 * progress counts from the level records. Nothing is cached between calls, so a changed record
 * shows at the next update.
 */
#include "frontend/achievments_panel.h"

#include <string>

#include "frontend/achievment_panel_items.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progression/achievment_manager.h"
#include "progression/achievment_rules.h"
#include "progression/global_manager.h"

namespace hexheal {

using Panel = AchievmentsPanelCls;
using Save = AchievmentSaveCls;

// The two healing items carry the old thresholds in their names; they show the flags of 25,000 and
// 50,000 healed blocks.
const Panel::ItemFlag Panel::kItemFlags[12] = {
    {&Panel::FirstPerfectLevel, &Save::FirstPerfectLevel},
    {&Panel::Win1LevelAtFirstTry, &Save::Win1LevelAtFirstTry},
    {&Panel::Died10TimeInOneLevel, &Save::Died10TimeInOneLevel},
    {&Panel::OneWorldAllPerfect, &Save::OneWorldAllPerfect},
    {&Panel::Win50PerfectLevel, &Save::Win50PerfectLevel},
    {&Panel::Win10LevelsWith1ExtraDrop, &Save::Win10LevelsWith1ExtraDrop},
    {&Panel::Win20LevelsInOneDay, &Save::Win20LevelsInOneDay},
    {&Panel::Clean25000BlocksInWinningGames, &Save::Clean20000BlocksInWinningGames},
    {&Panel::Clean100000BlocksInWinningGames, &Save::Clean40000BlocksInWinningGames},
    {&Panel::SeventhyLevelsPerfect, &Save::SeventhyLevelsPerfect},
    {&Panel::HiddenBlock15Found, &Save::HiddenBlock15Found},
    {&Panel::PerfectS2Puzzles, &Save::PerfectS2Puzzles},
};

namespace {

void SetText(hx::ui::Text* label, const std::string& text) {
    if (label) label->text = text;
}

// The suffix carries the goal and is only text. The count is not capped, so 63 perfect levels read
// "63/50".
void Progress(AchievmentPanelItemsCls* item, std::int32_t count, const char* suffix) {
    if (item) SetText(item->ExtraInfo, std::to_string(count) + suffix);
}

}  // namespace

void AchievmentsPanelCls::update() { Refresh(DateTime::nowLocal()); }

void AchievmentsPanelCls::Refresh(DateTime now) {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm || !gm->AchievmentsSave) return;  // nothing read yet: nothing to show
    AchievmentSaveCls& save = *gm->AchievmentsSave;
    const LevelSaveInfoList& records = gm->LevelsSaveInfo;

    SetText(AchievmentCompletedTextAll, std::to_string(save.AchievmentTotalCount));
    SetText(AchievmentCompletedTextGotten, std::to_string(save.CompletedAchievmentsAcount));

    // A marker lights up once its world of secret puzzles is open; nothing dims it again.
    if (save.SecretLevelSet1Opened && Completed4) Completed4->color = kSecretSetOpenedTint;
    if (save.SecretLevelSet2Opened && Completed8) Completed8->color = kSecretSetOpenedTint;
    if (save.SecretLevelSet3Opened && Completed12) Completed12->color = kSecretSetOpenedTint;

    // This step runs every frame, so the flag alone keeps the messages from being shown again. It
    // is cleared before SaveAchievmentInfo is called, so the record already holds false when the
    // save is made.
    if (save.VeryFirstTimeAchievmentPanel) {
        ProgressionHost* host = AchievmentManager ? AchievmentManager->GameManager : nullptr;
        if (host) host->ShowMassage(AchievementFirstTimeMassages);
        save.VeryFirstTimeAchievmentPanel = false;
        if (host) host->SaveAchievmentInfo();
    }

    // f.item names a field of the panel and f.flag a field of the record, so one loop serves all
    // twelve. It must come before the progress texts, because the one-day item below reads the
    // IsAchieved set here.
    for (const ItemFlag& f : kItemFlags)
        if (AchievmentPanelItemsCls* item = this->*f.item) item->IsAchieved = save.*f.flag;

    const std::int32_t perfect = PerfectRecordCount(records);
    Progress(Win50PerfectLevel, perfect, "/50");
    Progress(Win10LevelsWith1ExtraDrop, ExtraDropWinCount(records), "/10");
    // The count is taken relative to `now`, so it is not a lasting total. Once the achievement is
    // held, the text is emptied instead.
    if (Win20LevelsInOneDay) {
        if (Win20LevelsInOneDay->IsAchieved)
            SetText(Win20LevelsInOneDay->ExtraInfo, "");
        else
            Progress(Win20LevelsInOneDay, WinsWithinOneDay(records, now), "/20");
    }
    Progress(Clean25000BlocksInWinningGames, save.CleanedBlocksCountInwinningGames, "/25000");
    Progress(Clean100000BlocksInWinningGames, save.CleanedBlocksCountInwinningGames, "/50000");
    Progress(SeventhyLevelsPerfect, perfect, "/70");
    Progress(HiddenBlock15Found, HiddenBlocksFoundInWins(records), "/24");
    Progress(PerfectS2Puzzles, PerfectRecordCount(records, "s1") + PerfectRecordCount(records, "s2"), "/4");
}

}  // namespace hexheal
