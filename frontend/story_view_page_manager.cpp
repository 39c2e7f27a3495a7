#include "frontend/story_view_page_manager.h"

#include "frontend/page_swiper.h"
#include "frontend/saved_state.h"
#include "frontend/story_page_view.h"
#include "frontend/utility.h"
#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace hexheal {
namespace {

// A page whose picture is still downloading is left out until it comes, unless it is the page being
// read (that one waits for its picture where it is drawn), so the story can be read while the rest of it
// comes in.
bool PictureOnItsWay(const std::string& sprite) {
    const hx::SpriteInfo* info = sprite.empty() ? nullptr : hx::ContentManifest::shared().sprite(sprite);
    return info && !info->file.empty() && hx::fileOnItsWay(hx::contentPath(info->file));
}

}  // namespace

// The order in which the children are found becomes the page number. Since update and Next index
// Pages with the swiper's currentPage, that order must match the order of the swiper's panels.
void StoryViewPageManagerCls::onCreate() {
    Pages.clear();
    if (!PageSwiperStoryView) return;
    Pages = PageSwiperStoryView->gameObject().getComponentsInChildren<StoryPageViewCls>(true);
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        Pages[i]->StoryManager = this;
        Pages[i]->ThisPageIndex = static_cast<std::int32_t>(i);
    }
}

void StoryViewPageManagerCls::onStart() {
    pageImages.clear();
    if (!PageSwiperStoryView) return;
    for (auto* panel : PageSwiperStoryView->Panels) {
        hx::ui::Image* img = nullptr;
        if (auto* page = panel->gameObject().getComponentInChildren<StoryPageViewCls>(true))
            img = page->gameObject().getComponent<hx::ui::Image>();
        // A panel without a page or picture still gets a null entry, which keeps the index equal
        // to the panel's number; update skips these.
        pageImages.push_back(img);
    }
}

void StoryViewPageManagerCls::onEnable() {
    for (auto* p : Pages) p->ResetAllNarratives();
    // The pages unlocked since the viewer was last shown count at once, so that a jump to one of them
    // made right after opening (the story trigger of level select) is not refused by a stale count.
    if (PageSwiperStoryView) PageSwiperStoryView->totalPages = SavedAchievmentsOrNew().LastStoryActivatedPageNumber;
    // The buttons come with the story: they fade in as it opens and take taps from its first frame.
    if (PageSwiperStoryView) PageSwiperStoryView->WakeButtons();
}

void StoryViewPageManagerCls::update() {
    PageSwiperCls* swiper = PageSwiperStoryView;
    if (!swiper) return;
    const float now = hx::Time::time();
    const std::int32_t last = SavedAchievmentsOrNew().LastStoryActivatedPageNumber;

    swiper->totalPages = last;

    if (swiper->currentPage < last) {
        if (SkippButton && !SkippButton->gameObject().activeSelf()) SkippButton->gameObject().setActive(true);
        if (NextButton) NextButton->sprite = NextPagebuttonsprite;
    } else {
        if (NextButton) NextButton->sprite = LastPageButtonSprite;
        if (SkippButton && SkippButton->gameObject().activeSelf()) SkippButton->gameObject().setActive(false);
    }

    if (previousButton) {
        hx::GameObject& b = previousButton->gameObject();
        bool want = swiper->currentPage != 0;
        if (b.activeSelf() != want) b.setActive(want);
    }

    for (std::size_t i = 0; i < pageImages.size(); ++i) {
        hx::ui::Image* img = pageImages[i];
        if (!img) continue;
        const auto page = static_cast<std::int32_t>(i);
        if (page > swiper->totalPages || (page != swiper->currentPage && PictureOnItsWay(img->sprite))) {
            if (img->color.a != 0.f) img->color = {1.f, 1.f, 1.f, 0.f};
        } else if (img->color.a == 0.f) {
            img->color = hx::Color::white();
        }
    }

    if (swiper->currentPage >= 0 && swiper->currentPage < static_cast<std::int32_t>(Pages.size())) {
        StoryPageViewCls* page = Pages[swiper->currentPage];
        if (page->DelayBeforeGoingNextPage > 0.f) {
            if (!page->EndOfNarratives)
                lastPageChange = now;
            else if (now - swiper->lastTouchTime < 0.25f)
                lastPageChange = now;
            if (now >= lastPageChange + page->DelayBeforeGoingNextPage) {
                lastPageChange = now;
                swiper->GoNext(swiper->panelStartLocation);
            }
        }
    }
}

bool StoryViewPageManagerCls::ButtonsInvisible() const {
    return !PageSwiperStoryView || PageSwiperStoryView->buttons.empty() || !PageSwiperStoryView->ButtonsTakePresses();
}

void StoryViewPageManagerCls::SoftClick() {
    UtilityCls::PlayClipAndThenKillIt(ButtonClickClip, &gameObject(), true, false, 0.f, 0.3f, 1.f);
}

void StoryViewPageManagerCls::Next() {
    if (ButtonsInvisible()) {
        SoftClick();
        return;
    }
    PageSwiperCls* swiper = PageSwiperStoryView;
    // The current page gets the press first: as long as NextNarrative returns true, the press is
    // used up there and the swiper stays put.
    if (swiper->currentPage >= 0 && swiper->currentPage < static_cast<std::int32_t>(Pages.size()) &&
        Pages[swiper->currentPage]->NextNarrative()) {
        SoftClick();
        return;
    }
    lastPageChange = hx::Time::time();
    swiper->NextButton();
}

void StoryViewPageManagerCls::Previuos() {
    if (ButtonsInvisible()) {
        SoftClick();
        return;
    }
    lastPageChange = hx::Time::time();
    PageSwiperStoryView->PreviousButton();
}

}  // namespace hexheal
