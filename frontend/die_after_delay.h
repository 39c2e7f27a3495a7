#pragma once
// An object that removes itself after a life time on the game clock (effects, one-shot sounds).
// The countdown starts on the object's first frame, so an effect made while the game is paused
// lives its full time after the game resumes.

#include "platform/component.h"

namespace hexheal {

class DieAfterDelayCls : public hx::Component {
public:
    float LifeTime = 3.f;    // seconds of game time; negative: never
    float startTime = -1.f;  // game clock when the countdown started; -1 = not started

    void onStart() override;
    void update() override;
};

}  // namespace hexheal
