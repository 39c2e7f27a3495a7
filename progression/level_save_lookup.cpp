/*
 * Connects puzzle numbers, template names and save records. GetLeveLSaveInfo searches the records
 * first and creates one from a matching template only when that fails; makeAllLevelSavesInfos runs
 * it for each template, so repeating the call adds no duplicates.
 */
#include "progression/level_save_lookup.h"

#include <charconv>

#include "platform/log.h"

namespace hexheal {

std::optional<std::int32_t> parseLevelNumber(std::string_view name) {
    std::int32_t value = 0;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, value);
    // Parsing must consume the whole name: "12a" stops early and is refused, as are "+12", " 12"
    // and values beyond int32.
    if (name.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::shared_ptr<LevelSaveInfoCls> GetLeveLSaveInfo(LevelSaveInfoList& saves, std::span<const LevelTemplateInfo> levels,
                                                   std::int32_t levelNumber) {
    for (const auto& r : saves)
        if (r && r->LevelNumber == levelNumber) return r;
    const std::string text = std::to_string(levelNumber);
    for (const auto& level : levels) {
        // Names are matched as text, so number 7 finds "7" but not "07".
        if (level.objectName != text) continue;
        auto record = std::make_shared<LevelSaveInfoCls>(levelNumber, level.WorldName);
        // The list and the caller share this record, so later changes by the caller show up in the
        // list.
        saves.Add(record);
        return record;
    }
    hx::Log::error("No save record and no puzzle for level number " + text);
    return nullptr;
}

void makeAllLevelSavesInfos(LevelSaveInfoList& saves, std::span<const LevelTemplateInfo> levels) {
    for (const auto& level : levels) {
        auto number = parseLevelNumber(level.objectName);
        if (!number) {
            hx::Log::error("Puzzle template '" + level.objectName +
                           "' is not named by a decimal number; it gets no save record");
            continue;
        }
        GetLeveLSaveInfo(saves, levels, *number);
    }
}

void temporaryEnableAllLevels(LevelSaveInfoList& saves) {
    for (const auto& r : saves)
        if (r) r->IsEnable = true;
}

}  // namespace hexheal
