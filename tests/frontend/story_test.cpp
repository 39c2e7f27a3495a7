/*
 * Checks the story viewer: pages whose narratives fade in one after another, the buttons and
 * swiper that move through them, and the thumbnails that open it. The Story fixture builds a small
 * viewer on a swiper scene with chosen pauses and plays it in fixed steps, so each test is a
 * timeline of waits and calls. The swiper holds the current page, each page holds its place among
 * its narratives, and the shared save sets how far the reader may go. Later tests use the game's
 * own viewer from buildStoryViewCanvas instead, and Thumbnails adds a menu that opens it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/refusal_feedback.h"
#include "frontend/story_page.h"
#include "frontend/story_page_view.h"
#include "frontend/story_view_builder.h"
#include "frontend/story_view_page_manager.h"
#include "platform/audio.h"
#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "progression/global_manager.h"
#include "tests/frontend/swiper_fixture.h"

using namespace hexheal;

namespace {

constexpr double kDt = 0.02;

// The test and GlobalManager share one save object, so a change made through save is what the
// viewer reads in its next frame. The viewer, pages and s have content only after build(); tests
// of the game's own viewer leave it out.
struct Story : ::testing::Test {
    hx::Engine engine;
    SwiperScene s;
    hexheal::StoryViewPageManagerCls* viewer = nullptr;
    std::vector<hexheal::StoryPageViewCls*> pages;
    std::shared_ptr<AchievmentSaveCls> save = std::make_shared<AchievmentSaveCls>();

    Story() {
        engine.setScreenSize({1000.f, 2000.f});
        GlobalManager::Instance()->AchievmentsSave = save;
    }
    void run(double seconds) {
        // Rounds to whole frames of 0.02 s, so a wait can be off by up to half a frame. The tests
        // keep their checks well clear of the exact moments.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    hx::RecordingAudioBackend& sound() { return static_cast<hx::RecordingAudioBackend&>(engine.audio()); }

    // Pages with the given narrative delays; each page turns by itself after `turnAfter` seconds.
    void build(const std::vector<std::vector<float>>& delays, float turnAfter = 5.f) {
        // The guard spans the whole set-up. The viewer is added before its pages, yet the tests
        // find viewer->Pages filled straight after build(), so the guard must last until the last
        // page has its narratives. The optional lets it end before the closing brace.
        std::optional<hx::Engine::ConstructionGuard> construction;
        construction.emplace(hx::Engine::current());
        s.build(static_cast<int>(delays.size()));
        viewer = &s.canvasObject->addComponent<hexheal::StoryViewPageManagerCls>();
        viewer->PageSwiperStoryView = s.swiper;
        viewer->ButtonClickClip = std::make_shared<hx::AudioClip>(hx::AudioClip{"Soft", 0.1, 22050, 1, {}, 0});
        viewer->NextPagebuttonsprite = "more";
        viewer->LastPageButtonSprite = "last";
        viewer->NextButton = s.nextImage;
        viewer->previousButton = s.previousImage;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            // Panel i is the swiper's child i + 1; child 0 is not a page, so page 0 goes under
            // child 1.
            auto& pageObj = hx::GameObject::create("Page", s.swiper->gameObject().child(i + 1));
            pageObj.addComponent<hx::ui::RectTransform>();
            pageObj.addComponent<hx::ui::Image>();
            auto& page = pageObj.addComponent<hexheal::StoryPageViewCls>();
            // 0 means that the page stays until the reader turns it.
            page.DelayBeforeGoingNextPage = turnAfter;
            for (float d : delays[i]) {
                auto& n = hx::GameObject::create("Narrative", &pageObj);
                n.addComponent<hx::ui::RectTransform>();
                page.Narratives.push_back({&n.addComponent<hx::ui::Image>(), d, false});
            }
            pages.push_back(&page);
        }
        construction.reset();
        // This is an index, not a count: with 4 pages it is 3, which unlocks them all. Tests that
        // need locked pages lower it after build().
        save->LastStoryActivatedPageNumber = static_cast<int>(delays.size()) - 1;
    }
    // The indices are unchecked: the page must exist and have that narrative.
    float alpha(int page, int narrative) const { return pages[page]->Narratives[narrative].Image_->color.a; }
    // A press and release near the screen's corner. It plays two frames, so it also moves the
    // clock on by 0.04 s.
    void touch() {
        engine.input().pushScreen(hx::PointerPhase::Down, {10.f, 10.f});
        engine.frame(kDt);
        engine.input().pushScreen(hx::PointerPhase::Up, {10.f, 10.f});
        engine.frame(kDt);
    }
};

TEST_F(Story, PagesKnowTheirViewerAndIndex) {
    build({{}, {}, {}});
    ASSERT_EQ(viewer->Pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(viewer->Pages[i]->StoryManager, viewer);
        EXPECT_EQ(viewer->Pages[i]->ThisPageIndex, i);
    }
    // Pages is filled by build() alone, while pageImages needs the viewer's first frame.
    engine.frame(kDt);
    ASSERT_EQ(viewer->pageImages.size(), 3u);
    EXPECT_EQ(viewer->pageImages[1], pages[1]->gameObject().getComponent<hx::ui::Image>());
}

// With no narratives the page is at its end almost at once and its 5 s pause starts. The checks
// bracket the turn: not yet at 4.8 s, done at 5.2 s.
TEST_F(Story, APageWithoutNarrativesTurnsAfterItsPause) {
    build({{}, {}});
    run(0.1);
    EXPECT_TRUE(pages[0]->EndOfNarratives);
    run(4.7);
    EXPECT_EQ(s.swiper->currentPage, 0);
    run(0.4);
    EXPECT_EQ(s.swiper->currentPage, 1);
}

TEST_F(Story, APageThatNeverTurnsByItself) {
    build({{}, {}}, 0.f);
    // More than twice the default pause of 5 s, so a page that still counted would have turned.
    run(12.0);
    EXPECT_EQ(s.swiper->currentPage, 0);
}

// The first narrative waits until 1 s and is opaque near 2.5 s; the second waits 1 s from then,
// starts near 3.5 s and is opaque near 5 s. The checks fall at about 0.9, 1.8, 2.6, 3.2, 3.7 and
// 5.3 s.
TEST_F(Story, NarrativesFadeInOneAfterAnotherAfterTheirPauses) {
    build({{1.f, 1.f}, {}});
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(alpha(0, 0), 0.f);
    run(0.9);
    EXPECT_FLOAT_EQ(alpha(0, 0), 0.f);
    run(0.1 + 0.75);  // pause over, then half of the 1.5 s fade
    EXPECT_NEAR(alpha(0, 0), 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(alpha(0, 1), 0.f);
    run(0.8);
    EXPECT_GE(alpha(0, 0), 1.f);
    // currentNarrative is the index of the one to come, so it moves to 1 when the first is fully
    // shown.
    EXPECT_EQ(pages[0]->currentNarrative, 1);
    run(0.6);
    EXPECT_FLOAT_EQ(alpha(0, 1), 0.f);  // its own pause counts from the first becoming opaque
    run(0.5);
    EXPECT_GT(alpha(0, 1), 0.f);
    run(1.6);
    EXPECT_TRUE(pages[0]->EndOfNarratives);
    EXPECT_EQ(s.swiper->currentPage, 0);  // the page's own pause comes next
}

TEST_F(Story, NextShowsTheNextNarrativeAtOnceAndThenTurnsThePage) {
    build({{3.f, 3.f}, {}});
    run(0.1);
    viewer->Next();  // skips the pause before the first
    EXPECT_FLOAT_EQ(alpha(0, 0), 1.f);
    EXPECT_EQ(pages[0]->currentNarrative, 1);
    // The second narrative's 3 s pause began when Next made the first opaque. At 3.05 s its fade
    // is only about 0.05 / 1.5, or 3%, along, so full opacity below must come from the next press.
    run(3.05);  // the second starts to fade
    ASSERT_TRUE(pages[0]->currentFade);
    viewer->Next();  // completes the fade in progress
    EXPECT_FLOAT_EQ(alpha(0, 1), 1.f);
    EXPECT_FALSE(pages[0]->currentFade);
    // Completing the last narrative must not turn the page too; that takes a separate press.
    run(0.1);
    EXPECT_EQ(s.swiper->currentPage, 0);
    EXPECT_EQ(sound().events().size(), 2u);  // two soft clicks
    EXPECT_FLOAT_EQ(sound().events()[0].params.volume, 0.3f);
    viewer->Next();  // nothing left: the page turns
    // Checked without a frame in between: the page number changes inside the call, before any
    // sliding is drawn.
    EXPECT_EQ(s.swiper->currentPage, 1);
    EXPECT_EQ(sound().events().back().clip, "Click");  // the swiper's own click
}

// Buttons that faded out for want of a touch only click when pressed (the press brings them back).
TEST_F(Story, PressesOnButtonsThatFadedOutOnlyClick) {
    build({{5.f}, {}});
    s.swiper->ButtonsVanishAfter = 2.f;
    // 4 s is also short of the first narrative's 5 s pause, so currentNarrative can still be 0
    // below only if the press was ignored.
    run(4.0);  // in with the opening, out two seconds later
    ASSERT_LE(s.nextImage->color.a, 0.f);
    sound().clearEvents();
    viewer->Next();
    viewer->Previuos();
    EXPECT_EQ(pages[0]->currentNarrative, 0);
    EXPECT_EQ(s.swiper->currentPage, 0);
    ASSERT_EQ(sound().events().size(), 2u);
    EXPECT_EQ(sound().events()[0].clip, "Soft");
    EXPECT_EQ(sound().events()[1].clip, "Soft");
}

// The buttons come with the viewer: next takes a press in the first frame it shows, while they are
// still fading in, and the skip closes the viewer.
TEST_F(Story, ButtonsTakePressesFromTheFirstFrameTheViewerShows) {
    build({{5.f, 5.f}, {}});
    s.swiper->ButtonsVanishAfter = 4.f;
    // Hiding and showing the canvas starts the buttons' fade again, so the frame after it is the
    // first one of a viewer just opened.
    s.canvasObject->setActive(false);
    run(0.5);
    s.canvasObject->setActive(true);
    engine.frame(kDt);
    // Makes sure that the press really falls within the fade; with opaque buttons the test would
    // prove nothing.
    ASSERT_LT(s.nextImage->color.a, 0.5f) << "still fading in";
    viewer->Next();
    EXPECT_EQ(pages[0]->currentNarrative, 1) << "the first caption shows at once";
    engine.frame(kDt);
    s.swiper->HideParentCanvas();
    EXPECT_FALSE(s.canvasObject->activeSelf()) << "skip closes the viewer";
}

// The narrative ends at 0.2 + 1.5 = 1.7 s, so the page would turn at 6.7 s. The touch at about 5 s
// moves that to about 10 s: the page is still there at 9.6 s and has turned by 10.4 s.
TEST_F(Story, ATouchDuringThePauseAfterTheLastNarrativeRestartsIt) {
    build({{0.2f}, {}});
    run(2.0);  // shown and faded in
    ASSERT_TRUE(pages[0]->EndOfNarratives);
    run(3.0);
    touch();
    run(4.6);
    EXPECT_EQ(s.swiper->currentPage, 0);  // without the touch it would have turned at 6.7 s
    run(0.8);
    EXPECT_EQ(s.swiper->currentPage, 1);
}

// Page 1 would begin its fade after 1 s if it counted while hidden. Page 0 stays for 5 s, so page
// 1 is off the screen for the whole 3 s.
TEST_F(Story, OffScreenPagesWait) {
    build({{}, {1.f}});
    run(3.0);
    EXPECT_FLOAT_EQ(alpha(1, 0), 0.f);
    EXPECT_EQ(pages[1]->currentNarrative, 0);
}

TEST_F(Story, ShowingTheViewerAgainStartsEveryPageOver) {
    build({{0.1f, 0.1f}, {}});
    run(1.0);  // first one fading in
    // The first press completes the fade under way and the second shows the other narrative, which
    // leaves the index at 2, one past the last.
    viewer->Next();
    viewer->Next();
    EXPECT_EQ(pages[0]->currentNarrative, 2);
    s.canvasObject->setActive(false);
    // No frame follows before the checks, so the reset happens in the activation itself and no old
    // caption can be drawn for a frame.
    s.canvasObject->setActive(true);
    EXPECT_EQ(pages[0]->currentNarrative, 0);
    EXPECT_FALSE(pages[0]->Narratives[0].Showen);
    EXPECT_FLOAT_EQ(alpha(0, 0), 0.f);
    EXPECT_FLOAT_EQ(alpha(0, 1), 0.f);
}

TEST_F(Story, RowEndsAtTheLastUnlockedPage) {
    // With a pause of 0 no page turns by itself, so the page changes below come from GoToPage
    // alone.
    build({{}, {}, {}, {}}, 0.f);
    save->LastStoryActivatedPageNumber = 1;
    engine.frame(kDt);
    // totalPages holds the index of the last reachable page, here 1, although two pages can be
    // read and four exist.
    EXPECT_EQ(s.swiper->totalPages, 1);
    EXPECT_EQ(s.nextImage->sprite, "more");
    EXPECT_FALSE(s.previousImage->gameObject().activeSelf());  // hidden on page 0
    EXPECT_FLOAT_EQ(viewer->pageImages[1]->color.a, 1.f);
    EXPECT_FLOAT_EQ(viewer->pageImages[2]->color.a, 0.f);  // locked pages show nothing
    EXPECT_FLOAT_EQ(viewer->pageImages[3]->color.a, 0.f);
    s.swiper->GoToPage(1);
    engine.frame(kDt);
    EXPECT_EQ(s.nextImage->sprite, "last");
    EXPECT_TRUE(s.previousImage->gameObject().activeSelf());
    // Page 2 lies past the end of the row, so the request is ignored and the page stays at 1.
    s.swiper->GoToPage(2);
    EXPECT_EQ(s.swiper->currentPage, 1);
    save->LastStoryActivatedPageNumber = 3;  // unlocked later
    // The viewer compares the save on each of these frames, so pages unlocked while it is open
    // appear without reopening it.
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(viewer->pageImages[3]->color.a, 1.f);
}

// The browser downloads the story while it is read: a page whose picture has not come yet shows nothing
// (no held frame for a page off the screen), unless it is the page being read, which is drawn (and so
// waits for its picture); a picture that comes shows at once.
TEST_F(Story, PagesStillDownloadingAreLeftOutUntilTheyCome) {
    build({{}, {}, {}, {}}, 0.f);
    std::set<std::string> coming;
    for (int i = 0; i < 4; ++i) {
        const std::string file = "art/story_test_" + std::to_string(i) + ".jpg";
        hx::ContentManifest::shared().addSprite("storytest" + std::to_string(i), {file, {540.f, 960.f}});
        viewer->Pages[static_cast<std::size_t>(i)]->gameObject().getComponent<hx::ui::Image>()->sprite =
            "storytest" + std::to_string(i);
        // Page 0 is left out, so its picture counts as present. The set holds full content paths,
        // the form in which the callback is asked.
        if (i > 0) coming.insert(hx::contentPath(file));
    }
    hx::setFileOnItsWay([&](const std::string& path) { return coming.count(path) > 0; });
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(viewer->pageImages[0]->color.a, 1.f);
    EXPECT_FLOAT_EQ(viewer->pageImages[1]->color.a, 0.f) << "the next page is not in yet";
    EXPECT_FLOAT_EQ(viewer->pageImages[2]->color.a, 0.f);
    coming.erase(hx::contentPath("art/story_test_1.jpg"));
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(viewer->pageImages[1]->color.a, 1.f) << "shown as soon as it came";
    // Picture 2 is still on its way here; being the current page is the one thing that makes it
    // show, while page 3 stays hidden.
    s.swiper->GoToPage(2);
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(viewer->pageImages[2]->color.a, 1.f) << "the page being read is drawn, waiting for its picture";
    EXPECT_FLOAT_EQ(viewer->pageImages[3]->color.a, 0.f);
    // The callback refers to the local set, so it must be removed before the test returns.
    hx::setFileOnItsWay({});
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(viewer->pageImages[3]->color.a, 1.f) << "nothing on its way: every unlocked page shows";
}

// build() is not called, so the save keeps its defaults, which unlock the pages up to index 7. All
// the panels exist all the same; the row simply ends earlier.
TEST_F(Story, TheGamesViewerOnANewSave) {
    auto story = hexheal::buildStoryViewCanvas("StoryView", nullptr, 20);
    story.canvas->gameObject().setActive(true);
    engine.frame(kDt);
    EXPECT_EQ(story.swiper->Panels.size(), static_cast<std::size_t>(hexheal::kStoryPageCount));
    EXPECT_EQ(story.swiper->totalPages, 7);
    story.swiper->GoToPage(7);
    engine.frame(kDt);
    EXPECT_EQ(story.viewer->NextButton->sprite, "LastPageButtonSprite");
    // The last reachable page has its own button picture and no skip button; going back to page 6
    // must restore both.
    EXPECT_FALSE(story.viewer->SkippButton->gameObject().activeSelf());
    story.swiper->GoToPage(6);
    engine.frame(kDt);
    EXPECT_EQ(story.viewer->NextButton->sprite, "NextPagebuttonsprite");
    EXPECT_TRUE(story.viewer->SkippButton->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(story.viewer->pageImages[8]->color.a, 0.f);
    // Next on the last reachable page, once its captions are out, closes the viewer.
    story.swiper->GoToPage(7);
    story.swiper->ButtonsVanishAfter = 0.f;
    engine.frame(kDt);
    // Shows captions until NextNarrative() reports that none is left, so the press that follows
    // has no caption to bring out and acts on the page itself.
    while (story.viewer->Pages[7]->NextNarrative()) {
    }
    story.viewer->Next();
    EXPECT_FALSE(story.canvas->gameObject().activeSelf());
}

// After a resize every page's picture is fitted to the new screen as at a start at that size.
TEST_F(Story, PicturesAreFittedAgainAfterAResize) {
    // Builds a viewer, gives it a frame, applies the resize, gives it another frame and collects
    // the scale of each page. The viewer is destroyed at once so that the next call starts without
    // it.
    auto scales = [&](auto&& resize) {
        auto story = hexheal::buildStoryViewCanvas("StoryView", nullptr, 20);
        story.canvas->gameObject().setActive(true);
        engine.frame(kDt);
        resize();
        engine.frame(kDt);
        std::vector<hx::Vec3> out;
        for (auto* p : story.viewer->Pages) out.push_back(p->transform().localScale());
        hx::destroyImmediate(story.canvas->gameObject());
        return out;
    };
    // The order matters. The first viewer is built at 1000 x 2000 and resized to 405 x 720; the
    // screen keeps that size, so the second is built at it directly and serves as the reference.
    const auto resized = scales([&] { engine.setScreenSize({405.f, 720.f}); });
    const auto fresh = scales([] {});
    engine.setScreenSize({1000.f, 2000.f});
    const auto tall = scales([] {});
    ASSERT_EQ(resized.size(), fresh.size());
    ASSERT_FALSE(fresh.empty());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_FLOAT_EQ(resized[i].x, fresh[i].x) << "page " << i;
        EXPECT_FLOAT_EQ(resized[i].y, fresh[i].y) << "page " << i;
    }
    // Without this the comparison would also pass if the scale took no notice of the screen at
    // all.
    EXPECT_NE(tall.front().x, fresh.front().x) << "the fit depends on the screen";
}

struct Thumbnails : Story {
    hexheal::MenuSceneCls* menu = nullptr;
    hexheal::StoryViewObjects story;
    void SetUp() override {
        // On a first start the menu opens the story by itself, which would spoil the checks that a
        // locked thumbnail leaves it closed.
        save->VeryFirstTimeGamePlayed = false;
        story = hexheal::buildStoryViewCanvas("StoryView", nullptr, 20);
        // Lasts to the end of SetUp, so the menu has its story canvas before its construction is
        // finished.
        hx::Engine::ConstructionGuard construction(engine);
        auto& m = hx::GameObject::create("MenuManager");
        menu = &m.addComponent<hexheal::MenuSceneCls>();
        menu->StoryViewCanvasMobile = story.canvas;
    }
    // Builds one thumbnail with its lock. The caller must play a frame before reading isDisabled,
    // the colour or the lock, because the thumbnail sets them from the save as it runs.
    hexheal::StoryPageCls& thumbnail(int page) {
        auto& t = hx::GameObject::create("Thumb");
        t.addComponent<hx::ui::RectTransform>();
        t.addComponent<hx::ui::Image>();
        auto& lock = hx::GameObject::create("Lock", &t);
        lock.setActive(false);  // authored hidden; the thumbnail shows it when locked
        auto& sp = t.addComponent<hexheal::StoryPageCls>();
        sp.MenuManager = menu;  // as the page select's builder gives it
        sp.PageNumber = page;
        sp.Lock = &lock;
        sp.DisabledColor = {0.3f, 0.3f, 0.3f, 1.f};
        return sp;
    }
};

// Takes the two sides of the limit: a new save reaches index 7, so 7 is open and 8 is locked.
TEST_F(Thumbnails, LockedFromPage8OnANewSaveAndOpenTheViewerWhenUnlocked) {
    auto& open = thumbnail(7);
    auto& locked = thumbnail(8);
    engine.frame(kDt);
    EXPECT_FALSE(open.isDisabled);
    EXPECT_FALSE(open.Lock->activeSelf());
    EXPECT_EQ(open.image->color, hx::Color::white());
    EXPECT_TRUE(locked.isDisabled);
    EXPECT_TRUE(locked.Lock->activeSelf());
    EXPECT_EQ(locked.image->color, locked.DisabledColor);

    // This thumbnail has no LockedNote and no RefusedClip, so a tap on a locked page must also
    // cope without them.
    locked.GoFullScreen();
    EXPECT_FALSE(story.canvas->gameObject().activeSelf());
    open.GoFullScreen();
    EXPECT_TRUE(story.canvas->gameObject().activeSelf());
    EXPECT_EQ(story.swiper->currentPage, 7);

    // Index 8 is now within the limit of 9, and the thumbnail unlocks in the next frame without
    // being rebuilt.
    save->LastStoryActivatedPageNumber = 9;  // after puzzle 15
    engine.frame(kDt);
    EXPECT_FALSE(locked.isDisabled);
    EXPECT_FALSE(locked.Lock->activeSelf());
}

// A tap on a locked thumbnail shakes it, sounds the refusal and names the puzzle that brings the page.
TEST_F(Thumbnails, ALockedThumbnailShakesAndSaysWhichPuzzleBringsIt) {
    auto& locked = thumbnail(10);
    auto& root = hx::GameObject::create("Select");
    root.addComponent<hx::ui::Canvas>();
    locked.LockedNote = &hexheal::MakeNote("LockedNote", root, {0.5f, 0.f}, {0.f, 400.f}, 900.f);
    auto clip = std::make_shared<hx::AudioClip>();
    clip->name = "DropRefusedClip";
    locked.RefusedClip = clip;
    engine.frame(kDt);
    auto* rect = locked.gameObject().getComponent<hx::ui::RectTransform>();
    // Taken before the tap, as the position the shake has to come back to.
    const hx::Vec2 rest = rect->anchoredPosition;

    locked.GoFullScreen();
    EXPECT_FALSE(story.canvas->gameObject().activeSelf());
    // No frame has passed since the tap, so the first offset is applied within the call.
    EXPECT_NE(rect->anchoredPosition.x, rest.x);
    EXPECT_TRUE(locked.LockedNote->gameObject().activeSelf());
    EXPECT_EQ(locked.LockedNote->Text->text, "Heal puzzle 44 to read on");
    int refusals = 0;
    // Counted by clip name, so other sounds in the recording do not matter.
    for (const auto& e : static_cast<hx::RecordingAudioBackend&>(engine.audio()).events())
        refusals += e.clip == clip->name;
    EXPECT_EQ(refusals, 1);
    // 30 frames are 0.6 s, by which time the shake is over. The comparison is exact, so the
    // resting position must be put back as it was and not merely approached.
    for (int i = 0; i < 30; ++i) engine.frame(kDt);
    EXPECT_EQ(rect->anchoredPosition.x, rest.x);
}

}  // namespace
