#pragma once
// Components that fit pictures and interface elements to the screen, and the frame-rate label.

#include <cstdint>

#include "platform/component.h"

namespace hexheal {

// Stretches its own sprite over the camera's whole view, every frame.
class FitScreenCls : public hx::Component {
public:
    void update() override;
};

// When created, grows an interface element (scale and anchored position) in proportion to the
// screen height against the height the interface was laid out for (1920).
class KeepCanvasSizeCls : public hx::Component {
public:
    void onCreate() override;
};

// Carries the menu background; keeps it a little larger than the view.
class BackgroundCls : public hx::Component {
public:
    void update() override;
};

// Counts frames per real second and shows the last complete count in yellow at the top left.
class RealFrameRateCls : public hx::Component {
public:
    std::int32_t count = 0;
    std::int32_t lastsec = 0;
    std::int32_t realFrameRate = 0;

    void onStart() override;
    void update() override;

private:
    static std::int32_t CurrentSecond();
};

}  // namespace hexheal
