/*
 * Opens worlds by rules held in step tables and works out what a closed page displays.
 * OpenNewWorld goes through the tables, tests each world not yet opened against plants, puzzle 6
 * or completed achievements, and hands each hit to WorldOpensutff, which extends the opened-world
 * list and enables puzzles. That list is the state the functions share: IsWorldOpened reads it
 * both before an opening and for the closed-page view. The view itself changes no record and
 * counts plants with the same helpers as the openings.
 */
#include "progression/world_unlock.h"

#include <algorithm>

#include "platform/log.h"

namespace hexheal {

namespace {

// The closing "|" matters because WorldOpensutff appends straight after it: "1|" becomes "1|2|".
constexpr std::string_view kNewSaveWorlds = "1|";

// The view points into the save's own string when there is one, so it must not be used after
// OpenedWorldsNames is assigned.
std::string_view OpenedList(const AchievmentSaveCls& save) {
    return save.OpenedWorldsNames ? std::string_view(*save.OpenedWorldsNames) : kNewSaveWorlds;
}

bool InWorlds(const LevelSaveInfoCls& rec, std::span<const std::string_view> worlds) {
    if (!rec.WorldName) return false;
    return std::find(worlds.begin(), worlds.end(), std::string_view(*rec.WorldName)) != worlds.end();
}

// One row per world opened by plants; `before` holds the worlds whose records set the price.
struct PlantStep {
    const char* world;
    std::span<const std::string_view> before;
    const char* sprite;
    std::int32_t newLevel;
};

// A campaign's worlds in opening order; the worlds before world k are its first k names.
constexpr std::string_view kOrusWorlds[] = {"1", "2", "3", "4"};
constexpr std::string_view kCrystalWorlds[] = {"c1", "c2", "c3", "c4"};
constexpr std::string_view kSecretWorlds[] = {"s1", "s2", "s3"};
constexpr std::string_view kBonusWorlds[] = {"b1"};

// `n` must not exceed the size of `all`, which std::span requires of first().
std::span<const std::string_view> FirstWorlds(std::span<const std::string_view> all, std::size_t n) {
    return all.first(n);
}

const PlantStep kOrusSteps[] = {
    {"2", FirstWorlds(kOrusWorlds, 1), "World2Sprite", 16},
    {"3", FirstWorlds(kOrusWorlds, 2), "World3Sprite", 28},
    {"4", FirstWorlds(kOrusWorlds, 3), "World4Sprite", 37},
};
const PlantStep kCrystalSteps[] = {
    {"c2", FirstWorlds(kCrystalWorlds, 1), "Worldc2Sprite", 111},
    {"c3", FirstWorlds(kCrystalWorlds, 2), "Worldc3Sprite", 119},
    {"c4", FirstWorlds(kCrystalWorlds, 3), "Worldc4Sprite", 126},
};

struct SecretStep {
    const char* world;
    std::int32_t achievments;
    const char* massage;
    const char* sprite;
    std::int32_t newLevel;
    bool AchievmentSaveCls::*opened;  // the achievement panel's marker for this world
};
const SecretStep kSecretSteps[] = {
    {"s1", 4, "Secret Puzzles Unlocked", "Worlds1Sprite", 201, &AchievmentSaveCls::SecretLevelSet1Opened},
    {"s2", 8, "Secret Puzzles Page 2 Unlocked", "Worlds2Sprite", 211, &AchievmentSaveCls::SecretLevelSet2Opened},
    {"s3", 12, "Secret Puzzles Page 3 Unlocked", "Worlds3Sprite", 221, &AchievmentSaveCls::SecretLevelSet3Opened},
};

// The result points into a static table and stays valid. Worlds without a plant price, such as
// "1", "c1" and the secret ones, give null.
const PlantStep* FindPlantStep(std::string_view world) {
    for (const auto& s : kOrusSteps)
        if (world == s.world) return &s;
    for (const auto& s : kCrystalSteps)
        if (world == s.world) return &s;
    return nullptr;
}

// If two records share a number, the one earlier in the list is returned.
std::shared_ptr<LevelSaveInfoCls> FirstRecord(const LevelSaveInfoList& saves, std::int32_t number) {
    for (const auto& rec : saves)
        if (rec && rec->LevelNumber == number) return rec;
    return nullptr;
}

}  // namespace

bool IsWorldOpened(const AchievmentSaveCls& save, std::string_view worldName) {
    if (worldName == "b1") return true;
    std::string_view list = OpenedList(save);
    // Whole pieces are compared, so "1" is not found inside "c1|". The test comes before the end
    // check so that the piece after the last "|" is compared too.
    for (;;) {
        auto bar = list.find('|');
        std::string_view piece = list.substr(0, bar);
        if (piece == worldName) return true;
        if (bar == std::string_view::npos) return false;
        list.remove_prefix(bar + 1);
    }
}

std::int32_t PlantSum(const LevelSaveInfoList& saves, std::span<const std::string_view> worlds) {
    std::int32_t sum = 0;
    for (const auto& rec : saves)
        if (rec && InWorlds(*rec, worlds)) sum += rec->GreenCount;
    return sum;
}

std::int32_t RecordCount(const LevelSaveInfoList& saves, std::span<const std::string_view> worlds) {
    std::int32_t n = 0;
    for (const auto& rec : saves)
        if (rec && InWorlds(*rec, worlds)) ++n;
    return n;
}

std::optional<std::int32_t> NeededPlantFor(const LevelSaveInfoList& saves, std::string_view world) {
    const PlantStep* step = FindPlantStep(world);
    if (!step) return std::nullopt;
    // This must stay the same formula as neededPlant in OpenNewWorld, or the label would promise a
    // different price from the one charged. It counts records, so puzzles need their records
    // before it is called.
    return 3 * RecordCount(saves, step->before);
}

void WorldOpensutff(AchievmentSaveCls& save, LevelSaveInfoList& saves, std::span<const LevelTemplateInfo> levels,
                    const WorldOpening& opening) {
    // The right side is built as a new string before the assignment, so the view into the old list
    // is still valid while it is read. There is no check for a name already present; callers test
    // IsWorldOpened first.
    save.OpenedWorldsNames = std::string(OpenedList(save)) + opening.worldname + "|";

    // Chosen by number because the list need not be sorted; on equal numbers the earlier record
    // stays.
    std::shared_ptr<LevelSaveInfoCls> lowest;
    for (const auto& rec : saves)
        if (rec && rec->WorldName == opening.worldname && (!lowest || rec->LevelNumber < lowest->LevelNumber))
            lowest = rec;
    if (lowest) lowest->IsEnable = true;
    for (const auto& step : kSecretSteps)
        if (opening.worldname == step.world) save.*step.opened = true;

    // The lookup reports a number that matches neither a record nor a puzzle itself.
    if (auto rec = GetLeveLSaveInfo(saves, levels, opening.NewLevelToOpen)) rec->IsEnable = true;
}

bool OpenFirstBonusPuzzle(LevelSaveInfoList& saves) {
    LevelSaveInfoCls* firstBonus = nullptr;
    for (const auto& rec : saves)
        if (rec && rec->WorldName == "b1" && (!firstBonus || rec->LevelNumber < firstBonus->LevelNumber))
            firstBonus = rec.get();
    // An enabled puzzle returns false, so a repeated call does not ask for another write of the
    // levels file.
    if (!firstBonus || firstBonus->IsEnable) return false;
    firstBonus->IsEnable = true;
    return true;
}

FirstVisitChanges OpenFirstPuzzles(AchievmentSaveCls& save, LevelSaveInfoList& saves) {
    // On later visits the flag is already down, so the achievements file is reported unchanged and
    // the levels file depends on the bonus puzzle.
    if (!save.VeryFirstTimeLevelSelect) return {false, OpenFirstBonusPuzzle(saves)};
    save.VeryFirstTimeLevelSelect = false;
    for (const auto& rec : saves)
        if (rec && rec->LevelNumber == 1) {
            rec->IsEnable = true;
            break;
        }
    OpenFirstBonusPuzzle(saves);
    return {true, true};  // the first visit writes both files, whatever changed
}

std::vector<WorldOpening> OpenNewWorld(AchievmentSaveCls& save, LevelSaveInfoList& saves,
                                       std::span<const LevelTemplateInfo> levels) {
    if (!save.OpenedWorldsNames)
        hx::Log::error("OruAchievmentSave173.dat: the opened-world list is missing; taking \"1|\"");

    std::vector<WorldOpening> opened;
    // The opening is applied before it is moved into the result, since WorldOpensutff reads its
    // fields.
    auto open = [&](WorldOpening o) {
        WorldOpensutff(save, saves, levels, o);
        opened.push_back(std::move(o));
    };

    // Plants from the whole campaign count, while the price covers the worlds before the step.
    // With 10 records in "1" and 12 in "2", world "3" costs 3 * 22 = 66.
    std::int32_t currentPlant = PlantSum(saves, kOrusWorlds);
    for (const auto& s : kOrusSteps) {
        // Counted afresh at each step because an opening can create a record. Each `before`
        // contains the previous one, so prices do not fall along the table.
        std::int32_t neededPlant = 3 * RecordCount(saves, s.before);
        if (!IsWorldOpened(save, s.world) && currentPlant >= neededPlant)
            open({s.world, "Next page puzzles Unlocked", s.sprite, s.newLevel});
    }

    currentPlant = PlantSum(saves, kCrystalWorlds);
    // The first crystal world has no plant price; it follows the state of puzzle 6 and is tested
    // before the later crystal worlds to keep the order of messages.
    if (!IsWorldOpened(save, "c1")) {
        auto six = FirstRecord(saves, 6);
        if (six && six->IsEnable) open({"c1", "Crystal Puzzles Unlocked", "Worldc1Sprite", 101});
    }
    for (const auto& s : kCrystalSteps) {
        std::int32_t neededPlant = 3 * RecordCount(saves, s.before);
        if (!IsWorldOpened(save, s.world) && currentPlant >= neededPlant)
            open({s.world, "Next page puzzles Unlocked", s.sprite, s.newLevel});
    }

    // One call can open several: with 9 achievements and none opened yet, "s1" (4) and "s2" (8)
    // open and "s3" (12) waits.
    for (const auto& s : kSecretSteps)
        if (!IsWorldOpened(save, s.world) && save.CompletedAchievmentsAcount >= s.achievments)
            open({s.world, s.massage, s.sprite, s.newLevel});
    // The loop above skips worlds already in the list, so their markers are filled in here.
    MarkOpenedSecretWorlds(save);
    return opened;
}

// Flags are set and not cleared, so running it again changes nothing more.
void MarkOpenedSecretWorlds(AchievmentSaveCls& save) {
    for (const auto& s : kSecretSteps)
        if (IsWorldOpened(save, s.world)) save.*s.opened = true;
}

ClosedWorldView plantSave_ThisWorldIsClosedStuff(const AchievmentSaveCls& save, const LevelSaveInfoList& saves,
                                                 GlobalManager::Campaign campaign, std::string_view page) {
    ClosedWorldView v;
    auto counters = [&](std::span<const std::string_view> worlds) {
        v.currentPlant = PlantSum(saves, worlds);
        v.totalPlant = 3 * RecordCount(saves, worlds);
    };
    // Needs counters() to have run first, since it prints currentPlant: 40 plants against a price
    // of 45 gives "40/45".
    auto plantText = [&] {
        if (auto need = NeededPlantFor(saves, page))
            v.PlantText = std::to_string(v.currentPlant) + "/" + std::to_string(*need);
    };
    switch (campaign) {
        case GlobalManager::Campaign::Orus:
            v.PlantShown = true;
            counters(kOrusWorlds);
            // NeededPlantFor knows both campaigns' worlds, so this test keeps a crystal page name
            // from producing a price here.
            if (page == "2" || page == "3" || page == "4") plantText();
            break;
        case GlobalManager::Campaign::Crystal:
            v.PlantShown = true;
            counters(kCrystalWorlds);
            if (page == "c1") {
                v.CrystalC1Shown = true;
                // This page waits for puzzle 6, so a plant price would mean nothing on it.
                v.PlantShown = false;
            } else if (page == "c2" || page == "c3" || page == "c4") {
                plantText();
            }
            break;
        case GlobalManager::Campaign::SecretLevel: {
            v.AchievementShown = true;
            counters(kSecretWorlds);
            // These limits repeat the achievement counts in kSecretSteps and must change together
            // with them.
            const char* need = page == "s1" ? "/4" : page == "s2" ? "/8" : page == "s3" ? "/12" : nullptr;
            if (need) v.AchievementText = std::to_string(save.CompletedAchievmentsAcount) + need;
            break;
        }
        case GlobalManager::Campaign::Bonus:
            counters(kBonusWorlds);
            break;
    }
    v.PlantSavedText = std::to_string(v.currentPlant);
    v.PlantSavedTotalText = std::to_string(v.totalPlant);
    v.ThisWorldIsClosed = !IsWorldOpened(save, page);
    return v;
}

}  // namespace hexheal
