#pragma once
// One campaign's level-select screen: its pages of level buttons, which follow the page swiper of the
// level-select canvas on screen, the refresh of every button from the save records, and the closed-world
// overlay and plant counters of the page on screen. It only shows the records: the first visit's rules
// (puzzle 1 and the bonus world's first puzzle open) are applied when the main scene reads the saves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace hx {
class GameObject;
}
namespace hx::ui {
class Image;
class Text;
}  // namespace hx::ui

namespace hexheal {

class GlobalManager;
class LevelHost;

class LevelButtonCls;
class LevelButtonGridCls;
class LevelButtonThisWorldIsclosedCls;
class PageSwiperCls;

// Marks a page of level buttons.
class LevelButtonGroupCls : public hx::Component {};

// The level-select canvas: the page swiper and the two plant counters.
class LevelButtonCanvasCls : public hx::Component {
public:
    hx::ui::Text* PlantSavedText = nullptr;
    hx::ui::Text* PlantSavedTotalText = nullptr;
};

class LevelButtonManagerCls : public hx::Component {
public:
    LevelHost* GameManager = nullptr;
    PageSwiperCls* PageSwiper_ = nullptr;  // taken from LevelSelectCanvas at Init
    hx::ui::Image* AchievmentButton = nullptr;
    hx::ui::Image* BackToMenuScene = nullptr;
    LevelButtonThisWorldIsclosedCls* ThisWorldIsClosed = nullptr;
    std::string Massage1;
    std::vector<LevelButtonCls*> LevelButtons;
    std::vector<LevelButtonGroupCls*> LevelButtonGroups;
    std::vector<LevelButtonGridCls*> LevelButtonGrids;
    std::string CurrentPageWorldName;
    std::int32_t currentPlant = 0;
    std::int32_t totalPlant = 0;
    // The level-select canvas in use (the scene controller's LevelSelectCanvasCurrent).
    LevelButtonCanvasCls* LevelSelectCanvas = nullptr;

    void Init();
    void UpdateLevelsInfo();
    void SetLevelSelectPositions();
    std::vector<LevelButtonCls*> GetLevelButtonWithThisParent(const hx::GameObject* parent) const;
    std::string GetWorldNameOfCurrentPage() const;
    void plantSave_ThisWorldIsClosedStuff();
    void ClosedOverlayFollowsItsPage(LevelButtonThisWorldIsclosedCls& overlay, bool explained);

    void update() override;

private:
    hx::Vec2 fittedFor_{};  // the screen size the level-select camera was last fitted to
};

}  // namespace hexheal
