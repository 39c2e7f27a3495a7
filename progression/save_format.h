#pragma once
// The byte layout of the two save files: the global record ("/OruAchievmentSave173.dat") and the
// list of per-puzzle records ("/OruLevelsInfoSave173.dat"), each one .NET binary object graph.

#include <optional>
#include <string>
#include <string_view>

#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"
#include "progression/nrbf.h"

namespace hexheal {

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

// The same from a stream already parsed, for callers that look at one stream in several ways.
std::optional<AchievmentSaveCls> decodeAchievments(const nrbf::Document& doc, std::string* error);
std::optional<LevelSaveInfoList> decodeLevelSaves(const nrbf::Document& doc, std::string* error);
// Whether the stream's root is the levels list (a system class) rather than the global record.
bool isLevelSaves(const nrbf::Document& doc);

}  // namespace save_format

}  // namespace hexheal
