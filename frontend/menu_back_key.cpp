/*
 * Gives the Back key its meaning in the menu: a press closes the first open view found in a fixed
 * order, and with none open, two presses within kQuitWindow seconds ask the engine to quit. A
 * negative firstPressAt_ means no first press is waiting.
 */
#include "frontend/menu_back_key.h"

#include "frontend/menu_scene.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace hexheal {

namespace {
bool shown(const hx::Component* c) { return c && c->gameObject().activeInHierarchy(); }
}  // namespace

// Paired with onDisable, so keys arrive only while the component is enabled.
void MenuBackKeyCls::onEnable() { hx::Engine::current().input().addKeyHandler(this); }

void MenuBackKeyCls::onDisable() { hx::Engine::current().input().removeKeyHandler(this); }

void MenuBackKeyCls::update() {
    // Quitting is a matter of the player's real seconds, whatever the game clock does.
    if (firstPressAt_ >= 0.0 && hx::Time::realtimeSinceStartup() - firstPressAt_ > kQuitWindow) {
        firstPressAt_ = -1.0;
        if (QuitNote) QuitNote->setActive(false);
    }
}

bool MenuBackKeyCls::onKey(hx::Key key) {
    if (key != hx::Key::Back || !Menu) return false;
    MenuSceneCls& m = *Menu;
    // Returning true without acting uses up the key, so it cannot count towards quitting.
    if (shown(m.CanvasLoading)) return true;  // a campaign is loading: nothing to go back to
    if (shown(m.StoryViewCanvasCurrent)) {
        m.StoryViewCanvasCurrent->gameObject().setActive(false);
        if (m.CanvasBlackScreenFirstTime) m.CanvasBlackScreenFirstTime->gameObject().setActive(false);
        return true;
    }
    if (shown(m.StoryPageSelectCanvasCurrent)) {
        m.HideStoryPageSelect();
        return true;
    }
    if (shown(m.OptionsWindow)) {
        m.CloseOptions();
        return true;
    }
    if (shown(m.CanvasCredits)) {
        m.CloseCredits();
        return true;
    }
    const double now = hx::Time::realtimeSinceStartup();
    // The window is checked here too, since a late press may arrive before update has cleared the
    // old one.
    if (firstPressAt_ >= 0.0 && now - firstPressAt_ <= kQuitWindow) {
        hx::Engine::current().requestQuit();
        return true;
    }
    firstPressAt_ = now;
    if (QuitNote) QuitNote->setActive(true);
    return true;
}

}  // namespace hexheal
