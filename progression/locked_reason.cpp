/*
 * Works out the sentence a player sees for a closed puzzle or story page. The puzzle number is
 * first resolved to its world through the level table. A closed world then gives its own reason: a
 * fixed text, missing achievements or missing plants. When the world is open, or none of those
 * reasons fits, the text names the puzzle before it.
 */
#include "progression/locked_reason.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "progression/world_unlock.h"

namespace hexheal {

namespace {

constexpr std::string_view kOrusWorlds[] = {"1", "2", "3", "4"};
constexpr std::string_view kCrystalWorlds[] = {"c1", "c2", "c3", "c4"};

std::string more(std::int32_t n, const char* one, const char* many, const char* then) {
    return std::to_string(n) + " more " + (n == 1 ? one : many) + then;
}

// A level without a world name gives an empty string, while an unknown number gives nullopt.
std::optional<std::string> worldOf(std::span<const LevelTemplateInfo> levels, std::int32_t number) {
    for (const auto& l : levels)
        if (parseLevelNumber(l.objectName) == number) return l.WorldName.value_or(std::string());
    return std::nullopt;
}

}  // namespace

std::string LockedLevelReason(const AchievmentSaveCls& save, const LevelSaveInfoList& saves,
                              std::span<const LevelTemplateInfo> levels, std::int32_t levelNumber) {
    const std::optional<std::string> world = worldOf(levels, levelNumber);
    if (!world) return {};
    if (!IsWorldOpened(save, *world)) {
        if (*world == "c1") return "Open puzzle 6 of the main puzzles to start the crystal puzzles";
        const std::int32_t needed[] = {4, 8, 12};
        const char* secret[] = {"s1", "s2", "s3"};
        // With 5 achievements done, s2 asks for max(1, 8 - 5) = 3 more; the floor of 1 keeps the
        // text from asking for zero or fewer.
        for (int i = 0; i < 3; ++i)
            if (*world == secret[i])
                return "Complete " + more(std::max(1, needed[i] - save.CompletedAchievmentsAcount), "achievement",
                                          "achievements", " to open");
        if (auto need = NeededPlantFor(saves, *world)) {
            const bool crystal = world->front() == 'c';
            const std::int32_t have = crystal ? PlantSum(saves, kCrystalWorlds) : PlantSum(saves, kOrusWorlds);
            return "Save " + more(std::max(1, *need - have), "plant", "plants", " to open");
        }
    }
    // An open world's puzzles open one after another, each when the one before it is healed.
    if (worldOf(levels, levelNumber - 1) == world) return "Heal puzzle " + std::to_string(levelNumber - 1) + " to open";
    return "Heal the puzzles before it to open";
}

std::string LockedStoryPageReason(std::int32_t pageNumber) {
    // Pages 8 and 9 come with the first win of puzzle 15, pages 10 to 13 with that of puzzle 44.
    return pageNumber <= 9 ? "Heal puzzle 15 to read on" : "Heal puzzle 44 to read on";
}

}  // namespace hexheal
