#pragma once
// The level-select screen's objects for the main scene, and the screen-side steps of the scene
// controller's SetButtonManager / ShowLevelButtonManager / HideLevelButtonManager.
//
// buildLevelSelectScreen makes, under `parent`:
// - "LevelSelectBackground": a world sprite stretched over the view (the campaign's picture);
// - "LevelSelectCanvas": the level-select canvas (LevelButtonCanvasCls) with the page swiper, the
//   plant counters, the page buttons, the achievement and back-to-menu buttons;
// - one level-button manager per campaign ("LevelButtonManagerOrus", "...SecretLevels",
//   "...Crystal", "...Bonus"), all inactive, each with one page per world of that campaign that has
//   puzzles, the level buttons in a honeycomb, and its closed-world overlay.
// The managers still need Init() (after SetButtonManager) as the controller's start-up does.

#include <functional>
#include <span>
#include <string>

#include "progression/global_manager.h"
#include "progression/level_save_lookup.h"

namespace hx {
class GameObject;
}

namespace hexheal {

class LevelHost;

class LevelButtonCanvasCls;
class LevelButtonManagerCls;
class PageSwiperCls;

class NoteCls;

struct LevelSelectScreen {
    hx::GameObject* LevelSelectBackground = nullptr;
    LevelButtonCanvasCls* LevelSelectCanvas = nullptr;  // the controller's LevelSelectCanvasCurrent
    PageSwiperCls* PageSwiper = nullptr;
    LevelButtonManagerCls* LevelButtonManagerOrus = nullptr;
    LevelButtonManagerCls* LevelButtonManagerSecretLevels = nullptr;
    LevelButtonManagerCls* LevelButtonManagerCrystal = nullptr;
    LevelButtonManagerCls* LevelButtonManagerBonus = nullptr;
    std::string OrusBackground = "OrusBackground";
    std::string CrystalBackground = "CrystalBackground";
    std::string SecretBackground = "SecretBackground";
    std::string BonusBackground = "BonusBackground";
    NoteCls* LockedNote = nullptr;  // says why a tapped puzzle is closed

    // Activates the campaign's manager (and deactivates the others, in the order Orus, Crystal,
    // SecretLevels, Bonus) and shows its background picture. Returns it, or null for any other value
    // (then nothing changes).
    LevelButtonManagerCls* SetButtonManager(GlobalManager::Campaign campaign);
    // The screen's part of ShowLevelButtonManager: camera colour, position, rotation and size for the
    // screen's shape; background, canvas and manager shown; pages placed; time scale 1; the swiper
    // settled on its current page. (Music, windows, game state, the new-puzzle celebration and the
    // story and rate triggers stay with the controller.)
    void Show(LevelButtonManagerCls& current);
    // The screen's part of HideLevelButtonManager: canvas and manager hidden.
    void Hide(LevelButtonManagerCls& current);
};

struct LevelSelectActions {
    std::function<void()> ShowAchievments;  // the achievement button
    std::function<void()> BackToMenu;       // the back-to-menu button
};

LevelSelectScreen buildLevelSelectScreen(hx::GameObject* parent, LevelHost& host,
                                         std::span<const LevelTemplateInfo> levels, LevelSelectActions actions);

}  // namespace hexheal
