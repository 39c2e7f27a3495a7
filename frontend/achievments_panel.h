#pragma once
// The achievement panel: a canvas that takes the place of the level-select screen and lists the
// twelve achievements, each with its achieved or not-achieved picture and, for the counting ones, a
// progress text that follows the records every frame; a header with the achievements completed out of
// all of them; three markers for the fourth, eighth and twelfth achievement (each opens a world of
// secret puzzles, and its marker lights up once that world is open); and the count of hidden blocks
// found. The first opening ever explains the panel in a few messages.
//
// buildAchievmentsPanel makes the canvas (inactive) under `parent`; the scene controller's
// ShowAchievments and CloseAchievments are the two operations of the returned screen.

#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "progression/date_time.h"
#include "progression/massage_request.h"

namespace hx {
class GameObject;
}
namespace hx::ui {
class Image;
class RectTransform;
class Text;
}  // namespace hx::ui

namespace hexheal {

class AchievmentManagerCls;
class AchievmentSaveCls;

class AchievmentPanelItemsCls;

class AchievmentsPanelCls : public hx::Component {
public:
    AchievmentManagerCls* AchievmentManager = nullptr;  // reaches the controller, its message window and saves
    hx::ui::RectTransform* AchievmentComppletedBar = nullptr;
    hx::ui::Text* AchievmentCompletedTextGotten = nullptr;
    hx::ui::Text* AchievmentCompletedTextAll = nullptr;
    hx::ui::Image* Completed4 = nullptr;
    hx::ui::Image* Completed8 = nullptr;
    hx::ui::Image* Completed12 = nullptr;
    std::vector<MassageRequest> AchievementFirstTimeMassages;
    // Written by the scene controller's SetHiddenBlockText ("n/24").
    hx::ui::Text* HiddenBlockText = nullptr;
    AchievmentPanelItemsCls* FirstPerfectLevel = nullptr;
    AchievmentPanelItemsCls* Win1LevelAtFirstTry = nullptr;
    AchievmentPanelItemsCls* Died10TimeInOneLevel = nullptr;
    AchievmentPanelItemsCls* OneWorldAllPerfect = nullptr;
    AchievmentPanelItemsCls* Win50PerfectLevel = nullptr;
    AchievmentPanelItemsCls* Win10LevelsWith1ExtraDrop = nullptr;
    AchievmentPanelItemsCls* Win20LevelsInOneDay = nullptr;
    AchievmentPanelItemsCls* Clean25000BlocksInWinningGames = nullptr;
    AchievmentPanelItemsCls* Clean100000BlocksInWinningGames = nullptr;
    AchievmentPanelItemsCls* SeventhyLevelsPerfect = nullptr;
    AchievmentPanelItemsCls* HiddenBlock15Found = nullptr;
    AchievmentPanelItemsCls* PerfectS2Puzzles = nullptr;

    // The colour a marker takes once its world of secret puzzles is open.
    static constexpr hx::Color kSecretSetOpenedTint{0.52f, 0.76f, 0.19f, 1.f};

    // Each item with the flag of the global record it shows, in the panel's order.
    struct ItemFlag {
        AchievmentPanelItemsCls* AchievmentsPanelCls::*item;
        bool AchievmentSaveCls::*flag;
    };
    static const ItemFlag kItemFlags[12];

    void update() override;
    // The per-frame step at local time `now` (the one-day count depends on it).
    void Refresh(DateTime now);
};

// What the panel's opening and closing need of the scene controller.
struct AchievmentsPanelActions {
    // Plays one of the sound manager's clips once on the controller ("ButtonClickClip",
    // "ButtonBackClickClip"; volume factor 1, pitch 1, removed after it ends).
    std::function<void(const std::string& clip)> PlayClip;
    // The current level-select canvas and level-button manager, which the panel takes the place of.
    std::function<std::vector<hx::GameObject*>()> LevelSelectObjects;
};

struct AchievmentsPanelScreen {
    hx::GameObject* AchievmentCanvasCurrent = nullptr;  // the panel's canvas (inactive until opened)
    AchievmentsPanelCls* Panel = nullptr;
    AchievmentManagerCls* AchievmentManager = nullptr;
    AchievmentsPanelActions actions;

    // The scene controller's ShowAchievments (the achievement button of level select): nothing while
    // a message is shown; else the click, the achievements judged afresh, the panel in the place of
    // level select.
    void ShowAchievments() const;
    // The scene controller's CloseAchievments (the panel's back button): the same guard, the back
    // click, level select back in the panel's place.
    void CloseAchievments() const;
};

// Builds the panel's canvas under `parent` (or as a root object), inactive, drawn at `sortingOrder`.
// Its back button calls CloseAchievments of the returned screen. Call it after the controller's
// creation (the progress texts read the records every frame, from the first one shown).
AchievmentsPanelScreen buildAchievmentsPanel(hx::GameObject* parent, AchievmentManagerCls& manager,
                                             AchievmentsPanelActions actions, int sortingOrder = 5);

}  // namespace hexheal
