#pragma once
// Worlds and their opening. Each campaign's worlds open one after another: the main and crystal
// worlds by plants saved in the campaign (a perfect rating on every puzzle of the worlds before),
// the first crystal world when puzzle 6 opens, the secret worlds by completed achievements; the
// bonus world is always open. The opened worlds are kept in the global record's OpenedWorldsNames,
// each name followed by "|".
//
// These are the rules alone, over the records; the scene controller shows the messages, saves and
// refreshes the level buttons.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progression/achievment_save.h"
#include "progression/global_manager.h"
#include "progression/level_save_info_list.h"
#include "progression/level_save_lookup.h"
#include "progression/massage_request.h"

namespace hexheal {

// True when the world's name is one of the pieces of the opened-world list split at every "|".
// The list ends with "|", so its last piece is "" and an empty world name counts as opened; "b1"
// counts as opened whatever the list holds. An absent list (a damaged record) reads as the list of
// a new save, "1|".
bool IsWorldOpened(const AchievmentSaveCls& save, std::string_view worldName);

// Sum of GreenCount / number of records over the records of these worlds.
std::int32_t PlantSum(const LevelSaveInfoList& saves, std::span<const std::string_view> worlds);
std::int32_t RecordCount(const LevelSaveInfoList& saves, std::span<const std::string_view> worlds);

// Plants needed to open a main or crystal world ("2", "3", "4", "c2", "c3", "c4"): 3 for every
// puzzle of the campaign's worlds before it. Nothing for any other world.
std::optional<std::int32_t> NeededPlantFor(const LevelSaveInfoList& saves, std::string_view world);

// One world opening: the world, the message text, the scene's picture field for the message and
// the extra puzzle it opens besides the world's lowest-numbered one.
struct WorldOpening {
    std::string worldname;
    std::string massage;
    std::string massagesprite;
    std::int32_t NewLevelToOpen = 0;

    MassageRequest Massage() const { return {massagesprite, massage, false}; }
    friend bool operator==(const WorldOpening&, const WorldOpening&) = default;
};

// Opens one world in the records: appends it to the opened-world list, opens the lowest-numbered
// puzzle of the world and the puzzle NewLevelToOpen (found or created through GetLeveLSaveInfo); a
// secret world also sets its SecretLevelSet1Opened..3 flag (the achievement panel's marker).
// Shows nothing and saves nothing.
void WorldOpensutff(AchievmentSaveCls& save, LevelSaveInfoList& saves, std::span<const LevelTemplateInfo> levels,
                    const WorldOpening& opening);

// Every world whose condition now holds and that is not opened yet, in the fixed order "2", "3",
// "4", "c1", "c2", "c3", "c4", "s1", "s2", "s3", each opened through WorldOpensutff before the next
// is tested. A secret world already in the list gets its marker flag if it lacks it. Returns the
// openings made, in that order; the caller shows one message per opening
// (in order), then writes the achievements file and the levels file and refreshes the buttons.
std::vector<WorldOpening> OpenNewWorld(AchievmentSaveCls& save, LevelSaveInfoList& saves,
                                       std::span<const LevelTemplateInfo> levels);

// The first visit of level select opens puzzle 1 and the bonus world's lowest-numbered puzzle, and
// is remembered (VeryFirstTimeLevelSelect turns false). A save that came through its first visit with
// the bonus world shut (an older game, a hand-made save) gets that puzzle at the next visit, so the bonus
// pages never show it locked. Says which files must be written. The main scene applies it once, where it
// reads the saves (after every puzzle has its record), so level select only ever shows the result.
struct FirstVisitChanges {
    bool achievementsChanged = false;
    bool levelsChanged = false;
    friend bool operator==(const FirstVisitChanges&, const FirstVisitChanges&) = default;
};
FirstVisitChanges OpenFirstPuzzles(AchievmentSaveCls& save, LevelSaveInfoList& saves);
// Opens the bonus world's lowest-numbered puzzle (by number, whatever the order of the records); false
// when there is none or it is open already.
bool OpenFirstBonusPuzzle(LevelSaveInfoList& saves);

// Saves from before the achievement panel's markers were kept have a secret world open and its
// SecretLevelSet1Opened..3 flag unset: sets the flag of every secret world in the opened-world list.
// Run where the records are read, so the markers are right from the scene's start.
void MarkOpenedSecretWorlds(AchievmentSaveCls& save);

// What the level-select screen shows for the page on screen: the closed-world overlay and the two
// plant counters of the canvas. Text fields left empty mean "leave the label as it is".
struct ClosedWorldView {
    bool ThisWorldIsClosed = false;  // the overlay is shown
    bool PlantShown = false;         // PlantIcon and PlantText
    bool AchievementShown = false;   // AchievementIcon and AchievementText
    bool CrystalC1Shown = false;
    std::optional<std::string> PlantText;
    std::optional<std::string> AchievementText;
    std::int32_t currentPlant = 0;
    std::int32_t totalPlant = 0;
    std::string PlantSavedText;
    std::string PlantSavedTotalText;
};

ClosedWorldView plantSave_ThisWorldIsClosedStuff(const AchievmentSaveCls& save, const LevelSaveInfoList& saves,
                                                 GlobalManager::Campaign campaign,
                                                 std::string_view currentPageWorldName);

}  // namespace hexheal
