#pragma once
// Application-wide state that outlives scene loads: the two save records and the values that
// travel from the menu scene to the main scene. Reached through GlobalManager::Instance().

#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/singleton.h"
#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"

namespace hexheal {

class GlobalManager : public hx::Singleton<GlobalManager> {
public:
    enum class Platforms : std::int32_t { NotSet = 0, PC_Mac_Linux = 1, Android_IOS = 2, WebGL = 3 };
    // No member has the value 0.
    enum class Campaign : std::int32_t { Orus = 1, SecretLevel = 2, Crystal = 3, Bonus = 4 };

    // None until the achievements file has been read (SaveLoadCls::LoadAchievmentInfo).
    std::shared_ptr<AchievmentSaveCls> AchievmentsSave;
    LevelSaveInfoList LevelsSaveInfo;
    hx::Vec2 StandardSizeForCanvasResizing{1080.f, 1920.f};
    hx::ClipRef musicClip;
    float BackgroundMusicTime = 0.f;
    Campaign CurrentCampain = Campaign::Orus;
    Platforms Platform = Platforms::NotSet;
};

}  // namespace hexheal
