#include "progression/achievment_manager.h"

#include "platform/log.h"
#include "progression/achievment_rules.h"
#include "progression/global_manager.h"

namespace hexheal {

void AchievmentManagerCls::UpdateAchievments() { UpdateAchievments(DateTime::nowLocal()); }

void AchievmentManagerCls::UpdateAchievments(DateTime now) {
    somethingChanged = false;
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm || !gm->AchievmentsSave) {
        hx::Log::error("Achievements not judged: the achievements record has not been read");
        return;
    }
    AchievmentSaveCls& save = *gm->AchievmentsSave;
    // The rules complete and count the flags on a copy; each completion is then replayed here so the
    // flag, the count and the message go through makeItCompleted as one step.
    AchievmentSaveCls judged = save;
    for (const std::string& text : JudgeAchievments(judged, gm->LevelsSaveInfo, now)) {
        for (const auto& row : kAchievmentRows)
            if (text == row.massage) makeItCompleted(save.*row.flag, text, true);
    }
    if (somethingChanged && GameManager) {
        GameManager->PlayAchievementSound();
        GameManager->SaveAchievmentInfo();
        GameManager->ShowMassage(spriteMassagesToBeShowen);
        GameManager->OpenNewWorld();
    }
    spriteMassagesToBeShowen = {};
}

void AchievmentManagerCls::makeItCompleted(bool& achievment, const std::string& massage, bool isAchievment) {
    somethingChanged = true;
    achievment = true;
    if (isAchievment) {
        if (GlobalManager* gm = GlobalManager::Instance(); gm && gm->AchievmentsSave)
            gm->AchievmentsSave->CompletedAchievmentsAcount += 1;
    }
    spriteMassagesToBeShowen.push_back({AchievementAchievevedMassageSprite, massage, true});
}

}  // namespace hexheal
