#pragma once
// An interface image that rises from black to its own colour, shows, and falls back to black, on the game
// clock. The fade-out keeps lowering the colour after the total time, so the image stays black.

#include "platform/component.h"
#include "platform/math.h"

namespace hx::ui {
class Image;
}

namespace hexheal {

class FadeInShowFadeOutCls : public hx::Component {
public:
    void onStart() override;
    void update() override;

    float TotalTime = 3.f;
    hx::ui::Image* Image_ = nullptr;  // authored
    float FadeInTime = 1.f;
    float FadeOutTime = 1.f;
    float startTime = 0.f;
    hx::Color originalcolor;
    float coe = 0.f;
};

}  // namespace hexheal
