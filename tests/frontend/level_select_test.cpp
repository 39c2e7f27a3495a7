/*
 * Drives the puzzle selection screen through engine frames and checks what its buttons, overlay,
 * pager, camera and advertisement calls do. A fake level host supplies the puzzle list and the
 * blocking windows, and records the starts and saves asked of it. The fixture fills the save
 * records held by GlobalManager, builds the screen from them in open(), then moves time on frame
 * by frame or feeds it pointer events. Records changed before open() are shown by it; one changed
 * later needs UpdateLevelsInfo() before a button reflects it. Tests call OpenLevel() directly
 * where only the decision matters, and go through taps where the press itself does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/level_button.h"
#include "frontend/level_button_grid.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_button_this_world_isclosed.h"
#include "frontend/level_select_screen.h"
#include "frontend/page_swiper.h"
#include "frontend/refusal_feedback.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/time.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/level_host.h"
#include "progression/world_unlock.h"

using namespace hexheal;

namespace {

// Seconds per frame: a wait of 1.1 s is 55 frames, which takes the buttons past their one-second
// wait after starting.
constexpr double kDt = 0.02;

// Stands in for the game behind the screen: the flags are set by the tests and handed back as they
// are, while calls from the screen are only counted or listed.
struct FakeController : LevelHost {
    bool massage = false, rate = false, story = false, levelSelect = true;
    std::vector<std::pair<int, std::string>> started;
    // Both counters must stay at 0 in the test that the screen writes no save.
    int achievmentSaves = 0, levelSaves = 0;
    std::vector<LevelTemplateInfo> levels;
    std::map<int, hx::Vec2i> hidden;
    // Handed out by reference, so whatever the screen changes in it lasts from one opening to the
    // next; the advertisement test needs this.
    InterstitialPacing pacing;

    bool IsMassageWindowActive() const override { return massage; }
    void ShowMassage(std::vector<MassageRequest>) override {}
    void SaveAchievmentInfo() override { ++achievmentSaves; }
    void OpenNewWorld() override {}
    bool IsInLevelSelect() const override { return levelSelect; }
    bool IsRateWindowActive() const override { return rate; }
    bool IsStoryViewActive() const override { return story; }
    // Only notes the start. levelSelect stays true, so a test can open several puzzles in a row
    // without returning to the screen.
    void SetLevel(std::int32_t id, const std::string& name) override { started.emplace_back(id, name); }
    // The comma operator counts the call first and then reports success.
    bool SaveLevelInfo() override { return ++levelSaves, true; }
    std::span<const LevelTemplateInfo> LevelTemplateInfos() const override { return levels; }
    // A puzzle without an entry yields the position {0, 0}, not an empty optional; the rating test
    // expects no hidden block sprite for such a puzzle.
    std::optional<hx::Vec2i> HiddenBlockPos(std::int32_t n) const override {
        auto it = hidden.find(n);
        return it == hidden.end() ? hx::Vec2i{0, 0} : it->second;
    }
    InterstitialPacing& InterstitialAdPacing() override { return pacing; }
};

// The engine is declared first, so it is constructed before the other members and destroyed after
// them. The raw pointers own nothing: camera is set once in the constructor, manager by each
// open().
struct LevelSelect : ::testing::Test {
    hx::Engine engine;
    FakeController host;
    hx::Camera* camera = nullptr;
    hexheal::LevelSelectScreen screen;
    hexheal::LevelButtonManagerCls* manager = nullptr;
    // The same object is given to GlobalManager, so a test that changes a field here changes what
    // the screen reads.
    std::shared_ptr<AchievmentSaveCls> save = std::make_shared<AchievmentSaveCls>();

    LevelSelect() {
        // Five puzzles in world 1, three in world 2 and two bonus ones. Expected numbers elsewhere
        // rest on these counts: 5 x 3 = 15 plants to open world 2, and (5 + 3) x 3 = 24 in total.
        // Adding a puzzle here changes them.
        for (int n : {1, 2, 3, 4, 5}) host.levels.push_back({std::to_string(n), "1"});
        for (int n : {16, 17, 18}) host.levels.push_back({std::to_string(n), "2"});
        host.levels.push_back({"301", "b1"});
        host.levels.push_back({"302", "b1"});
        GlobalManager* gm = GlobalManager::Instance();
        gm->AchievmentsSave = save;
        gm->CurrentCampain = GlobalManager::Campaign::Orus;
        // The records are made from host.levels, so the list must be complete by now, and they
        // must exist before the first puzzles can be opened in them.
        makeAllLevelSavesInfos(gm->LevelsSaveInfo, host.levels);
        // A first start, as the main scene's reading of the saves leaves it (puzzle 1 and 301 open).
        OpenFirstPuzzles(*save, gm->LevelsSaveInfo);
        camera = &hx::GameObject::create("Main Camera").addComponent<hx::Camera>();
    }
    // Builds a fresh screen for one campaign and runs a single frame, so the pages are placed
    // before the test looks. The ASSERT leaves only this helper: the calling test goes on after a
    // failure, with manager null.
    void open(GlobalManager::Campaign c = GlobalManager::Campaign::Orus) {
        GlobalManager::Instance()->CurrentCampain = c;
        screen = hexheal::buildLevelSelectScreen(nullptr, host, host.levels, {});
        manager = screen.SetButtonManager(c);
        ASSERT_TRUE(manager);
        manager->Init();
        manager->UpdateLevelsInfo();
        screen.Show(*manager);
        engine.frame(kDt);
    }
    void run(double seconds) {
        // Rounds instead of truncating, so a quotient that lands a hair under a whole number does
        // not cost a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    std::shared_ptr<LevelSaveInfoCls> record(int n) {
        return GetLeveLSaveInfo(GlobalManager::Instance()->LevelsSaveInfo, host.levels, n);
    }
    // Searches only the manager opened last, so a puzzle of the other campaign gives null. Most
    // callers use the result unchecked and must ask for a number of the open campaign.
    hexheal::LevelButtonCls* button(int n) {
        for (auto* b : manager->LevelButtons)
            if (b->LevelNumber == n) return b;
        return nullptr;
    }
    // Press and release go into separate frames, so a tap also moves time on by 0.04 s.
    void tap(hx::Vec3 at) {
        engine.input().pushWorld(hx::PointerPhase::Down, at);
        engine.frame(kDt);
        engine.input().pushWorld(hx::PointerPhase::Up, at);
        engine.frame(kDt);
    }
};

TEST_F(LevelSelect, AFirstStartShowsPuzzle1OpenAndGlowingUntilItsFirstWin) {
    open();
    EXPECT_TRUE(button(1)->IsItEnabled());
    EXPECT_FALSE(button(1)->LockIcon->activeSelf());
    EXPECT_FALSE(button(2)->IsItEnabled());
    EXPECT_TRUE(button(2)->LockIcon->activeSelf());
    EXPECT_EQ(button(2)->sp->material, button(2)->DisabledMaterial);
    EXPECT_TRUE(button(1)->Glow->activeSelf());
    EXPECT_FALSE(button(2)->Glow->activeSelf());
    EXPECT_EQ(button(1)->textBox->text, "1");

    record(1)->GreenCount = 1;  // the first win
    // Carries the changed record to the button; the 20 frames after it give the glow time to go
    // out.
    manager->UpdateLevelsInfo();
    run(0.4);
    EXPECT_FALSE(button(1)->Glow->activeSelf());
}

// The screen only shows the records: the first visit's rules are the saves' reading's, so a save that
// comes to the screen without them (puzzle 1 and the first bonus puzzle shut) is shown shut and neither
// changed nor written, however long the screen is up.
TEST_F(LevelSelect, TheScreenOpensNoPuzzleAndWritesNoSave) {
    save->VeryFirstTimeLevelSelect = true;
    record(1)->IsEnable = false;
    record(301)->IsEnable = false;
    // Bonus comes last on purpose: button(301) below is looked up in the manager of the last
    // open().
    for (GlobalManager::Campaign c : {GlobalManager::Campaign::Orus, GlobalManager::Campaign::Bonus}) {
        open(c);
        run(0.5);
    }
    EXPECT_TRUE(save->VeryFirstTimeLevelSelect);
    EXPECT_FALSE(record(1)->IsEnable);
    EXPECT_FALSE(record(301)->IsEnable);
    EXPECT_FALSE(button(301)->IsItEnabled());
    EXPECT_EQ(host.achievmentSaves, 0);
    EXPECT_EQ(host.levelSaves, 0);
}

// Row i of the table describes puzzle i + 2, so puzzles 2 to 5 are covered and puzzle 1, open from
// the start, is left out. The records are filled before open(), which is what brings them to the
// buttons.
TEST_F(LevelSelect, ButtonsShowRatingHiddenBlockAndLock) {
    struct Case {
        int greens;
        bool open;
        bool hasHidden, found;
        bool g1, g2, g3;
    };
    const Case cases[] = {
        {0, false, false, false, false, false, false},
        {1, true, true, false, true, false, false},
        {2, true, true, true, true, true, false},
        {3, true, false, false, true, true, true},
    };
    for (int i = 0; i < 4; ++i) {
        auto rec = record(i + 2);
        rec->GreenCount = cases[i].greens;
        rec->IsEnable = cases[i].open;
        rec->HiddenBlockFound = cases[i].found;
        if (cases[i].hasHidden) host.hidden[i + 2] = {3, 4};
    }
    open();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 2);
        const Case& c = cases[i];
        auto* b = button(i + 2);
        EXPECT_EQ(b->IsItEnabled(), c.open);
        EXPECT_EQ(b->LockIcon->activeSelf(), !c.open);
        EXPECT_EQ(b->sp->material, c.open ? b->originalMaterial : b->DisabledMaterial);
        EXPECT_EQ(b->Green1->material, c.g1 ? b->originalGreenMaterial : b->DisabledGreenMaterial);
        EXPECT_EQ(b->Green2->material, c.g2 ? b->originalGreenMaterial : b->DisabledGreenMaterial);
        EXPECT_EQ(b->Green3->material, c.g3 ? b->originalGreenMaterial : b->DisabledGreenMaterial);
        EXPECT_EQ(b->HiddenBlockSprite->gameObject().activeSelf(), c.hasHidden);
        // The colour tells found from not found, and it is checked only where the sprite is shown.
        if (c.hasHidden) {
            EXPECT_EQ(b->HiddenBlockSprite->color, c.found ? b->HiddenBlockFoundColor : b->HiddenBlockNotFoundColor);
        }
    }
}

TEST_F(LevelSelect, ATapOnAnOpenPuzzleStartsIt) {
    open();
    run(1.1);  // the level buttons wait a second after they start, as after a rate window
    tap(button(1)->transform().position());
    // An ASSERT, because started[0] below must not be read from an empty list.
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0], (std::pair<int, std::string>{1, "1"}));
}

// A tap on a closed puzzle is answered at once: the button shakes (a shake never reads as a swipe),
// the refusal sounds and a note says what opens it. Other refusals (a message on top) stay silent.
TEST_F(LevelSelect, ATapOnAClosedPuzzleShakesItSoundsAndSaysWhy) {
    open();
    run(1.1);
    auto clip = std::make_shared<hx::AudioClip>();
    clip->name = "DropRefusedClip";
    // Counts the sounds played so far by clip name. The total only grows, so later checks compare
    // against the running count.
    auto refusals = [&] {
        int n = 0;
        for (const auto& e : static_cast<hx::RecordingAudioBackend&>(engine.audio()).events())
            n += e.clip == clip->name;
        return n;
    };
    hexheal::LevelButtonCls& b = *button(2);
    // Given to button 2 alone, so refusals() follows this button's clip.
    b.RefusedClip = clip;
    // Taken before the first tap, since the shake moves the button; both taps aim here and the
    // last position check compares with it.
    const hx::Vec3 rest = b.transform().position();
    hx::GameObject* note = hx::GameObject::find("LockedNote");
    EXPECT_EQ(note, nullptr) << "hidden until a closed puzzle is tapped";

    tap(rest);
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(refusals(), 1);
    // Read straight after the tap, two frames after the press, while the shake is still under way.
    EXPECT_NE(hexheal::ShakeCls::WorldOffsetX(b.gameObject()), 0.f);
    ASSERT_NE(screen.LockedNote, nullptr);
    EXPECT_TRUE(screen.LockedNote->gameObject().activeInHierarchy());
    EXPECT_EQ(screen.LockedNote->Text->text, "Heal puzzle 1 to open");

    tap(rest);  // again while it shakes: a tap, not a swipe
    // The swipe test expects more than 0.1 for a real swipe, so the shake must add less than that
    // to the measured movement.
    EXPECT_LT(b.maxPositionDiff, 0.1f);
    EXPECT_EQ(refusals(), 2);
    run(0.5);
    EXPECT_EQ(hexheal::ShakeCls::WorldOffsetX(b.gameObject()), 0.f);
    EXPECT_NEAR(b.transform().position().x, rest.x, 1e-5f) << "back in its place";

    // Puzzle 16 is in world 2, which needs 15 plants; no record has a green yet, so all 15 are
    // missing.
    button(16)->OpenLevel();  // a closed world: the plants still to save
    EXPECT_EQ(screen.LockedNote->Text->text, "Save 15 more plants to open");
    run(3.0);
    EXPECT_FALSE(screen.LockedNote->gameObject().activeInHierarchy()) << "the note goes away by itself";

    // With a message on top the same closed button gives no sound and no note: the count stays at
    // the 2 from the taps.
    host.massage = true;
    b.OpenLevel();
    EXPECT_EQ(refusals(), 2);
    EXPECT_FALSE(screen.LockedNote->gameObject().activeInHierarchy());
}

// Each case puts exactly one obstacle in the way of a button that would otherwise start its
// puzzle, so a start points to that obstacle being ignored.
TEST_F(LevelSelect, TapsThatDoNothing) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; all they need
        // comes in as arguments.
        void (*set)(FakeController&, hexheal::LevelButtonCls&);
    };
    const Case cases[] = {
        {"closed puzzle", [](FakeController&, hexheal::LevelButtonCls& b) { b.Disable(); }},
        {"a puzzle is in play", [](FakeController& h, hexheal::LevelButtonCls&) { h.levelSelect = false; }},
        {"message on top", [](FakeController& h, hexheal::LevelButtonCls&) { h.massage = true; }},
        {"rate window open", [](FakeController& h, hexheal::LevelButtonCls&) { h.rate = true; }},
        {"story view open", [](FakeController& h, hexheal::LevelButtonCls&) { h.story = true; }},
        {"rate window closed half a second ago",
         [](FakeController&, hexheal::LevelButtonCls& b) { b.lasttimeRatewindowWasOpen = hx::Time::time() - 0.5f; }},
        {"right after set-up", [](FakeController&, hexheal::LevelButtonCls& b) { b.startTime = hx::Time::time(); }},
    };
    open();
    run(0.2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* b = button(1);
        // Undoes what the previous case did to the button. Times of -10 lie far enough back that
        // neither one-second wait applies unless the case sets it anew.
        b->Enable();
        b->startTime = -10.f;
        b->lasttimeRatewindowWasOpen = -10.f;
        c.set(host, *b);
        b->OpenLevel();
        EXPECT_TRUE(host.started.empty());
        // Host flags are cleared here, after the check, so that no case leaks into the next one or
        // into the final opening.
        host.levelSelect = true;
        host.massage = host.rate = host.story = false;
    }
    // The last case set startTime to the present, which would still block the opening below.
    button(1)->startTime = -10.f;
    button(1)->OpenLevel();  // and with nothing in the way it does start
    EXPECT_EQ(host.started.size(), 1u);
}

// The finger goes down on an open button and moves left 1.5 units a frame, to 7.5 in all. The page
// must turn from 0 to 1 and the release must not count as a tap on the puzzle.
TEST_F(LevelSelect, ASwipeThatStartsOnAButtonTurnsThePageInstead) {
    open();
    run(1.1);
    hx::Vec3 at = button(1)->transform().position();
    auto& in = engine.input();
    in.pushWorld(hx::PointerPhase::Down, at);
    engine.frame(kDt);
    for (int i = 1; i <= 5; ++i) {
        in.pushWorld(hx::PointerPhase::Move, at - hx::Vec3{1.5f * i, 0.f, 0.f});
        engine.frame(kDt);
    }
    in.pushWorld(hx::PointerPhase::Up, at - hx::Vec3{7.5f, 0.f, 0.f});
    engine.frame(kDt);
    // Time for the page to settle after the release, and for a wrongly started puzzle to show up.
    run(0.6);
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(screen.PageSwiper->currentPage, 1);
    EXPECT_GT(button(1)->maxPositionDiff, 0.1f);
}

TEST_F(LevelSelect, PagesFollowTheSwiperAndButtonsSitOnHexagons) {
    open();
    // The index of the last page, not a count: two groups give 1.
    EXPECT_EQ(screen.PageSwiper->totalPages, 1);  // worlds "1" and "2"
    auto& groups = manager->LevelButtonGroups;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NEAR(groups[0]->transform().position().x, 0.f, 1e-4f);
    // The visible width in world units. With the fitted size 13.5 on a 1080 x 1920 screen it is 2
    // x 13.5 x 0.5625 = 15.1875, the distance between neighbouring pages.
    const float pageWidth = 2.f * camera->orthographicSize * camera->aspect();
    EXPECT_NEAR(groups[1]->transform().position().x, pageWidth, 1e-3f);
    screen.PageSwiper->GoToPage(1);
    engine.frame(kDt);
    EXPECT_NEAR(groups[1]->transform().position().x, 0.f, 1e-3f);
    EXPECT_NEAR(groups[0]->transform().position().x, -pageWidth, 1e-3f);

    // A button put a little off its place goes back to the nearest cell centre.
    auto* b = button(17);
    hx::Vec3 exact = b->transform().position();
    b->transform().setPosition(exact + hx::Vec3{0.4f, -0.3f, 0.f});
    // Init() alone must snap the button back; no frame is run in between.
    for (auto* g : manager->LevelButtonGrids) g->Init();
    EXPECT_NEAR(b->transform().position().x, exact.x, 1e-4f);
    EXPECT_NEAR(b->transform().position().y, exact.y, 1e-4f);
}

// World 1 holds 3 + 1 = 4 saved plants of the 15 that world 2 asks for, hence "4/15" and 11 more
// to save.
TEST_F(LevelSelect, ClosedWorldOverlayAndCounters) {
    record(1)->GreenCount = 3;
    record(2)->GreenCount = 1;
    open();
    EXPECT_EQ(manager->CurrentPageWorldName, "1");
    EXPECT_FALSE(manager->ThisWorldIsClosed->gameObject().activeSelf());
    EXPECT_EQ(screen.LevelSelectCanvas->PlantSavedText->text, "4");
    EXPECT_EQ(screen.LevelSelectCanvas->PlantSavedTotalText->text, "24");  // 3 x 8 puzzles
    screen.PageSwiper->GoToPage(1);
    engine.frame(kDt);
    EXPECT_EQ(manager->CurrentPageWorldName, "2");
    auto* overlay = manager->ThisWorldIsClosed;
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_EQ(overlay->PlantText->text, "4/15");  // a perfect rating on the five puzzles of world 1
    EXPECT_TRUE(overlay->PlantIcon->activeSelf());
    EXPECT_FALSE(overlay->AchievementIcon->activeSelf());
    EXPECT_FALSE(overlay->CrystalC1->activeSelf());
    EXPECT_EQ(overlay->ReasonText->text, "Save 11 more plants to open");
    // World names are separated by bars. Adding "2" to the shared save must remove the overlay on
    // the next frame, although the plant count is still too low.
    save->OpenedWorldsNames = "1|2|";
    engine.frame(kDt);
    EXPECT_FALSE(overlay->gameObject().activeSelf());
}

// The overlay belongs to its page: it stands over it and is dragged along when the page is swiped.
TEST_F(LevelSelect, TheClosedWorldOverlayMovesWithItsPage) {
    open();
    run(1.1);
    screen.PageSwiper->GoToPage(1);
    run(1.0);
    auto* overlay = manager->ThisWorldIsClosed;
    ASSERT_TRUE(overlay->gameObject().activeSelf());
    hx::GameObject& page = manager->LevelButtonGroups[1]->gameObject();
    // Distance between overlay and page; it must stay zero at rest and during the drag, wherever
    // the page itself is.
    auto offset = [&] { return overlay->transform().position().x - page.transform().position().x; };
    EXPECT_NEAR(offset(), 0.f, 1e-4f);
    const float settled = page.transform().position().x;

    // A drag to the right: the page follows the finger, and the overlay with it.
    hx::Vec3 at = camera->screenToWorld(engine.screenSize() * 0.5f);
    auto& in = engine.input();
    in.pushWorld(hx::PointerPhase::Down, at);
    engine.frame(kDt);
    // Moves 0.6 a frame, 1.8 in all, and is checked before the release, while the page still hangs
    // on the finger.
    for (int i = 1; i <= 3; ++i) {
        in.pushWorld(hx::PointerPhase::Move, at + hx::Vec3{0.6f * i, 0.f, 0.f});
        engine.frame(kDt);
    }
    EXPECT_GT(page.transform().position().x, settled + 0.5f) << "the page is being dragged";
    EXPECT_NEAR(offset(), 0.f, 1e-4f);
    in.pushWorld(hx::PointerPhase::Up, at + hx::Vec3{1.8f, 0.f, 0.f});
    engine.frame(kDt);
}

TEST_F(LevelSelect, APageWithoutButtonsHasNoWorld) {
    open();
    auto& empty = hx::GameObject::create("Empty page", &manager->gameObject());
    // Becomes group 2, after those of the two worlds, so the page numbers set below point at a
    // group with no buttons. The name must then be empty.
    manager->LevelButtonGroups.push_back(&empty.addComponent<hexheal::LevelButtonGroupCls>());
    screen.PageSwiper->totalPages = 2;
    screen.PageSwiper->currentPage = 2;
    EXPECT_EQ(manager->GetWorldNameOfCurrentPage(), "");
}

TEST_F(LevelSelect, BonusCampaignHasItsOwnManagerAndPicture) {
    open(GlobalManager::Campaign::Bonus);
    EXPECT_TRUE(screen.LevelButtonManagerBonus->gameObject().activeSelf());
    EXPECT_FALSE(screen.LevelButtonManagerOrus->gameObject().activeSelf());
    EXPECT_EQ(screen.LevelSelectBackground->getComponent<hx::SpriteRenderer>()->sprite, "BonusBackground");
    EXPECT_EQ(manager->LevelButtons.size(), 2u);
    EXPECT_FALSE(manager->ThisWorldIsClosed->gameObject().activeSelf());  // never closed
    EXPECT_TRUE(button(301)->IsItEnabled());
    // Any other campaign value changes nothing.
    EXPECT_EQ(screen.SetButtonManager(static_cast<GlobalManager::Campaign>(0)), nullptr);
    EXPECT_TRUE(screen.LevelButtonManagerBonus->gameObject().activeSelf());
}

TEST_F(LevelSelect, ShowFitsTheCameraToThePhone) {
    // Deliberately wrong size and position, so the expected values can only come from opening the
    // screen.
    camera->orthographicSize = 5.f;
    camera->transform().setPosition({3.f, 4.f, -1.f});
    open();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 13.5f);  // 1080 x 1920: ratio 1.78
    EXPECT_EQ(camera->transform().position(), (hx::Vec3{0.f, 0.f, -10.f}));
}

TEST_F(LevelSelect, EveryThirdOpeningAsksForAnAdvertisement) {
    // Opened in the records before open(), while the loop below enables buttons directly; puzzle 5
    // relies on its record alone.
    for (int n : {3, 4, 5}) record(n)->IsEnable = true;
    open();
    run(1.1);
    for (int n : {1, 2, 3, 4}) button(n)->Enable();
    for (int n : {1, 2, 3, 4, 5}) button(n)->OpenLevel();
    using Call = hx::RecordingAds::Call;
    // A cast to a reference throws if the engine has another advertisement backend, so the test
    // fails here instead of reading a wrong object.
    auto& ads = dynamic_cast<hx::RecordingAds&>(engine.ads());
    EXPECT_EQ(host.started.size(), 5u);
    EXPECT_EQ(ads.calls, std::vector<Call>{Call::ShowInterstitial});  // 1 and 2 do not count; 3, 4, 5 make three
    // Three more openings would be due an advertisement, but with ShowAds off the list of calls
    // must not grow.
    save->ShowAds = false;
    for (int n : {3, 4, 5}) button(n)->OpenLevel();
    EXPECT_EQ(ads.calls.size(), 1u);
    save->ShowAds = true;
    ads.interstitialLoaded = false;  // the network has none loaded: the puzzle still starts, nothing shows
    for (int n : {3, 4, 5}) button(n)->OpenLevel();
    EXPECT_EQ(ads.calls.size(), 1u);
    // 5 + 3 + 3 openings: every one starts its puzzle, whether or not an advertisement was shown.
    EXPECT_EQ(host.started.size(), 11u);
}

}  // namespace
