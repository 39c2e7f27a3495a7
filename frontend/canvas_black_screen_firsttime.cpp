/*
 * Times the cover from its first frame: the image's alpha falls near the end, then the whole
 * canvas is switched off.
 */
#include "frontend/canvas_black_screen_firsttime.h"

#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

namespace hexheal {

void CanvasBlackScreenFirsttimeCls::onStart() {
    startTime = hx::Time::time();
    Image_ = gameObject().getComponent<hx::ui::Image>();
}

void CanvasBlackScreenFirsttimeCls::update() {
    const float now = hx::Time::time();
    // With the defaults, fading starts 2 s in; each frame removes deltaTime / 3, about 1 in total
    // over 3 s.
    if (Image_ && now > startTime + TotalTime - FadeOutTime) Image_->color.a -= hx::Time::deltaTime() / FadeOutTime;
    const bool storyClosed = Story && !Story->activeInHierarchy();
    if (now > startTime + TotalTime || storyClosed)
        if (auto* canvas = gameObject().getComponentInParent<hx::ui::Canvas>()) canvas->gameObject().setActive(false);
}

}  // namespace hexheal
