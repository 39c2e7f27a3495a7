/*
 * Fades an image by adding or subtracting a share of its original colour each frame, so it depends
 * on onStart() having stored that colour first. With a one second fade, a frame of 0.02 seconds
 * moves each channel by 2% of its original value.
 */
#include "gameplay/fade_in_show_fade_out.h"

#include "platform/time.h"
#include "platform/ui/image.h"

namespace hexheal {

void FadeInShowFadeOutCls::onStart() {
    startTime = hx::Time::time();
    if (!Image_) return;
    originalcolor = Image_->color;
    Image_->color = hx::Color::black();
}

void FadeInShowFadeOutCls::update() {
    if (!Image_) return;
    const float now = hx::Time::time();
    hx::Color& c = Image_->color;
    if (now <= startTime + FadeInTime) {
        coe = FadeInTime * hx::Time::deltaTime();
        c = {c.r + coe * originalcolor.r, c.g + coe * originalcolor.g, c.b + coe * originalcolor.b, 1.f};
    }
    if (now > startTime + TotalTime - FadeOutTime) {
        coe = FadeOutTime * hx::Time::deltaTime();
        c = {c.r - coe * originalcolor.r, c.g - coe * originalcolor.g, c.b - coe * originalcolor.b, 1.f};
    }
}

}  // namespace hexheal
