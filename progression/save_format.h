#pragma once
// The byte layout of the two save files: the global record ("/OruAchievmentSave173.dat") and the
// list of per-puzzle records ("/OruLevelsInfoSave173.dat"), each one .NET binary object graph.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"
#include "progression/nrbf.h"

namespace hexheal {

namespace save_format {

inline constexpr std::string_view kLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// One field of a save record: its name in the files and the member that holds it. The member's
// type is the field's type in the files: bool Boolean, int32 Int32, float Single, string String
// (absent is a null), date-time DateTime.
template <class R>
struct Field {
    const char* name;
    std::variant<bool R::*, std::int32_t R::*, float R::*, std::optional<std::string> R::*, DateTime R::*> member;
};

// Each record's fields in file order. These tables are the only list of the records' fields: the
// file reader and writer below and hexheal-save's JSON all walk them, so a field added here is
// read, written and shown everywhere.
std::span<const Field<AchievmentSaveCls>> achievmentFields();
std::span<const Field<LevelSaveInfoCls>> levelFields();

// Calls visit(field, value) for each field of the record in file order, value a reference to the
// member of the field's type.
template <class R, class F>
void forEachField(R& record, std::span<const Field<std::remove_const_t<R>>> fields, F&& visit) {
    for (const auto& f : fields) std::visit([&](auto member) { visit(f, record.*member); }, f.member);
}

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
