#pragma once
// The black cover over the very first start of the game: it stays black, fades out over its last
// `FadeOutTime` seconds and then deactivates its canvas, revealing the story viewer behind it.

#include "platform/component.h"

namespace hx::ui {
class Image;
}

namespace hexheal {

class CanvasBlackScreenFirsttimeCls : public hx::Component {
public:
    float TotalTime = 5.f;
    hx::ui::Image* Image_ = nullptr;  // its own image, taken when it starts
    float FadeOutTime = 3.f;
    float startTime = 0.f;

    void onStart() override;
    void update() override;
};

}  // namespace hexheal
