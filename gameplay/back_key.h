#pragma once
// The Back key in the main scene (Escape, or the phone's Back key). It closes what lies on top, one
// thing per press: the message window (as its own button would, so a queue of messages is read in
// order), the hint window, the rate window, the story viewer, the achievement panel; with nothing open
// it leaves the puzzle for level select, and level select for the menu.

#include <functional>

#include "platform/component.h"
#include "platform/input.h"

namespace hexheal {

class GameManagerCls;

class BackKeyCls : public hx::Component, public hx::KeyHandler {
public:
    GameManagerCls* GameManager = nullptr;
    // Whether the achievement panel is showing (the scene builder knows the panel).
    std::function<bool()> AchievmentPanelShowing;

    void onEnable() override;
    void onDisable() override;
    bool onKey(hx::Key key) override;
};

}  // namespace hexheal
