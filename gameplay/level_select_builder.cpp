/*
 * Joins the level-select screen and the achievement panel, which need to know each other, to the
 * controller, the display and the Back key. Shared pointers captured in the callbacks keep both
 * alive after the builder returns; the controller is held by plain reference and must outlive
 * them.
 */
#include "gameplay/level_select_builder.h"

#include <memory>
#include <string>
#include <vector>

#include "frontend/achievments_panel.h"
#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_select_screen.h"
#include "gameplay/back_key.h"
#include "gameplay/game_manager.h"
#include "gameplay/main_scene_hud.h"
#include "platform/game_object.h"
#include "progression/achievment_manager.h"

namespace hexheal {

LevelSelectParts buildLevelSelect(GameManagerCls& gm, AchievmentManagerCls& achievements, MainSceneHud& hud,
                                  BackKeyCls& backKey) {
    // Made empty first because the panel's callback below needs it before the screen can be built;
    // the later assignment fills this same object, so the callback sees the finished screen.
    auto screen = std::make_shared<LevelSelectScreen>();
    AchievmentsPanelActions pa;
    pa.PlayClip = [&gm](const std::string& clip) {
        gm.PlayClipAndThenKillIt(clip, &gm.gameObject(), true, false, 0.f, 1.f, 1.f);
    };
    // The list is put together at each call, so it follows whichever button manager is current
    // then.
    pa.LevelSelectObjects = [screen, &gm] {
        std::vector<hx::GameObject*> out;
        if (screen->LevelSelectCanvas) out.push_back(&screen->LevelSelectCanvas->gameObject());
        if (gm.LevelButtonManagerCurrent) out.push_back(&gm.LevelButtonManagerCurrent->gameObject());
        return out;
    };
    auto panel = std::make_shared<AchievmentsPanelScreen>(buildAchievmentsPanel(nullptr, achievements, pa));
    backKey.AchievmentPanelShowing = [panel] {
        return panel->AchievmentCanvasCurrent && panel->AchievmentCanvasCurrent->activeInHierarchy();
    };
    hud.HiddenBlockText = panel->Panel ? panel->Panel->HiddenBlockText : nullptr;

    LevelSelectActions actions;
    actions.BackToMenu = [&gm] { gm.BackToMenuScene(); };
    actions.ShowAchievments = [&gm] { gm.ShowAchievments(); };
    *screen = buildLevelSelectScreen(nullptr, gm, gm.LevelTemplateInfos(), actions);
    return {screen, [panel] { panel->ShowAchievments(); }, [panel] { panel->CloseAchievments(); }};
}

}  // namespace hexheal
