#pragma once
// The twelve achievements, judged over the per-puzzle records and the running count of healed
// blocks, never from events: an achievement whose condition holds in the records is granted at the
// next judgement, however the records came to hold it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progression/achievment_save.h"
#include "progression/date_time.h"
#include "progression/level_save_info_list.h"

namespace hexheal {

// One achievement: its flag in the global record and the text announcing it.
struct AchievmentRow {
    bool AchievmentSaveCls::*flag;
    const char* massage;
};

// In evaluation order (rows 1 to 3 are judged record by record, then 4 to 12 over the whole list).
extern const AchievmentRow kAchievmentRows[12];

// Counts shared by the judgement and the achievement panel. `now` is the present local time; a win
// counts as "within one day" when its ticks are later than now minus 24 hours (an unset date never).
std::int32_t PerfectRecordCount(const LevelSaveInfoList& saves);
std::int32_t PerfectRecordCount(const LevelSaveInfoList& saves, std::string_view world);
std::int32_t ExtraDropWinCount(const LevelSaveInfoList& saves);
std::int32_t WinsWithinOneDay(const LevelSaveInfoList& saves, DateTime now);
std::int32_t HiddenBlocksFoundInWins(const LevelSaveInfoList& saves);
std::int32_t HiddenBlocksFound(const LevelSaveInfoList& saves);

// Some world has all its records perfect (worlds grouped by name in order of first appearance).
bool isOneWorldAllPerfect(const LevelSaveInfoList& saves);

// Completes every achievement not yet completed whose condition now holds: sets its flag, adds one
// to CompletedAchievmentsAcount and returns its text, in evaluation order. Nothing completed: empty.
std::vector<std::string> JudgeAchievments(AchievmentSaveCls& save, const LevelSaveInfoList& saves, DateTime now);

}  // namespace hexheal
