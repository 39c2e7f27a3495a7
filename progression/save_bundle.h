#pragma once
// Both save files in one file, to take the player's progress to another browser, phone or computer
// ("Export save" / "Import save" in the browser's options, `hexheal-save export` / `import` on the
// desktop). The file is text, so that it survives mail and messengers:
//
//   hexheal saves 1
//   OruLevelsInfoSave173.dat <size> <crc32, 8 hex digits>
//   <the file's bytes in base64, one line>
//   OruAchievmentSave173.dat <size> <crc32>
//   <base64>
//
// The parts are the save files byte for byte, so they are read back by the game's own save reader: a
// file that is not such a bundle, has a part missing, damaged or not of this game, is refused whole
// with a message, and nothing is changed.

#include <optional>
#include <string>
#include <string_view>

#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"

namespace hexheal {

inline constexpr std::string_view kSaveBundleHeader = "hexheal saves 1";
inline constexpr const char* kLevelsSaveName = "OruLevelsInfoSave173.dat";
inline constexpr const char* kAchievmentsSaveName = "OruAchievmentSave173.dat";
// Far above two full save files in base64.
inline constexpr std::size_t kSaveBundleLimit = std::size_t{4} << 20;

struct SaveBundle {
    LevelSaveInfoList levels;
    AchievmentSaveCls achievments;
};

std::string encodeSaveBundle(const LevelSaveInfoList& levels, const AchievmentSaveCls& achievments);
// The two records of a bundle, or nullopt and *error (one sentence for the player) when it is refused.
std::optional<SaveBundle> decodeSaveBundle(std::string_view text, std::string* error);

// The bundle of the saves in a data folder, read as the game reads them at start (the check files pick
// the generation; a missing file gives the defaults).
std::string exportSaveFolder(const std::string& folder);
// Reads a bundle and, when it is accepted, writes both saves into the folder through the game's save path
// (check files and previous generations follow); false and *error when refused or not written.
bool importSaveFolder(std::string_view text, const std::string& folder, std::string* error);

}  // namespace hexheal
