/*
 * Counts down while not paused and refreshes the label every update, paused or not.
 */
#include "gameplay/timer.h"

#include <string>

#include "platform/time.h"

namespace hexheal {

void TimerCls::onStart() { TimeRemaining = TimeTotal; }

void TimerCls::update() {
    if (!isPuased) TimeRemaining -= hx::Time::deltaTime();
    // A long frame can overshoot: 0.2 minus 1.5 would otherwise show -1.
    if (TimeRemaining <= 0.f) {
        TimeRemaining = 0.f;
        isPuased = true;
    }
    // Whole seconds, truncated toward zero.
    if (TextBoxGUI) TextBoxGUI->text = std::to_string(static_cast<long long>(TimeRemaining));
}

}  // namespace hexheal
