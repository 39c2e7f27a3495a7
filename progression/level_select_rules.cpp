/*
 * Works out the camera size, the story and rating prompts, tap acceptance and the advertising pace
 * from values handed in. Saving, opening windows and showing adverts are left to the caller, which
 * acts on the returned results. Only StoryAndRateTriggers and CountOpening change state.
 */
#include "progression/level_select_rules.h"

#include <cmath>

namespace hexheal {

namespace {

// Unlike GetLeveLSaveInfo, this never creates a record; a missing one simply rates as 0 in
// GreenCountOf.
std::shared_ptr<LevelSaveInfoCls> FirstRecord(const LevelSaveInfoList& saves, std::int32_t number) {
    for (const auto& rec : saves)
        if (rec && rec->LevelNumber == number) return rec;
    return nullptr;
}

std::int32_t GreenCountOf(const LevelSaveInfoList& saves, std::int32_t number) {
    auto rec = FirstRecord(saves, number);
    return rec ? rec->GreenCount : 0;
}

}  // namespace

std::optional<float> LevelSelectOrthographicSize(float r) {
    // NaN fails every comparison below and would otherwise end up with the widest size, 17.5.
    if (std::isnan(r)) return std::nullopt;
    struct Band {
        float upTo;
        float size;
    };
    // Limits must ascend because the first match wins, and each is inclusive: 1.5 gives 11, 1.55
    // gives 11.7.
    static constexpr Band kBands[] = {{1.5f, 11.f},  {1.6f, 11.7f}, {1.7f, 12.7f}, {1.8f, 13.5f},
                                      {1.9f, 14.5f}, {2.0f, 15.5f}, {2.1f, 16.5f}};
    for (const Band& b : kBands)
        if (r <= b.upTo) return b.size;
    return 17.5f;
}

LevelSelectReturn StoryAndRateTriggers(AchievmentSaveCls& save, const LevelSaveInfoList& saves, std::int32_t level) {
    LevelSelectReturn out;
    auto story = [&](std::int32_t unlockedUpTo, std::int32_t raiseTo, std::int32_t page) {
        // Only the unlocking happens once; the page is requested on every return. On a new save,
        // puzzle 15 raises 7 to 9 and opens page 8; next time 9 exceeds 7, so nothing is saved but
        // page 8 still opens. If puzzle 44 already raised it to 13, this does not pull it back.
        if (save.LastStoryActivatedPageNumber <= unlockedUpTo) {
            save.LastStoryActivatedPageNumber = raiseTo;
            out.SaveAchievmentInfo = true;
        }
        out.OpenStoryViewAtPage = page;
    };
    auto rate = [&](bool& shown) {
        shown = true;
        out.SaveAchievmentInfo = true;
        out.ShowRateWindow = true;
    };
    if (level == 15 && GreenCountOf(saves, 15) > 0) story(7, 9, 8);
    if (level == 44 && GreenCountOf(saves, 44) > 0) story(9, 13, 10);
    if (level == 7 && GreenCountOf(saves, 7) == 3 && !save.ShowenRateWindow1) rate(save.ShowenRateWindow1);
    if (level == 103 && GreenCountOf(saves, 103) == 3 && !save.ShowenRateWindow2) rate(save.ShowenRateWindow2);
    return out;
}

bool LevelTapOpensPuzzle(const LevelTapContext& c) {
    if (c.maxPositionDiff >= 0.1f) return false;  // the press became a swipe
    if (!c.inLevelSelect) return false;
    if (!(c.now >= c.startTime + 0.1f) || !c.IsEnabled || c.massageWindowActive || c.rateWindowActive) return false;
    // Taps stay blocked for one second after the rate window was last open.
    if (!(c.now > c.lasttimeRatewindowWasOpen + 1.0f) || c.storyViewActive) return false;
    return true;
}

bool InterstitialPacing::CountOpening(std::int32_t n) {
    if (n == 1 || n == 2) return false;
    InterstitialAd_ShowAdPerOpens = (n > 104 || (n >= 17 && n <= 99)) ? 2 : 3;
    InterstitialAd_LevelOpenedCounter += 1;
    // The pace can drop between openings, so equality would not do: two openings at pace 3 leave
    // the counter at 2, then puzzle 17 sets the pace to 2 and the counter reaches 3.
    if (InterstitialAd_LevelOpenedCounter >= InterstitialAd_ShowAdPerOpens) {
        InterstitialAd_LevelOpenedCounter = 0;
        return true;
    }
    return false;
}

}  // namespace hexheal
