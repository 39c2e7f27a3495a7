#pragma once
// A row of full-screen pages, one on screen at a time, moved by a sideways swipe, by next and previous
// buttons, by an automatic turn after a pause, or by a jump to a page. The level-select screens and the
// story viewer each carry one.
//
// The swiper lives in an interface canvas whose unit is one screen pixel (ConstantPixelSize, factor 1):
// one page is exactly one screen width wide. The swiper's object carries the row: its RectTransform's
// anchored position is "the swiper's position", and moving it moves every page at once. The pages are
// its children marked with PageSwiperPanelCls.
//
// Besides moving the pages it shows the page number, shows or hides a container of buttons, lets those
// buttons fade out after a while without a touch and back in on the next touch, and shows the next and
// previous buttons disabled at the two ends of the row.
//
// Set the authored fields while an Engine::ConstructionGuard is alive (as a scene builder does): the row
// is laid out when the component is created.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace hx::ui {
class Image;
class RectTransform;
class Text;
}  // namespace hx::ui

namespace hexheal {

// Marks a page of a swiper; the swiper finds its pages by it.
class PageSwiperPanelCls : public hx::Component {};

class PageSwiperCls : public hx::Component {
public:
    hx::Vec3 panelStartLocation{};    // resting position for the current page
    hx::Vec3 panelInitialLocation{};  // position at creation: the resting position of page 0
    float percentThreshold = 0.2f;    // part of the screen width a drag must cover to turn the page
    float easing = 0.5f;              // seconds of every animated move
    std::int32_t totalPages = 0;      // index of the last page that may be reached (not a count)
    hx::ClipRef ButtonClickClip;
    std::int32_t currentPage = 0;
    std::vector<hx::ui::RectTransform*> Panels;
    hx::RoutineHandle currentMove;
    hx::ui::RectTransform* ButtonsContainer = nullptr;  // required
    hx::ui::Text* LevelPageNumber = nullptr;            // required
    bool ShowButtons = false;
    float ButtonsVanishAfter = 0.f;  // 0: the buttons never fade
    float lastTouchTime = -100.f;
    float ButtonAlphaWhenNotVanished = 0.5f;
    std::vector<hx::ui::Image*> buttons;  // every image under ButtonsContainer; the first is the reference
    bool DisableOnEnding = false;         // next on the last page closes the swiper's parent
    float AutoNextPageDelay = 0.f;        // 0: no automatic turn
    float lastAutoNextPagechangeTime = 0.f;
    hx::ui::Image* BackgroundImage = nullptr;  // required
    bool DragEnable = true;
    hx::ui::Image* Nextbutton_ = nullptr;
    hx::ui::Image* PreviousButton_ = nullptr;
    std::string NextbuttonEnableSprite, PreviousButtonEnableSprite, NextbuttonDisableSprite,
        PreviousButtonDisableSprite;

    // The buttons take presses: they can be seen (the first button image's alpha is above 0), or they are
    // on their way in after a touch or the swiper's opening (within ButtonsVanishAfter of lastTouchTime),
    // even while still fully transparent. Buttons that faded out for want of a touch do not.
    bool ButtonsTakePresses() const;
    // Counts as a touch for the buttons only (not for the page turns): they fade in now and vanish
    // ButtonsVanishAfter seconds later unless touched.
    void WakeButtons();

    void GoNext(hx::Vec3 panelStartpos);
    void GoPrevious(hx::Vec3 panelStartpos);
    void NextButton();
    void PreviousButton();
    void GoToPage(std::int32_t n);
    void HideParentCanvas();
    hx::Routine SmoothMove(hx::Vec3 startpos, hx::Vec3 endpos, float seconds);

    // The drag steps, with the screen x where the press began and where the pointer is now.
    void OnDrag(float pressX, float currentX);
    void OnEndDrag(float pressX, float currentX);

    // The swiper's position (its anchored position in pixels).
    hx::Vec3 position() const;
    void setPosition(hx::Vec3 p);

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void update() override;

private:
    static float ScreenWidth();
    void Layout();
    // Lays the row out again for a new screen size (a resized window, another display), on the same page.
    void Relayout();
    void TrackPointer();
    bool PressBelongsToSwiper(hx::GameObject* pressed) const;
    void FadeButtons();
    float ButtonsTouchTime() const;  // the later of the last touch and the last WakeButtons
    void SetButtonsAlpha(float a);
    float FirstButtonAlpha() const;
    void Click(float volume, float pitch, bool attached);

    // The pointer as seen by the frame step: drags are read from the pointer, so that a press on a
    // world object riding the page (a level button) still swipes the row.
    bool wasHeld_ = false;
    bool tracking_ = false;
    bool dragged_ = false;
    float pressX_ = 0.f;
    float lastX_ = 0.f;
    hx::Vec2 laidOutFor_{};          // the screen size the row was laid out for
    float buttonsWokenAt_ = -100.f;  // WakeButtons: like a touch for the buttons only
};

}  // namespace hexheal
