#pragma once
// Why a puzzle or a story page is still locked, in the words the player reads when tapping it:
// "Save N more plants to open" for a world that opens with plants, the achievements still needed for
// a secret world, the puzzle 6 that starts the crystal puzzles, the puzzle before it in an open world,
// the puzzle that brings a story page.

#include <cstdint>
#include <span>
#include <string>

#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"
#include "progression/level_save_lookup.h"

namespace hexheal {

// The reason puzzle `levelNumber` (of the puzzles `levels`) is closed in these records; empty when the
// puzzle is unknown.
std::string LockedLevelReason(const AchievmentSaveCls& save, const LevelSaveInfoList& saves,
                              std::span<const LevelTemplateInfo> levels, std::int32_t levelNumber);

// The reason story page `pageNumber` (counted from 0) is closed.
std::string LockedStoryPageReason(std::int32_t pageNumber);

}  // namespace hexheal
