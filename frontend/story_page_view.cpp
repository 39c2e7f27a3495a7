/*
 * Fades in a page's overlays one by one and scales the picture to the screen. While the swiper
 * shows this page, update waits out the current overlay's delay and starts a fade routine, which
 * at its end advances currentNarrative and restarts the clock. NextNarrative takes the same step
 * at once, and ResetAllNarratives returns the page to its start. These paths share the index, the
 * fade handle and the clock, so a change to one usually needs the others changed with it.
 */
#include "frontend/story_page_view.h"

#include "frontend/page_swiper.h"
#include "frontend/story_view_page_manager.h"
#include "frontend/utility.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace hexheal {

void StoryPageViewCls::SetNarrativeColor(const NarrativeCls& n, hx::Color c) {
    if (!n.Image_) return;
    n.Image_->color = c;
    // A caption drawn on the overlay keeps its own colour and follows its opacity.
    for (auto* g : n.Image_->gameObject().getComponentsInChildren<hx::ui::Graphic>(true))
        if (g != n.Image_) g->color.a = c.a;
}

// An overlay without an image counts as opaque, so its fade ends without waiting a frame.
float StoryPageViewCls::Alpha(const NarrativeCls& n) { return n.Image_ ? n.Image_->color.a : 1.f; }

float StoryPageViewCls::FadeInTime() const { return StoryManager ? StoryManager->FadeInTime : 1.5f; }

void StoryPageViewCls::onStart() {
    // The original scale is kept before the first fitting, because FitToScreen runs again when the
    // screen size changes and would otherwise build on its own result. Until fitted_ is set,
    // update does not fit the picture.
    unfittedScale_ = transform().localScale();
    fitted_ = true;
    FitToScreen();
}

void StoryPageViewCls::FitToScreen() {
    fittedFor_ = hx::Engine::current().screenSize();
    auto* img = gameObject().getComponent<hx::ui::Image>();
    auto* rt = gameObject().getComponent<hx::ui::RectTransform>();
    if (!img || !rt) return;
    hx::Vec2 size = rt->sizeDelta;
    // The picture's real pixel size is preferred; the element's own size serves when the manifest
    // does not know the sprite.
    if (const hx::SpriteInfo* info = hx::ContentManifest::shared().sprite(img->sprite)) size = info->pixelSize;
    if (IsRotated) size = {size.y, size.x};
    size = size * SpriteSizeCoe;
    if (size.x <= 0.f || size.y <= 0.f) return;
    float c = UtilityCls::GetResizeCoeWithoutLosingAspectRatio(size, fittedFor_);
    const hx::Vec3 s = unfittedScale_;
    // The coefficient is the growth to add, not the final factor: an original scale of 1 with a
    // coefficient of 0.25 gives 1.25. Depth is left alone.
    transform().setLocalScale({s.x + s.x * c, s.y + s.y * c, s.z});
}

void StoryPageViewCls::ResetAllNarratives() {
    for (auto& n : Narratives) {
        n.Showen = false;
        SetNarrativeColor(n, {1.f, 1.f, 1.f, 0.f});
    }
    if (currentFade) stopRoutine(currentFade);
    currentNarrative = 0;
    startTimeOrLastNarrativeShowenTime = hx::Time::time();
    currentFade = {};
    EndOfNarratives = false;
}

void StoryPageViewCls::onEnable() {
    // A fade cut off by the page going away is finished at once.
    if (currentFade) {
        if (currentNarrative < static_cast<std::int32_t>(Narratives.size()))
            SetNarrativeColor(Narratives[currentNarrative], hx::Color::white());
        stopRoutine(currentFade);
        currentNarrative = 0;
        currentFade = {};
    }
}

void StoryPageViewCls::update() {
    // A resized window or another display: the picture is fitted to the new screen.
    if (fitted_ && hx::Engine::current().screenSize() != fittedFor_) FitToScreen();
    const float now = hx::Time::time();
    if (!StoryManager || !StoryManager->PageSwiperStoryView ||
        StoryManager->PageSwiperStoryView->currentPage != ThisPageIndex) {
        startTimeOrLastNarrativeShowenTime = now;  // the page's clock stands still while it is off screen
        return;
    }
    const auto count = static_cast<std::int32_t>(Narratives.size());
    if (currentNarrative >= count) {
        // Neither the fade nor NextNarrative sets this flag, so it turns true only in an update
        // that finds the page on screen with no overlay left.
        EndOfNarratives = true;
        return;
    }
    NarrativeCls& n = Narratives[currentNarrative];
    if (n.Showen) return;  // its fade is running
    if (now >= startTimeOrLastNarrativeShowenTime + n.DelayBeforeShow) {
        // Marked before the fade starts, so that the following updates return early instead of
        // starting a second fade of the same overlay.
        n.Showen = true;
        if (currentFade) {
            SetNarrativeColor(n, hx::Color::white());
            stopRoutine(currentFade);
            currentNarrative += 1;
            startTimeOrLastNarrativeShowenTime = now;
            currentFade = {};
            if (currentNarrative >= count) return;
        }
        StartFade(currentNarrative);
    }
}

void StoryPageViewCls::StartFade(std::int32_t k) {
    // Must be cleared before startRoutine, because a routine that ends inside that call sets it to
    // true.
    fadeEnded_ = false;
    hx::RoutineHandle h = startRoutine(FadeInNarrative(k));
    if (!fadeEnded_) currentFade = h;  // a fade that ended at once has already cleared the handle
}

hx::Routine StoryPageViewCls::FadeInNarrative(std::int32_t narrativeIndex) {
    if (narrativeIndex < 0 || narrativeIndex >= static_cast<std::int32_t>(Narratives.size())) co_return;
    while (Alpha(Narratives[narrativeIndex]) < 1.f) {
        // The step follows the frame time: a frame of 0.03 s with a fade time of 1.5 s adds 0.02
        // to the opacity.
        float a = Alpha(Narratives[narrativeIndex]) + hx::Time::deltaTime() / FadeInTime();
        SetNarrativeColor(Narratives[narrativeIndex], {1.f, 1.f, 1.f, a});
        co_await hx::EndOfFrame{};
    }
    currentNarrative += 1;
    // The next overlay's delay counts from the end of this fade, not from its beginning.
    startTimeOrLastNarrativeShowenTime = hx::Time::time();
    currentFade = {};
    fadeEnded_ = true;
}

bool StoryPageViewCls::NextNarrative() {
    if (currentNarrative > static_cast<std::int32_t>(Narratives.size()) - 1) return false;
    NarrativeCls& n = Narratives[currentNarrative];
    // A running fade means that update has already set Showen; an overlay still waiting for its
    // delay has to be marked here.
    if (currentFade)
        stopRoutine(currentFade);
    else
        n.Showen = true;
    SetNarrativeColor(n, hx::Color::white());
    // With two overlays, the first two calls after a reset return true and the third returns
    // false.
    currentNarrative += 1;
    startTimeOrLastNarrativeShowenTime = hx::Time::time();
    currentFade = {};
    return true;
}

}  // namespace hexheal
