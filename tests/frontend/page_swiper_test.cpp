/*
 * Drives a page swiper inside a simulated engine and checks where its row rests, which page is
 * current, and what its buttons show, sound and close. Tests build a row through the shared scene,
 * act by calling the swiper or by pushing pointer events, then step the engine until the move has
 * ended. The screen is 1000 wide, so page n rests at x = -1000 n, and the position checks follow
 * from that. Sprites, label text and button alpha are refreshed by the frame update, so a frame
 * has to run between a change and the check on them.
 */
#include "frontend/page_swiper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/input.h"
#include "platform/ui/button.h"
#include "tests/frontend/swiper_fixture.h"

namespace {

constexpr double kDt = 0.02;

struct PageSwiper : ::testing::Test {
    hx::Engine engine;
    SwiperScene s;
    // The size has to be set before a test calls build, since the expected 1000 x 2000 pages come
    // from it.
    PageSwiper() { engine.setScreenSize({1000.f, 2000.f}); }
    void run(double seconds) {
        // The quotient can land just under a whole number, where a plain cast would lose a frame;
        // rounding gives 30 frames for 0.6 s.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    // The cast is unchecked, so it depends on the engine running with the recording backend.
    hx::RecordingAudioBackend& sound() { return static_cast<hx::RecordingAudioBackend&>(engine.audio()); }
    float x() const { return s.swiper->position().x; }
};

TEST_F(PageSwiper, LaysOutThePagesSideBySideWithBackgroundBeyondBothEnds) {
    s.build(3);
    auto& sw = *s.swiper;
    ASSERT_EQ(sw.Panels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sw.Panels[i]->anchoredPosition, (hx::Vec2{1000.f * i, 0.f}));
        EXPECT_EQ(sw.Panels[i]->sizeDelta, (hx::Vec2{1000.f, 2000.f}));
    }
    // totalPages is the index of the last page, not a count: three panels give 2.
    EXPECT_EQ(sw.totalPages, 2);
    auto* bg = sw.BackgroundImage->rectTransform();
    // Three pages plus one page width beyond each end: 5 x 1000.
    EXPECT_EQ(bg->sizeDelta, (hx::Vec2{5000.f, 2000.f}));
    EXPECT_EQ(bg->anchoredPosition, (hx::Vec2{1000.f, 0.f}));  // centred on the middle page
    EXPECT_EQ(sw.panelInitialLocation, sw.position());
}

struct DragCase {
    const char* what;
    int startPage;
    float dx;  // finger movement, pixels (negative: to the left)
    int pageAfter;
};

TEST_F(PageSwiper, DragsTurnThePageOrSpringBack) {
    // The distance that turns a page lies above 150 and at most at 200 pixels. A long drag past
    // either end springs back like a short one.
    const DragCase cases[] = {
        {"short drag left", 1, -150.f, 1},
        {"short drag right", 1, 150.f, 1},
        {"long drag left", 1, -200.f, 2},
        {"long drag right", 1, 250.f, 0},
        {"long drag left on the last page", 2, -400.f, 2},
        {"long drag right on page 0", 0, 400.f, 0},
    };
    s.build(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one swiper, so each begins with a jump to its own start page.
        s.swiper->GoToPage(c.startPage);
        const float rest = x();
        s.swiper->OnDrag(500.f, 500.f + c.dx);
        EXPECT_FLOAT_EQ(x(), rest + c.dx);  // the row follows the finger
        s.swiper->OnEndDrag(500.f, 500.f + c.dx);
        // 0.6 s lets the move finish, so the exact position can be compared and the next case
        // starts from rest.
        run(0.6);
        EXPECT_EQ(s.swiper->currentPage, c.pageAfter);
        EXPECT_FLOAT_EQ(x(), -1000.f * c.pageAfter);
        // The stored start has to follow the row to its new rest. For the 200 pixel drag from page
        // 1 the row goes -1000, -1200, then -2000, and this ends at -2000 as well.
        EXPECT_FLOAT_EQ(s.swiper->panelStartLocation.x, -1000.f * c.pageAfter);
    }
}

// The 100 pixel drag is too short to turn the page. The way back takes more than 0.3 s and at most
// 0.6 s.
TEST_F(PageSwiper, SpringBackTakesTheEasingTime) {
    s.build(2);
    s.swiper->OnDrag(500.f, 400.f);
    s.swiper->OnEndDrag(500.f, 400.f);
    run(0.3);
    EXPECT_LT(x(), -1.f);  // still on its way back
    run(0.3);
    EXPECT_FLOAT_EQ(x(), 0.f);
}

TEST_F(PageSwiper, DragDisabledMovesNothing) {
    s.build(2, [](auto& sw) { sw.DragEnable = false; });
    // 400 pixels to the left would turn the page if dragging were enabled.
    s.swiper->OnDrag(500.f, 100.f);
    s.swiper->OnEndDrag(500.f, 100.f);
    run(0.6);
    EXPECT_EQ(s.swiper->currentPage, 0);
    EXPECT_FLOAT_EQ(x(), 0.f);
    EXPECT_GE(s.swiper->lastTouchTime, 0.f);  // still a touch
}

TEST_F(PageSwiper, SwipeWithThePointerOverEmptyScreenTurnsThePage) {
    s.build(2);
    engine.frame(kDt);
    auto& in = engine.input();
    // Each pointer event gets its own frame, so the swiper sees a press, two moves and a release
    // in turn.
    in.pushScreen(hx::PointerPhase::Down, {800.f, 1000.f});
    engine.frame(kDt);
    in.pushScreen(hx::PointerPhase::Move, {600.f, 1000.f});
    engine.frame(kDt);
    // The offset is measured from the press: 600 - 800 = -200.
    EXPECT_FLOAT_EQ(x(), -200.f);
    in.pushScreen(hx::PointerPhase::Move, {400.f, 1000.f});
    engine.frame(kDt);
    in.pushScreen(hx::PointerPhase::Up, {400.f, 1000.f});
    engine.frame(kDt);
    run(0.6);
    EXPECT_EQ(s.swiper->currentPage, 1);
    EXPECT_FLOAT_EQ(x(), -1000.f);
}

TEST_F(PageSwiper, APressOnAButtonDoesNotSwipe) {
    s.build(2);
    auto& go = s.nextImage->gameObject();
    // The 400 x 400 button is centred so that the press at (600, 1000) lands on it. The 300 pixel
    // move that follows would be long enough to turn the page from empty screen.
    go.getComponent<hx::ui::RectTransform>()->place({0.5f, 0.5f}, {}, {400.f, 400.f});
    go.addComponent<hx::ui::Button>();
    engine.frame(kDt);
    auto& in = engine.input();
    in.pushScreen(hx::PointerPhase::Down, {600.f, 1000.f});
    engine.frame(kDt);
    in.pushScreen(hx::PointerPhase::Move, {300.f, 1000.f});
    engine.frame(kDt);
    in.pushScreen(hx::PointerPhase::Up, {300.f, 1000.f});
    run(0.6);
    EXPECT_EQ(s.swiper->currentPage, 0);
    EXPECT_FLOAT_EQ(x(), 0.f);
}

// With one panel, page 0 is both first and last, so both pictures are off and Next already counts
// as a press at the end.
TEST_F(PageSwiper, OnePanelRow) {
    s.build(1, [](auto& sw) { sw.DisableOnEnding = true; });
    engine.frame(kDt);
    EXPECT_EQ(s.swiper->totalPages, 0);
    EXPECT_EQ(s.nextImage->sprite, "next-off");
    EXPECT_EQ(s.previousImage->sprite, "prev-off");
    s.swiper->NextButton();
    EXPECT_FALSE(s.canvasObject->activeSelf());  // the swiper's parent is closed
}

TEST_F(PageSwiper, ButtonPicturesFollowThePage) {
    s.build(3);
    engine.frame(kDt);
    EXPECT_EQ(s.previousImage->sprite, "prev-off");
    EXPECT_EQ(s.nextImage->sprite, "next-on");
    s.swiper->GoToPage(1);
    engine.frame(kDt);
    EXPECT_EQ(s.previousImage->sprite, "prev-on");
    EXPECT_EQ(s.nextImage->sprite, "next-on");
    s.swiper->GoToPage(2);
    engine.frame(kDt);
    EXPECT_EQ(s.nextImage->sprite, "next-off");
}

TEST_F(PageSwiper, GoToPageOutsideTheRowChangesNothing) {
    s.build(3);
    // Starting in the middle exposes clamping as well: a clamped -1 or 3 would land on page 0 or
    // 2.
    s.swiper->GoToPage(1);
    for (int n : {-1, 3}) {
        s.swiper->GoToPage(n);
        EXPECT_EQ(s.swiper->currentPage, 1);
        EXPECT_FLOAT_EQ(x(), -1000.f);
    }
}

TEST_F(PageSwiper, GoToPageDuringAMoveStopsItAndJumps) {
    s.build(3);
    s.swiper->GoNext(s.swiper->panelStartLocation);
    // Short enough to leave the move towards page 1 unfinished when the jump comes.
    run(0.2);
    s.swiper->GoToPage(2);
    EXPECT_FLOAT_EQ(x(), -2000.f);
    run(0.6);
    EXPECT_FLOAT_EQ(x(), -2000.f);  // the stopped move does not pull it back
    EXPECT_EQ(s.swiper->currentPage, 2);
}

TEST_F(PageSwiper, NextAndPreviousStepOnePageAndIgnoreTheEnds) {
    s.build(2);
    s.swiper->PreviousButton();
    EXPECT_EQ(s.swiper->currentPage, 0);
    s.swiper->NextButton();
    run(0.6);
    EXPECT_EQ(s.swiper->currentPage, 1);
    EXPECT_FLOAT_EQ(x(), -1000.f);
    s.swiper->NextButton();  // last page, no DisableOnEnding
    run(0.6);
    EXPECT_EQ(s.swiper->currentPage, 1);
    EXPECT_TRUE(s.canvasObject->activeSelf());
    s.swiper->PreviousButton();
    run(0.6);
    EXPECT_EQ(s.swiper->currentPage, 0);
    EXPECT_FLOAT_EQ(x(), 0.f);
}

TEST_F(PageSwiper, ClicksAreDullAtTheEnds) {
    s.build(2);
    struct Press {
        const char* what;
        bool next;
        float volume, pitch;
    };
    // The order matters, as each press starts where the one before left the row: page 0, 0, 1, 1
    // and back to 0. A press that cannot move gets the quieter, lower click.
    const Press presses[] = {
        {"previous on page 0", false, 0.4f, 0.5f},
        {"next on page 0", true, 0.6f, 1.f},
        {"next on the last page", true, 0.4f, 0.5f},
        {"previous on the last page", false, 0.6f, 1.f},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        // Cleared for each press, so the count of one below covers this press alone.
        sound().clearEvents();
        p.next ? s.swiper->NextButton() : s.swiper->PreviousButton();
        run(0.6);
        ASSERT_EQ(sound().events().size(), 1u);
        EXPECT_EQ(sound().events()[0].clip, "Click");
        EXPECT_FLOAT_EQ(sound().events()[0].params.volume, p.volume);
        EXPECT_FLOAT_EQ(sound().events()[0].params.pitch, p.pitch);
    }
}

TEST_F(PageSwiper, PageNumberLabelCountsFromOne) {
    s.build(4);
    engine.frame(kDt);
    EXPECT_EQ(s.label->text, "1");
    s.swiper->GoToPage(3);
    engine.frame(kDt);
    EXPECT_EQ(s.label->text, "4");
}

TEST_F(PageSwiper, ButtonContainerFollowsShowButtons) {
    s.build(2);
    engine.frame(kDt);
    auto& box = s.swiper->ButtonsContainer->gameObject();
    EXPECT_TRUE(box.activeSelf());
    s.swiper->ShowButtons = false;
    engine.frame(kDt);
    EXPECT_FALSE(box.activeSelf());
}

TEST_F(PageSwiper, ButtonsStayHalfOpaqueWhenTheyNeverVanish) {
    s.build(2);
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(s.nextImage->color.a, 0.5f);
    EXPECT_FLOAT_EQ(s.previousImage->color.a, 0.5f);
}

TEST_F(PageSwiper, VanishingButtonsAppearOnATouchAndFadeAfterThePause) {
    s.build(2, [](auto& sw) { sw.ButtonsVanishAfter = 3.f; });
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(s.nextImage->color.a, 0.f);  // invisible until the first touch
    run(1.0);
    EXPECT_FLOAT_EQ(s.nextImage->color.a, 0.f);

    auto& in = engine.input();
    in.pushScreen(hx::PointerPhase::Down, {100.f, 100.f});
    engine.frame(kDt);
    // Taken right after the frame that handles the press; the three second pause is counted from
    // here.
    const float touched = engine.time();
    in.pushScreen(hx::PointerPhase::Up, {100.f, 100.f});
    run(0.2);
    EXPECT_GT(s.nextImage->color.a, 0.5f);
    // Fading in adds 3 per second, or 0.06 a frame. Nine frames reach 0.54, the first value past
    // 0.5.
    EXPECT_LT(s.nextImage->color.a, 0.5f + 3.f * 0.02f + 1e-4f);  // stops within one step past 0.5
    const float shown = s.nextImage->color.a;
    while (engine.time() < touched + 3.f - 0.03f) engine.frame(kDt);
    EXPECT_FLOAT_EQ(s.nextImage->color.a, shown);
    run(0.5);
    // The fade starts a frame or so into this half second, and one frame is worth 0.01, hence the
    // tolerance.
    EXPECT_NEAR(s.nextImage->color.a, shown - 0.25f, 0.011f);  // half of full opacity per second
    run(2.0);
    EXPECT_LE(s.nextImage->color.a, 0.f);
}

TEST_F(PageSwiper, CloseOnlyWhileTheButtonsAreVisible) {
    s.build(2, [](auto& sw) { sw.ButtonsVanishAfter = 3.f; });
    engine.frame(kDt);
    s.swiper->HideParentCanvas();
    EXPECT_TRUE(s.canvasObject->activeSelf());
    ASSERT_EQ(sound().events().size(), 1u);  // the click plays all the same
    EXPECT_FLOAT_EQ(sound().events()[0].params.volume, 0.4f);
    EXPECT_EQ(sound().events()[0].params.objectName, "Click");  // on its own object, not on the swiper
    // Set by hand with no frame before the next call, so the fade cannot change it first.
    s.nextImage->color.a = 0.5f;
    s.swiper->HideParentCanvas();
    EXPECT_FALSE(s.canvasObject->activeSelf());
}

TEST_F(PageSwiper, AutomaticTurnWaitsForTheDelayAfterTheLastTouch) {
    s.build(5, [](auto& sw) { sw.AutoNextPageDelay = 4.f; });
    run(3.9);
    EXPECT_EQ(s.swiper->currentPage, 0);
    run(0.2);
    EXPECT_EQ(s.swiper->currentPage, 1);
    // The delay also counts from the previous automatic turn: turns come at about 4 s and 8 s.
    run(4.0);
    EXPECT_EQ(s.swiper->currentPage, 2);
    run(2.0);
    auto& in = engine.input();
    in.pushScreen(hx::PointerPhase::Down, {100.f, 100.f});
    engine.frame(kDt);
    in.pushScreen(hx::PointerPhase::Up, {100.f, 100.f});
    // The touch falls at about 10.1 s. Without it the row would have turned at about 12 s; now the
    // turn comes at about 14.1 s.
    run(3.8);
    EXPECT_EQ(s.swiper->currentPage, 2);  // postponed until 4 s after the touch
    run(0.4);
    EXPECT_EQ(s.swiper->currentPage, 3);
}

}  // namespace
