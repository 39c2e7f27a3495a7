#pragma once
// What the level-select screen needs of the main scene's controller besides the progression calls:
// the game state and the windows that make a tap on a level button do nothing, the start of a
// puzzle, the levels file, the puzzle list for the record lookup, each puzzle's hidden block and the
// advertising pace. The scene controller implements it (it is a ProgressionHost too) and the level
// buttons are given it by the screen's builder.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/math.h"
#include "progression/level_save_lookup.h"
#include "progression/level_select_rules.h"
#include "progression/progression_host.h"

namespace hexheal {

class LevelHost : public ProgressionHost {
public:
    // GameState is LevelSelect (no puzzle in play).
    virtual bool IsInLevelSelect() const = 0;
    virtual bool IsRateWindowActive() const = 0;
    // The main scene's story viewer (CanvasStoryViewCurrent) is shown.
    virtual bool IsStoryViewActive() const = 0;
    // Starts puzzle `id` under the name `levelname` (the button's label).
    virtual void SetLevel(std::int32_t id, const std::string& levelname) = 0;
    virtual bool SaveLevelInfo() = 0;
    // The puzzle templates, for GetLeveLSaveInfo.
    virtual std::span<const LevelTemplateInfo> LevelTemplateInfos() const = 0;
    // The hidden-block position of the puzzle's grid ((0, 0): the puzzle has none); nothing when no
    // puzzle has that number.
    virtual std::optional<hx::Vec2i> HiddenBlockPos(std::int32_t levelNumber) const = 0;
    // The controller's InterstitialAd_ShowAdPerOpens / InterstitialAd_LevelOpenedCounter.
    virtual InterstitialPacing& InterstitialAdPacing() = 0;
};

}  // namespace hexheal
