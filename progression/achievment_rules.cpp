/*
 * Decides which achievements the puzzle records and the healed-block count now satisfy.
 * JudgeAchievments works in two passes: it tries each record against rows 0 to 2 through
 * RecordRowHolds, then tries rows 3 to 11 against the whole list through ListRowHolds, which
 * relies on the counting functions. The row index ties kAchievmentRows to both switches, so
 * reordering the table means renumbering the cases. A row whose flag is already set is skipped
 * before its condition is tested.
 */
#include "progression/achievment_rules.h"

#include <algorithm>
#include <map>

namespace hexheal {

// UpdateAchievments finds the row of a returned text by comparing strings, so each text must be
// unique; two equal ones would both be completed.
const AchievmentRow kAchievmentRows[12] = {
    {&AchievmentSaveCls::Died10TimeInOneLevel, "No Surrender: Lose 10 times in one puzzle!"},
    {&AchievmentSaveCls::FirstPerfectLevel, "First Perfect puzzle"},
    {&AchievmentSaveCls::Win1LevelAtFirstTry, "Won at first try"},
    {&AchievmentSaveCls::Win50PerfectLevel, "Solve 50 perfect puzzles"},
    {&AchievmentSaveCls::Win10LevelsWith1ExtraDrop, "Solve 10 puzzles with one drop remaining"},
    {&AchievmentSaveCls::Win20LevelsInOneDay, "Solve 20 puzzles in one day"},
    {&AchievmentSaveCls::Clean20000BlocksInWinningGames, "Heal 25,000 blocks in winning games"},
    {&AchievmentSaveCls::Clean40000BlocksInWinningGames, "Heal 50,000 blocks in winning games"},
    {&AchievmentSaveCls::SeventhyLevelsPerfect, "70 perfect puzzles"},
    {&AchievmentSaveCls::OneWorldAllPerfect, "One page with all perfect puzzles"},
    {&AchievmentSaveCls::HiddenBlock15Found, "Find all hidden blocks in winning puzzles"},
    {&AchievmentSaveCls::PerfectS2Puzzles, "Save all the plants in 4 secret puzzles"},
};

namespace {

bool Perfect(const LevelSaveInfoCls& r) { return r.GreenCount == 3; }

template <class Pred>
std::int32_t CountIf(const LevelSaveInfoList& saves, Pred pred) {
    std::int32_t n = 0;
    // The list may hold null entries; they are passed over and never reach the predicate.
    for (const auto& rec : saves)
        if (rec && pred(*rec)) ++n;
    return n;
}

bool RecordRowHolds(int row, const LevelSaveInfoCls& r) {
    switch (row) {
        case 0:
            return r.LoseCount >= 10;
        case 1:
            return r.LevelNumber != 1 && Perfect(r);
        case 2:
            // A puzzle that was never won can also have no losses, so the rating above 0 is what
            // proves a win.
            return r.LevelNumber != 1 && r.LoseCount == 0 && r.GreenCount > 0;
        default:
            return false;
    }
}

bool ListRowHolds(int row, const AchievmentSaveCls& save, const LevelSaveInfoList& saves, DateTime now) {
    switch (row) {
        case 3:
            return PerfectRecordCount(saves) >= 50;
        case 4:
            return ExtraDropWinCount(saves) >= 10;
        case 5:
            return WinsWithinOneDay(saves, now) >= 20;
        case 6:
            // The limits follow the announced texts, 25,000 and 50,000, not the figures in the
            // flags' names.
            return save.CleanedBlocksCountInwinningGames >= 25000;
        case 7:
            return save.CleanedBlocksCountInwinningGames >= 50000;
        case 8:
            return PerfectRecordCount(saves) >= 70;
        case 9:
            return isOneWorldAllPerfect(saves);
        case 10:
            return HiddenBlocksFoundInWins(saves) >= 24;
        case 11:
            // Both worlds must reach two: three perfect puzzles in s1 and one in s2 make four but
            // do not complete the row.
            return PerfectRecordCount(saves, "s1") >= 2 && PerfectRecordCount(saves, "s2") >= 2;
        default:
            return false;
    }
}

}  // namespace

std::int32_t PerfectRecordCount(const LevelSaveInfoList& saves) { return CountIf(saves, Perfect); }

std::int32_t PerfectRecordCount(const LevelSaveInfoList& saves, std::string_view world) {
    return CountIf(saves, [&](const LevelSaveInfoCls& r) { return r.WorldName == world && Perfect(r); });
}

std::int32_t ExtraDropWinCount(const LevelSaveInfoList& saves) {
    return CountIf(saves, [](const LevelSaveInfoCls& r) { return r.MostDropsRemainingWhenWinning > 0; });
}

std::int32_t WinsWithinOneDay(const LevelSaveInfoList& saves, DateTime now) {
    // One day is 864,000,000,000 ticks. The comparison below is strict, so a win exactly 24 hours
    // old is out. A record keeps one win date, so this counts puzzles, and winning the same one
    // twice adds 1.
    const std::int64_t since = now.ticks() - DateTime::kTicksPerSecond * 86400;
    return CountIf(
        saves, [&](const LevelSaveInfoCls& r) { return r.LastWinDate.ticks() != 0 && r.LastWinDate.ticks() > since; });
}

std::int32_t HiddenBlocksFoundInWins(const LevelSaveInfoList& saves) {
    return CountIf(saves, [](const LevelSaveInfoCls& r) { return r.GreenCount > 0 && r.HiddenBlockFound; });
}

std::int32_t HiddenBlocksFound(const LevelSaveInfoList& saves) {
    return CountIf(saves, [](const LevelSaveInfoCls& r) { return r.HiddenBlockFound; });
}

bool isOneWorldAllPerfect(const LevelSaveInfoList& saves) {
    // An absent world name is a group of its own, like any other name.
    std::vector<std::optional<std::string>> order;
    std::map<std::optional<std::string>, std::pair<int, int>> groups;  // perfect, all
    for (const auto& rec : saves) {
        if (!rec) continue;
        auto [it, fresh] = groups.try_emplace(rec->WorldName, 0, 0);
        if (fresh) order.push_back(rec->WorldName);
        it->second.first += Perfect(*rec) ? 1 : 0;
        it->second.second += 1;
    }
    // A group exists only once a record has been put in it, so 0 of 0 cannot pass as perfect, and
    // an empty list gives false. With 2 perfect of 3 a world fails; with 3 of 3 it passes.
    return std::any_of(order.begin(), order.end(), [&](const auto& name) {
        auto [perfect, all] = groups[name];
        return perfect == all;
    });
}

std::vector<std::string> JudgeAchievments(AchievmentSaveCls& save, const LevelSaveInfoList& saves, DateTime now) {
    std::vector<std::string> completed;
    // Callers test the flag first; setting it here stops a later record from completing and
    // counting the same row again.
    auto complete = [&](const AchievmentRow& row) {
        save.*row.flag = true;
        save.CompletedAchievmentsAcount += 1;
        completed.emplace_back(row.massage);
    };
    // Records are the outer loop, so texts come out by record before row: a first-try win listed
    // ahead of a puzzle lost ten times announces row 2 before row 0.
    for (const auto& rec : saves) {
        if (!rec) continue;
        for (int row = 0; row < 3; ++row)
            if (!(save.*kAchievmentRows[row].flag) && RecordRowHolds(row, *rec)) complete(kAchievmentRows[row]);
    }
    for (int row = 3; row < 12; ++row)
        if (!(save.*kAchievmentRows[row].flag) && ListRowHolds(row, save, saves, now)) complete(kAchievmentRows[row]);
    return completed;
}

}  // namespace hexheal
