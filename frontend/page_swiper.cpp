/*
 * Shows a row of screen-wide panels one page at a time by sliding the whole row sideways. Layout
 * measures the screen and places the panels; update then turns pointer input into drags, fades the
 * buttons and turns pages by itself after a quiet spell. Swipes, buttons and the timer all end in
 * GoNext or GoPrevious, which change currentPage and animate the row, whereas GoToPage jumps
 * without animation. panelStartLocation is the resting place of the current page, which can differ
 * from where the row is during a drag or an animation.
 */
#include "frontend/page_swiper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/utility.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace hexheal {

namespace {
// Keeps overwriting the result while walking up to the root, so the canvas nearest the root wins;
// null if there is none.
hx::ui::Canvas* OutermostCanvas(const hx::GameObject& o) {
    hx::ui::Canvas* found = nullptr;
    for (const hx::GameObject* p = &o; p; p = p->parent())
        if (auto* c = p->getComponent<hx::ui::Canvas>()) found = c;
    return found;
}
}  // namespace

float PageSwiperCls::ScreenWidth() { return hx::Engine::current().screenSize().x; }

// A row on a canvas is moved by its anchored position, a row in the world by its local position.
// setPosition makes the same choice, so the two must change together.
hx::Vec3 PageSwiperCls::position() const {
    if (auto* rt = gameObject().getComponent<hx::ui::RectTransform>())
        return {rt->anchoredPosition.x, rt->anchoredPosition.y, 0.f};
    return transform().localPosition();
}

void PageSwiperCls::setPosition(hx::Vec3 p) {
    if (auto* rt = gameObject().getComponent<hx::ui::RectTransform>())
        rt->anchoredPosition = {p.x, p.y};
    else
        transform().setLocalPosition(p);
}

void PageSwiperCls::onCreate() { Layout(); }

// Takes the row's present position as the resting place of page 0, so it must not run while the
// row is moved to another page; Relayout moves it back first.
void PageSwiperCls::Layout() {
    hx::Vec2 screen = hx::Engine::current().screenSize();
    const int W = static_cast<int>(screen.x), H = static_cast<int>(screen.y);

    Panels.clear();
    for (auto* panel : gameObject().getComponentsInChildren<PageSwiperPanelCls>(true))
        if (auto* rt = panel->gameObject().getComponent<hx::ui::RectTransform>()) Panels.push_back(rt);
    const int n = static_cast<int>(Panels.size());

    for (int i = 0; i < n; ++i) {
        Panels[i]->sizeDelta = {static_cast<float>(W), static_cast<float>(H)};
        // Panel i rests i screens to the right: at a width of 1080 the panels lie at 0, 1080 and
        // 2160.
        Panels[i]->anchoredPosition = {static_cast<float>(i * W), 0.f};
    }

    // The background spans one screen beyond each end, so a drag past either end still shows it.
    if (BackgroundImage) {
        if (auto* rt = BackgroundImage->rectTransform()) {
            rt->sizeDelta = {static_cast<float>(W * (n + 2)), static_cast<float>(H)};
            // With three pages and W = 1080 the width is 5400, and x becomes 2700 - 540 - 1080 =
            // 1080, the middle page's place.
            rt->anchoredPosition = {rt->sizeDelta.x * 0.5f + static_cast<float>(-W / 2), 0.f};
            rt->anchoredPosition = rt->anchoredPosition - hx::Vec2{static_cast<float>(W), 0.f};
        }
    }

    buttons.clear();
    if (ButtonsContainer) buttons = ButtonsContainer->gameObject().getComponentsInChildren<hx::ui::Image>(true);

    panelStartLocation = panelInitialLocation = position();
    // Despite its name this is the index of the last page: three panels give 2. Without panels it
    // is -1, and GoToPage then refuses every index.
    totalPages = n - 1;
    laidOutFor_ = screen;
}

void PageSwiperCls::Relayout() {
    // Layout takes the row's position as page 0's resting place: put it back there first.
    const std::int32_t page = currentPage;
    // Layout resets totalPages to the full count, so a lower limit set from outside has to be
    // saved across the call.
    const std::int32_t reachable = totalPages;
    // A running SmoothMove would go on writing positions worked out for the old screen width.
    if (currentMove) stopRoutine(currentMove);
    currentMove = {};
    setPosition(panelInitialLocation);
    Layout();
    totalPages = reachable;  // whoever limits the pages (the story viewer) keeps its limit
    GoToPage(std::min(page, totalPages));
}

void PageSwiperCls::onEnable() {
    lastAutoNextPagechangeTime = hx::Time::time();
    // A press that began or ended while the row was off screen is not a swipe of it: the tap on a level
    // button that started a puzzle ends after the screen is hidden, and the press that brings the screen
    // back (the win window's Levels) must not be taken for its drag.
    hx::Input& in = hx::Engine::current().input();
    wasHeld_ = in.pointerHeld();
    tracking_ = false;
    dragged_ = false;
}

void PageSwiperCls::onStart() {
    // Fading buttons start invisible; FadeButtons brings them in after a touch or WakeButtons.
    if (ButtonsVanishAfter != 0.f) SetButtonsAlpha(0.f);
}

void PageSwiperCls::update() {
    // Comes first so that drags and page turns in this frame already use the new width.
    if (hx::Engine::current().screenSize() != laidOutFor_) Relayout();
    TrackPointer();
    const float now = hx::Time::time();

    if (LevelPageNumber) LevelPageNumber->text = std::to_string(currentPage + 1);

    if (ButtonsContainer) {
        hx::GameObject& c = ButtonsContainer->gameObject();
        if (ShowButtons && !c.activeSelf()) c.setActive(true);
        if (!ShowButtons && c.activeSelf()) c.setActive(false);
    }

    FadeButtons();

    // Both waits must be over. With a delay of 5, a page turned at 10 and a touch at 12, the next
    // automatic turn comes at 17.
    if (AutoNextPageDelay != 0.f && now >= lastTouchTime + AutoNextPageDelay &&
        now >= lastAutoNextPagechangeTime + AutoNextPageDelay) {
        lastAutoNextPagechangeTime = now;
        GoNext(panelStartLocation);
    }

    if (PreviousButton_) {
        const std::string& want = currentPage == 0 ? PreviousButtonDisableSprite : PreviousButtonEnableSprite;
        if (currentPage >= 0 && PreviousButton_->sprite != want) PreviousButton_->sprite = want;
    }
    if (Nextbutton_) {
        if (currentPage == totalPages && Nextbutton_->sprite != NextbuttonDisableSprite)
            Nextbutton_->sprite = NextbuttonDisableSprite;
        else if (currentPage < totalPages && Nextbutton_->sprite != NextbuttonEnableSprite)
            Nextbutton_->sprite = NextbuttonEnableSprite;
    }
}

void PageSwiperCls::TrackPointer() {
    hx::Input& in = hx::Engine::current().input();
    const bool held = in.pointerHeld();
    const float x = in.pointerScreenPosition().x;
    if (held && !wasHeld_) {
        lastTouchTime = hx::Time::time();
        // Decided once, at the press, and kept until release, so a finger sliding off a button
        // does not start a swipe halfway.
        tracking_ = PressBelongsToSwiper(in.capturedObject());
        dragged_ = false;
        pressX_ = lastX_ = x;
    } else if (held && tracking_ && (dragged_ || x != lastX_)) {
        dragged_ = true;
        lastX_ = x;
        OnDrag(pressX_, x);
    }
    if (!held && wasHeld_ && tracking_) {
        // The second test catches a quick flick whose movement first shows up in the frame of the
        // release; a plain tap meets neither condition.
        if (dragged_ || x != pressX_) OnEndDrag(pressX_, x);
        tracking_ = false;
    }
    wasHeld_ = held;
}

bool PageSwiperCls::PressBelongsToSwiper(hx::GameObject* pressed) const {
    // Nothing under the finger, or a world object riding the page: the page is being swiped.
    if (!pressed || !pressed->getComponent<hx::ui::RectTransform>()) return true;
    // Another window's element, or one of the controls, keeps the press for itself.
    if (OutermostCanvas(*pressed) != OutermostCanvas(gameObject())) return false;
    // Walks up the parents because the pressed element may be a label or picture inside the button
    // or slider.
    for (hx::GameObject* o = pressed; o; o = o->parent())
        if (o->getComponent<hx::ui::Button>() || o->getComponent<hx::ui::Slider>()) return false;
    return true;
}

// With ButtonsVanishAfter at 0 the buttons keep a fixed alpha. Otherwise the first button's alpha
// decides for the whole group, which falls by 0.5 and rises by 3 per second: from full to nothing
// takes 2 seconds, the way back a third of one.
void PageSwiperCls::FadeButtons() {
    if (buttons.empty()) return;
    const float now = hx::Time::time();
    if (ButtonsVanishAfter == 0.f) {
        SetButtonsAlpha(ButtonAlphaWhenNotVanished);
        return;
    }
    const float a0 = FirstButtonAlpha();
    const float step = hx::Time::deltaTime();
    const float touched = ButtonsTouchTime();
    if (now >= touched + ButtonsVanishAfter && a0 > 0.f) {
        for (auto* b : buttons) b->color.a -= 0.5f * step;
    } else if (now < touched + ButtonsVanishAfter && a0 <= ButtonAlphaWhenNotVanished) {
        for (auto* b : buttons) b->color.a += 3.f * step;
    }
}

bool PageSwiperCls::ButtonsTakePresses() const {
    if (FirstButtonAlpha() > 0.f) return true;
    // Covers the moment just after a touch, when the buttons are due to appear but their alpha is
    // still 0.
    return ButtonsVanishAfter != 0.f && hx::Time::time() < ButtonsTouchTime() + ButtonsVanishAfter;
}

// Kept apart from lastTouchTime so that waking the buttons does not postpone the automatic page
// turn.
void PageSwiperCls::WakeButtons() { buttonsWokenAt_ = hx::Time::time(); }

float PageSwiperCls::ButtonsTouchTime() const { return std::max(lastTouchTime, buttonsWokenAt_); }

void PageSwiperCls::SetButtonsAlpha(float a) {
    for (auto* b : buttons) b->color.a = a;
}

float PageSwiperCls::FirstButtonAlpha() const { return buttons.empty() ? 0.f : buttons.front()->color.a; }

// The target is counted from the resting place passed in, while the animation starts at the row's
// actual position, so a turn after a drag goes on smoothly from under the finger.
// panelStartLocation moves to the target at once: two quick presses at width 1080 aim for -1080
// and then -2160.
void PageSwiperCls::GoNext(hx::Vec3 panelStartpos) {
    if (currentPage < totalPages) {
        currentPage += 1;
        hx::Vec3 target = panelStartpos + hx::Vec3{-ScreenWidth(), 0.f, 0.f};
        currentMove = startRoutine(SmoothMove(position(), target, easing));
        panelStartLocation = target;
    } else if (DisableOnEnding) {
        // Going on from the last page closes the viewer by hiding the parent object.
        if (hx::GameObject* p = gameObject().parent()) p->setActive(false);
    }
}

void PageSwiperCls::GoPrevious(hx::Vec3 panelStartpos) {
    if (currentPage > 0) {
        currentPage -= 1;
        hx::Vec3 target = panelStartpos + hx::Vec3{ScreenWidth(), 0.f, 0.f};
        currentMove = startRoutine(SmoothMove(position(), target, easing));
        panelStartLocation = target;
    }
}

// HideParentCanvas passes false for attached, so the sound does not belong to the object it is
// about to hide.
void PageSwiperCls::Click(float volume, float pitch, bool attached) {
    UtilityCls::PlayClipAndThenKillIt(ButtonClickClip, attached ? &gameObject() : nullptr, true, false, 0.f, volume,
                                      pitch);
}

void PageSwiperCls::NextButton() {
    if (currentPage < totalPages)
        Click(0.6f, 1.f, true);
    else
        Click(0.4f, 0.5f, true);
    // Called on the last page too, after the quieter, lower click, because GoNext may close the
    // viewer there.
    GoNext(panelStartLocation);
}

void PageSwiperCls::PreviousButton() {
    if (currentPage <= 0) {
        Click(0.4f, 0.5f, true);
        return;
    }
    Click(0.6f, 1.f, true);
    GoPrevious(panelStartLocation);
}

void PageSwiperCls::GoToPage(std::int32_t n) {
    if (n < 0 || n > totalPages) return;
    if (currentMove) stopRoutine(currentMove);
    currentMove = {};
    currentPage = n;
    // Counted from page 0's place and not from the current page, so no earlier movement adds up:
    // page 2 at width 1080 is always 2160 to the left.
    hx::Vec3 p = panelInitialLocation + hx::Vec3{-static_cast<float>(n) * ScreenWidth(), 0.f, 0.f};
    setPosition(p);
    panelStartLocation = p;
}

void PageSwiperCls::HideParentCanvas() {
    Click(0.4f, 1.f, false);
    if (ButtonsTakePresses())
        if (hx::GameObject* p = gameObject().parent()) p->setActive(false);
}

// Eases from start to end with c*c*(3 - 2c), slow at both ends: a quarter of the time covers about
// 16% of the way. The last step sets endpos itself, so no rounding error is left in the resting
// place.
hx::Routine PageSwiperCls::SmoothMove(hx::Vec3 startpos, hx::Vec3 endpos, float seconds) {
    float t = 0.f;
    while (t <= 1.f) {
        t += hx::Time::deltaTime() / seconds;
        float c = std::clamp(t, 0.f, 1.f);
        float s = c * c * (3.f - 2.f * c);
        setPosition(c >= 1.f ? endpos : startpos + (endpos - startpos) * s);
        co_await hx::NextFrame{};
    }
}

void PageSwiperCls::OnDrag(float pressX, float currentX) {
    lastTouchTime = hx::Time::time();
    if (!DragEnable) return;
    // Measured from the resting place, not from the last frame: a press at 800 dragged to 600 puts
    // the row 200 to the left of it.
    setPosition(panelStartLocation - hx::Vec3{pressX - currentX, 0.f, 0.f});
}

void PageSwiperCls::OnEndDrag(float pressX, float currentX) {
    lastTouchTime = hx::Time::time();
    if (!DragEnable) return;
    // The share of the screen width dragged, positive when the finger went left, towards the next
    // page. From 800 to 530 at width 1080 gives 0.25, which turns the page if percentThreshold is
    // no higher than that.
    float p = (pressX - currentX) / ScreenWidth();
    if (std::abs(p) >= percentThreshold && p > 0.f && currentPage < totalPages) {
        GoNext(panelStartLocation);
    } else if (std::abs(p) >= percentThreshold && p < 0.f && currentPage > 0) {
        GoPrevious(panelStartLocation);
    } else {
        // Too short a drag, or one past the first or last page, slides the row back to where it
        // rested.
        currentMove = startRoutine(SmoothMove(position(), panelStartLocation, easing));
    }
}

}  // namespace hexheal
