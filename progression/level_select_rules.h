#pragma once
// Rules of the level-select screen that need no drawing: the camera size for the screen's shape,
// the story pages and rate window offered on coming back from certain puzzles, and when a tap on a
// level button may start its puzzle.

#include <cstdint>
#include <optional>

#include "progression/achievment_save.h"
#include "progression/level_save_info_list.h"

namespace hexheal {

// Half the visible height for level select from the screen's aspect ratio (longer side over
// shorter side). Nothing for a ratio that is not a number (the size then stays as it was).
std::optional<float> LevelSelectOrthographicSize(float aspectRatio);

// What coming back to level select after puzzle `CurrentActiveLevelNumber` asks for:
// - after 15 with a plant saved: story pages up to 9 unlocked (once), the viewer opened at page 8;
// - after 44 with a plant saved: pages up to 13 unlocked (once), the viewer opened at page 10;
// - after a perfect 7 / 103, once per save each: the rate window.
// The global record is changed here; `SaveAchievmentInfo` says it must be written (before the
// window is shown).
struct LevelSelectReturn {
    bool SaveAchievmentInfo = false;
    std::optional<std::int32_t> OpenStoryViewAtPage;
    bool ShowRateWindow = false;
};
LevelSelectReturn StoryAndRateTriggers(AchievmentSaveCls& save, const LevelSaveInfoList& saves,
                                       std::int32_t CurrentActiveLevelNumber);

// Whether a tap on a level button starts its puzzle. Times are game-clock seconds.
struct LevelTapContext {
    bool inLevelSelect = false;  // the scene controller's GameState is LevelSelect
    float now = 0.f;
    float startTime = 0.f;  // when the button was set up
    bool IsEnabled = false;
    bool massageWindowActive = false;
    bool rateWindowActive = false;
    float lasttimeRatewindowWasOpen = 0.f;
    bool storyViewActive = false;
    float maxPositionDiff = 0.f;  // how far the button moved in x during the press (a swipe)
};
bool LevelTapOpensPuzzle(const LevelTapContext& c);

// The advertising pace of level openings: puzzles 1 and 2 never count; others count toward one
// interstitial every 2 openings (above 104, or 17 to 99) or every 3. Returns true when this opening
// is the one that shows it (the counter then starts again).
struct InterstitialPacing {
    std::int32_t InterstitialAd_ShowAdPerOpens = 3;
    std::int32_t InterstitialAd_LevelOpenedCounter = 0;
    bool CountOpening(std::int32_t levelNumber);
};

}  // namespace hexheal
