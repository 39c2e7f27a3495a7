#pragma once
// The black cover over the very first start of the game: it stays black, fades out over its last
// `FadeOutTime` seconds and then deactivates its canvas, revealing the story viewer behind it. Touches
// go through it to the story; once the story is closed (skipped) the cover goes with it.

#include "platform/component.h"

namespace hx {
class GameObject;
}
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
    hx::GameObject* Story = nullptr;  // what it covers; none: it only keeps its time

    void onStart() override;
    void update() override;
};

}  // namespace hexheal
