#pragma once
// A countdown shown as whole seconds in a text label, on the game clock. It stops itself at 0.

#include "platform/component.h"
#include "simulation/shown_text.h"

namespace hexheal {

class TimerCls : public hx::Component {
public:
    void onStart() override;
    void update() override;
    void StopTimer() { isPuased = true; }
    void StartTimer() { isPuased = false; }
    void RestartTimer() {
        isPuased = false;
        TimeRemaining = TimeTotal;
    }

    float TimeTotal = 0.f;  // authored
    float TimeRemaining = 0.f;
    ShownText* TextBoxGUI = nullptr;  // authored
    bool isPuased = false;
};

}  // namespace hexheal
