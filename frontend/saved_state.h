#pragma once
// The global save record as the front end reads it: the one GlobalManager holds, or, before the
// achievements file has been read, the values of a new save.

#include "progression/achievment_save.h"
#include "progression/global_manager.h"

namespace hexheal {

// The record held by GlobalManager, or null before the achievements file was read.
inline AchievmentSaveCls* SavedAchievments() {
    GlobalManager* gm = GlobalManager::Instance();
    return gm ? gm->AchievmentsSave.get() : nullptr;
}

// The record, or a new save's values when there is none yet.
inline const AchievmentSaveCls& SavedAchievmentsOrNew() {
    static const AchievmentSaveCls fresh;
    const AchievmentSaveCls* s = SavedAchievments();
    return s ? *s : fresh;
}

}  // namespace hexheal
