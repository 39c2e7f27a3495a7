#pragma once
// The Back key in the menu (Escape, or the phone's Back key): it closes the story viewer, the story
// page select, the options or the credits, whichever is on top; with nothing open, a first press says
// "Press Back again to quit" for two seconds and a second press within them ends the game.

#include "platform/component.h"
#include "platform/input.h"

namespace hx {
class GameObject;
}

namespace hexheal {

class MenuSceneCls;

class MenuBackKeyCls : public hx::Component, public hx::KeyHandler {
public:
    static constexpr double kQuitWindow = 2.0;  // real seconds between the two presses that quit

    MenuSceneCls* Menu = nullptr;
    hx::GameObject* QuitNote = nullptr;  // the "press again" note, hidden until the first press

    void onEnable() override;
    void onDisable() override;
    void update() override;
    bool onKey(hx::Key key) override;

private:
    double firstPressAt_ = -1.0;  // real time of the press that armed the quit, or -1
};

}  // namespace hexheal
