/*
 * Sizes pictures and interface elements to the screen and draws a frame counter. The sprite fit
 * and the background scale are applied again every frame, while the canvas correction is made once
 * at creation. The counter shows the total of the last finished second.
 */
#include "frontend/screen_fitting.h"

#include <cmath>
#include <string>

#include "frontend/utility.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/rect_transform.h"
#include "progression/global_manager.h"

namespace hexheal {

void FitScreenCls::update() {
    UtilityCls::ResizeSpriteToScreen(gameObject().getComponent<hx::SpriteRenderer>(), transform());
}

void KeepCanvasSizeCls::onCreate() {
    GlobalManager* gm = GlobalManager::Instance();
    float referenceHeight = 1920.f;
    if (gm) {
        if (gm->Platform == GlobalManager::Platforms::NotSet) gm->Platform = GlobalManager::Platforms::Android_IOS;
        referenceHeight = gm->StandardSizeForCanvasResizing.y;
    }
    // The relative difference in height: a screen of 2400 against 1920 gives 0.25, so a scale of 1
    // becomes 1.25 and an anchored x of 100 becomes 125.
    const float c = (hx::Engine::current().screenSize().y - referenceHeight) / referenceHeight;
    hx::Vec3 s = transform().localScale();
    transform().setLocalScale(s + s * c);
    if (auto* rect = gameObject().getComponent<hx::ui::RectTransform>())
        rect->anchoredPosition = rect->anchoredPosition + rect->anchoredPosition * c;
}

void BackgroundCls::update() { transform().setLocalScale({1.15f, 1.15f, 1.f}); }

// The result runs from 0 to 59. The caller only looks for a change, so the wrap from 59 to 0
// counts as a new second like the others.
std::int32_t RealFrameRateCls::CurrentSecond() {
    // The label counts real seconds; the game clock would stop with the game.
    return static_cast<std::int32_t>(std::fmod(std::floor(hx::Time::realtimeSinceStartup()), 60.0));
}

void RealFrameRateCls::onStart() { lastsec = CurrentSecond(); }

void RealFrameRateCls::update() {
    count += 1;
    // The frame that notices the new second has already been added to the old one's count.
    if (std::int32_t now = CurrentSecond(); now != lastsec) {
        realFrameRate = count;
        count = 0;
        lastsec = now;
    }
    const int width = static_cast<int>(hx::Engine::current().screenSize().x);
    hx::ui::ImmediateGui::label(20.f, 200.f, 100.f, 40.f, std::to_string(realFrameRate), width / 600 * 60,
                                hx::Color{1.f, 0.92f, 0.016f, 1.f});
}

}  // namespace hexheal
