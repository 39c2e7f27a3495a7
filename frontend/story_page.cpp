/*
 * Every frame the thumbnail checks its page number against the saved story progress and updates
 * its tint and lock symbol, leaving the result in isDisabled, which decides what a press does.
 */
#include "frontend/story_page.h"

#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/refusal_feedback.h"
#include "frontend/saved_state.h"
#include "frontend/utility.h"
#include "platform/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "progression/locked_reason.h"

namespace hexheal {

void StoryPageCls::onStart() { image = gameObject().getComponent<hx::ui::Image>(); }

void StoryPageCls::update() {
    // The saved number is an index, not a count: at 3, pages 0 to 3 are open and page 4 is locked.
    const bool locked = SavedAchievmentsOrNew().LastStoryActivatedPageNumber < PageNumber;
    const bool lockShown = Lock && Lock->activeSelf();
    if (locked) {
        // isDisabled starts true, so the lock symbol is checked too; otherwise a locked page whose
        // symbol starts hidden would never be tinted.
        if (isDisabled && lockShown) return;
        isDisabled = true;
        if (Lock) Lock->setActive(true);
        if (image) image->color = DisabledColor;
    } else {
        if (!isDisabled && !lockShown) return;
        isDisabled = false;
        if (Lock) Lock->setActive(false);
        if (image) image->color = hx::Color::white();
    }
}

void StoryPageCls::GoFullScreen() {
    if (isDisabled) {
        ShakeCls::Start(gameObject());
        if (RefusedClip) UtilityCls::PlayClipAndThenKillIt(RefusedClip, &gameObject(), true, false, 0.f, 1.f, 1.f);
        if (LockedNote) LockedNote->Show(LockedStoryPageReason(PageNumber));
        return;
    }
    if (!MenuManager || !MenuManager->StoryViewCanvasCurrent) return;
    hx::GameObject& canvas = MenuManager->StoryViewCanvasCurrent->gameObject();
    // Activate before the jump: the viewer's onEnable refreshes totalPages, which limits the pages
    // GoToPage may reach.
    canvas.setActive(true);
    if (auto* swiper = canvas.getComponentInChildren<PageSwiperCls>(true)) swiper->GoToPage(PageNumber);
}

}  // namespace hexheal
