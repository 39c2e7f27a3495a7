#pragma once
// The byte layout of the two save files: the global record ("/OruAchievmentSave173.dat") and the
// list of per-puzzle records ("/OruLevelsInfoSave173.dat"), each one .NET binary object graph.

#include <optional>
#include <string>
#include <string_view>

#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"

namespace save_format {

inline constexpr std::string_view kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::string encodeAchievments(const AchievmentSaveCls& save);
// Records that appear twice in the list are written once and referenced; equal world names are
// written once and referenced after that.
std::string encodeLevelSaves(const LevelSaveInfoList& list);

// Nothing and *error set when the bytes are not such a file.
std::optional<AchievmentSaveCls> decodeAchievments(std::string_view bytes, std::string* error);
std::optional<LevelSaveInfoList> decodeLevelSaves(std::string_view bytes, std::string* error);

}  // namespace save_format
