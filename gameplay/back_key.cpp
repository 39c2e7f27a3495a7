/*
 * Turns a Back press into a single closing or leaving action. The component listens to the
 * engine's input while it is enabled, and onKey takes the first test that holds, so the order of
 * the chain must follow what covers what on screen.
 */
#include "gameplay/back_key.h"

#include "frontend/rate.h"
#include "gameplay/game_manager.h"
#include "gameplay/hint_manager.h"
#include "gameplay/massage.h"
#include "platform/engine.h"
#include "platform/game_object.h"

namespace hexheal {

void BackKeyCls::onEnable() { hx::Engine::current().input().addKeyHandler(this); }

void BackKeyCls::onDisable() { hx::Engine::current().input().removeKeyHandler(this); }

bool BackKeyCls::onKey(hx::Key key) {
    // False leaves the key to others; once past this test, a Back press is always reported as
    // handled.
    if (key != hx::Key::Back || !GameManager) return false;
    GameManagerCls& gm = *GameManager;
    if (gm.massageWindowShowing()) {
        gm.MassageWindow->NextOrCloseMassage();
    } else if (gm.hintWindowShowing()) {
        gm.HintManager->CancelHintWindow();
    } else if (gm.IsRateWindowActive()) {
        gm.RateWindow->BackButton();
    } else if (gm.IsStoryViewActive()) {
        gm.CanvasStoryViewCurrent->setActive(false);
        gm.PlayClipAndThenKillIt("ButtonBackClickClip", &gm.gameObject(), true, false, 0.f, 1.f, 1.f);
    } else if (AchievmentPanelShowing && AchievmentPanelShowing()) {
        gm.CloseAchievments();
    } else if (gm.GameState == GameManagerCls::GameStates::Playing) {
        gm.ToMenu();  // also what the win window's Levels button does
    } else {
        gm.BackToMenuScene();
    }
    return true;
}

}  // namespace hexheal
