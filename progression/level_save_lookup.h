#pragma once
// Finding a puzzle's save record by its number, creating it on the spot when missing, and making
// sure every puzzle of the game has one. The scene controller owns the puzzle list and calls these
// with GlobalManager's LevelsSaveInfo.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "progression/level_save_info_list.h"

namespace hexheal {

// What the lookup needs of a puzzle template: its object name (the puzzle's number in decimal)
// and its WorldName.
struct LevelTemplateInfo {
    std::string objectName;
    std::optional<std::string> WorldName;
};

// The first record with this number; else a new record for the first puzzle whose object name is
// the number's decimal text, appended to `saves`. Nothing is written to disk. A number that
// matches neither gives nullptr and one error in the log.
std::shared_ptr<LevelSaveInfoCls> GetLeveLSaveInfo(LevelSaveInfoList& saves, std::span<const LevelTemplateInfo> levels,
                                                   std::int32_t levelNumber);

// GetLeveLSaveInfo for every puzzle in list order. A puzzle whose object name is not a decimal
// number gets no record and one error in the log.
void makeAllLevelSavesInfos(LevelSaveInfoList& saves, std::span<const LevelTemplateInfo> levels);

// Opens every record, in memory only (a maintenance aid; nothing in the game calls it).
void temporaryEnableAllLevels(LevelSaveInfoList& saves);

// The decimal number an object name stands for: optional '-' and digits only, within int32.
std::optional<std::int32_t> parseLevelNumber(std::string_view objectName);

}  // namespace hexheal
