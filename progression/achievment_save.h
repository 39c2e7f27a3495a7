/*
 * Holds the player's global progress as plain values whose initialisers describe a new save. The
 * judging code and the level-select rules change it in place, and nothing here ties one field to
 * another, so writers must keep related fields in step.
 */
#pragma once
// The global save record: settings, first-time flags, hints, opened worlds, achievements and
// statistics. Field order is the order in the achievements file.

#include <cstdint>
#include <optional>
#include <string>

namespace hexheal {

class AchievmentSaveCls {
public:
    bool VeryFirstTimeLevelSelect = true;
    bool VeryFirstTimeAchievmentPanel = true;
    bool VeryFirstTimeGamePlayed = true;
    bool VeryFirstTimeHiddenBlockFound = true;
    float MusicVolume = 1.0f;
    float SFXVolume = 1.0f;
    // StoryAndRateTriggers raises this from 7 to 9 and then 13, and does not lower it.
    std::int32_t LastStoryActivatedPageNumber = 7;
    bool ShowenRateWindow1 = false;
    bool ShowenRateWindow2 = false;
    std::int32_t RemainingHints = 2;
    bool ShowAds = true;
    std::optional<std::string> OpenedWorldsNames = std::string("1|");  // absent is a null
    std::int32_t AchievmentTotalCount = 12;
    // Stored apart from the flags, so code that sets an achievement flag must also add one here.
    std::int32_t CompletedAchievmentsAcount = 0;
    bool SecretLevelSet1Opened = false;
    bool SecretLevelSet2Opened = false;
    bool SecretLevelSet3Opened = false;
    bool FirstPerfectLevel = false;
    bool Win1LevelAtFirstTry = false;
    bool Died10TimeInOneLevel = false;
    bool OneWorldAllPerfect = false;
    bool Win50PerfectLevel = false;
    bool Win10LevelsWith1ExtraDrop = false;
    bool Win20LevelsInOneDay = false;
    bool Clean20000BlocksInWinningGames = false;
    bool Clean40000BlocksInWinningGames = false;
    std::int32_t CleanedBlocksCountInwinningGames = 0;
    bool SeventhyLevelsPerfect = false;
    bool HiddenBlock15Found = false;
    bool PerfectS2Puzzles = false;

    // Compares every field, so a newly added one takes part without further work.
    friend bool operator==(const AchievmentSaveCls&, const AchievmentSaveCls&) = default;
};

}  // namespace hexheal
