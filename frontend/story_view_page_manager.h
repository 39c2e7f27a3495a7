#pragma once
// The story viewer: a page swiper of story pages. It stops the row at the last unlocked page (the saved
// LastStoryActivatedPageNumber), hides the pictures of locked pages, turns a finished page by itself
// after its pause, and drives the next, previous and skip buttons. A page other than the one being read
// shows nothing while its picture is still on its way (the browser downloads the story while it is read).
//
// Other screens open it by activating its canvas and calling GoToPage on its swiper; showing it starts
// every page's narratives from the beginning and brings its buttons in, taking taps at once.

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"

namespace hx::ui {
class Image;
}

namespace hexheal {

class PageSwiperCls;
class StoryPageViewCls;

class StoryViewPageManagerCls : public hx::Component {
public:
    PageSwiperCls* PageSwiperStoryView = nullptr;
    std::string NextPagebuttonsprite;  // next button picture while further pages can be reached
    std::string LastPageButtonSprite;  // next button picture on the last reachable page
    hx::ClipRef ButtonClickClip;
    hx::ui::Image* SkippButton = nullptr;
    hx::ui::Image* NextButton = nullptr;
    hx::ui::Image* previousButton = nullptr;
    float FadeInTime = 1.5f;
    float lastPageChange = 0.f;
    std::vector<hx::ui::Image*> pageImages;
    std::vector<StoryPageViewCls*> Pages;

    void Next();
    void Previuos();

    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void update() override;

private:
    bool ButtonsInvisible() const;
    void SoftClick();
};

}  // namespace hexheal
