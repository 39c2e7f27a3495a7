#pragma once
// Re-judges the achievements whenever progress may have changed (scene start, a win, a loss, a
// hint spent, the first hidden block found, opening the achievement panel): completes those whose
// condition now holds, announces them, saves, and lets world unlocking react, since the secret
// worlds open by the number of completed achievements.

#include <string>
#include <vector>

#include "platform/component.h"
#include "progression/date_time.h"
#include "progression/massage_request.h"
#include "progression/progression_host.h"

namespace hexheal {

class AchievmentManagerCls : public hx::Component {
public:
    ProgressionHost* GameManager = nullptr;  // the main scene's controller (scene)
    std::string SecretLevelSet1OpenedMassage, SecretLevelSet2OpenedMassage, SecretLevelSet3OpenedMassage;
    std::string AchievementAchievevedMassageSprite;  // picture of every achievement message
    bool somethingChanged = false;
    std::vector<MassageRequest> spriteMassagesToBeShowen;

    // Judges over GlobalManager's records at the present local time.
    void UpdateAchievments();
    void UpdateAchievments(DateTime now);

    // Sets one flag of the global record, counts it when `isAchievment`, and queues its message.
    void makeItCompleted(bool& achievment, const std::string& massage, bool isAchievment);
};

}  // namespace hexheal
