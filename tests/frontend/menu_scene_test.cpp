/*
 * Drives the menu and splash scenes through an engine in fixed time steps and checks what is
 * shown, played and saved. The Menu fixture owns a data folder and an engine: start() builds the
 * scene and plays one frame, while restart() replaces the engine and keeps the folder, which is
 * how lasting saves are proved. Tests press buttons by calling the menu's methods or by pushing
 * pointer events, which the next frame handles. Results are read from the live components, from
 * the save held by GlobalManager and from the file on disk. The CompanyScene tests make their own
 * engine and count loads of an empty Menu scene.
 */
#include "frontend/menu_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/canvas_black_screen_firsttime.h"
#include "frontend/company_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/story_page_view.h"
#include "frontend/story_view_page_manager.h"
#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/pointer_picture.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/save_load.h"
#include "tests/support/temp_folder.h"

using namespace hexheal;

namespace {

// Seconds per frame, so 50 frames make one simulated second; no test waits on a real clock.
constexpr double kDt = 0.02;
namespace fs = std::filesystem;

struct DataFolder : hexheal::test::TempFolder {
    DataFolder() : TempFolder("hexheal-menu-test") {}
    // Reads the file afresh on each call, so it shows what has reached the disk, whereas
    // Menu::save() shows the values in memory.
    AchievmentSaveCls savedAchievments() const {
        return loadAchievmentsFile((path() / "OruAchievmentSave173.dat").string());
    }
};

// Runs a callback inside a frame's update, where a button press would happen, instead of between
// frames.
struct OnceInUpdate : hx::Component {
    std::function<void()> f;
    void update() override {
        // f is emptied before the call, so later frames do nothing, and g keeps the callback alive
        // while it runs.
        if (auto g = std::exchange(f, nullptr)) g();
    }
};

// A null component counts as not shown, and so does an active object under an inactive parent.
bool shown(hx::Component* c) { return c && c->gameObject().activeInHierarchy(); }

// The members are initialised in the order they are declared, and that order is the set-up:
// folder, engine, manifest, then the data path, which needs the folder's name. Destruction runs
// the other way round.
struct Menu : ::testing::Test {
    DataFolder data;  // outlives the engine, which may still save when it goes
    std::unique_ptr<hx::Engine> engine = std::make_unique<hx::Engine>();
    bool manifest = hx::ContentManifest::shared().loadDefault();
    // The comma expression is there to run the call during member initialisation; the flag itself
    // is just true.
    bool dataFolderSet = (hx::setPersistentDataPath(data.str()), true);
    hexheal::MenuSceneCls* menu = nullptr;
    int mainSceneLoads = 0;

    // Without firstStart the first-time flag is cleared by hand, so the story and its black cover
    // stay away. With it the flag is left as the save has it, which is true on a new save and
    // false once a first start has been written.
    void start(bool firstStart = false) {
        engine->scenes().registerScene("MainScene", [this] { ++mainSceneLoads; });
        hexheal::registerMenuScene(*engine);
        // Outside a frame the scene is built within this call, so MenuManager can be looked up on
        // the next line.
        engine->scenes().loadScene("Menu");
        menu = hx::GameObject::find("MenuManager")->getComponent<hexheal::MenuSceneCls>();
        // This has to stand between the load, which provides the save, and the first frame, in
        // which the menu acts on the flag.
        if (!firstStart) GlobalManager::Instance()->AchievmentsSave->VeryFirstTimeGamePlayed = false;
        engine->frame(kDt);
    }
    void restart() {
        // The old engine must be gone before the next is made. Assigning the new one directly
        // would build it while the old one still lives, and the old one's last save would come
        // after the new one's set-up.
        engine.reset();
        engine = std::make_unique<hx::Engine>();  // a fresh run: only the files in the data folder remain
        hx::setPersistentDataPath(data.str());
        hx::ContentManifest::shared().loadDefault();
        // The old menu went with its engine; start() sets the pointer again. mainSceneLoads is
        // kept, so a test that counts loads after a restart clears it itself.
        menu = nullptr;
    }
    void run(double seconds) {
        // Rounded, not truncated: 1.9 / 0.02 may come out just under 95 as a double, and
        // truncating would then drop a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine->frame(kDt);
    }
    // The cast is unchecked and relies on the engine's audio backend being the recording one. The
    // reference is good until restart().
    hx::RecordingAudioBackend& sound() { return static_cast<hx::RecordingAudioBackend&>(engine->audio()); }
    // Needs a loaded save, so call it after start(). Changes made through it are in memory until
    // the menu writes them.
    AchievmentSaveCls& save() { return *GlobalManager::Instance()->AchievmentsSave; }
};

TEST_F(Menu, CreationSetsThePlatformReadsTheSavesAndStartsTheMusic) {
    start();
    GlobalManager* gm = GlobalManager::Instance();
    EXPECT_EQ(gm->Platform, GlobalManager::Platforms::Android_IOS);
    ASSERT_TRUE(gm->AchievmentsSave);
    // On the mobile platform the Current pointers are the mobile canvases themselves, so the other
    // tests can use the Current ones throughout.
    EXPECT_EQ(menu->StoryViewCanvasCurrent, menu->StoryViewCanvasMobile);
    EXPECT_EQ(menu->StoryPageSelectCanvasCurrent, menu->StoryPageSelectCanvasMobile);
    EXPECT_EQ(gm->musicClip, menu->music1);
    EXPECT_TRUE(menu->backgroundMusic->loop);
    EXPECT_FALSE(shown(menu->CanvasLoading));
    EXPECT_FALSE(shown(menu->OptionsWindow));
    EXPECT_FALSE(shown(menu->CanvasCredits));
    EXPECT_TRUE(shown(menu->CanvasMenu));
    EXPECT_EQ(menu->VersionText->text, hx::applicationVersion());
}

TEST_F(Menu, FirstFrameSetsThePointerPicture) {
    std::vector<std::pair<std::string, hx::Vec2i>> asked;
    hx::setPointerPictureSetter([&](const std::string& picture, hx::Vec2i hotspot) {
        asked.emplace_back(picture, hotspot);
        return true;
    });
    start();
    // The setter holds a reference to the local list, so it is taken out before the checks, where
    // a failed ASSERT would leave the test early.
    hx::setPointerPictureSetter({});
    // Exactly one request, counted over both the scene load and the first frame.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "CurrentCurser");
    EXPECT_EQ(asked[0].second, (hx::Vec2i{0, 0}));
}

TEST_F(Menu, FirstStartShowsTheStoryBehindTheBlackCoverOnce) {
    start(/*firstStart=*/true);
    EXPECT_TRUE(shown(menu->CanvasBlackScreenFirstTime));
    EXPECT_TRUE(shown(menu->StoryViewCanvasCurrent));
    EXPECT_FALSE(save().VeryFirstTimeGamePlayed);
    EXPECT_FALSE(data.savedAchievments().VeryFirstTimeGamePlayed);  // written before anything is played

    restart();
    // Passing true again keeps start() from clearing the flag by hand, so a hidden story here can
    // come from nothing but the saved file.
    start(/*firstStart=*/true);  // the flag now comes from the file
    EXPECT_FALSE(shown(menu->CanvasBlackScreenFirstTime));
    EXPECT_FALSE(shown(menu->StoryViewCanvasCurrent));
}

// Times count from the cover's first frame. Black holds until 2 s and the fade then takes about 3
// s, so the three waits end near 1.9 s (still opaque), 3.4 s (half way) and 5.1 s (gone).
TEST_F(Menu, BlackCoverFadesOutAndGoes) {
    start(true);
    auto* cover =
        menu->CanvasBlackScreenFirstTime->gameObject().getComponentInChildren<hexheal::CanvasBlackScreenFirsttimeCls>();
    ASSERT_TRUE(cover);
    // The frame inside start() brings the cover up; Image_ is checked after one more frame, once
    // the cover has run its own.
    engine->frame(kDt);  // its first frame
    ASSERT_TRUE(cover->Image_);
    run(1.9);
    EXPECT_FLOAT_EQ(cover->Image_->color.a, 1.f);  // black for 2 s
    run(1.5);
    // About 1.4 s into a 3 s fade leaves roughly 1 - 1.4 / 3 = 0.53 at the lowest count and 0.52 a
    // frame later, hence the margin of 0.03.
    EXPECT_NEAR(cover->Image_->color.a, 0.5f, 0.03f);
    EXPECT_TRUE(shown(menu->CanvasBlackScreenFirstTime));
    run(1.7);
    EXPECT_FALSE(shown(menu->CanvasBlackScreenFirstTime));
    EXPECT_TRUE(shown(menu->StoryViewCanvasCurrent));  // the story stays
}

// Each round needs a new engine, since the press before it has replaced the menu with the main
// scene.
TEST_F(Menu, CampaignButtonsSetTheCampaignAndLoadTheMainScene) {
    struct Case {
        std::function<void(hexheal::MenuSceneCls&)> button;
        GlobalManager::Campaign campaign;
        int value;
    };
    const Case cases[] = {
        {std::mem_fn(&hexheal::MenuSceneCls::StartButton), GlobalManager::Campaign::Orus, 1},
        {std::mem_fn(&hexheal::MenuSceneCls::SecretLevelButton), GlobalManager::Campaign::SecretLevel, 2},
        {std::mem_fn(&hexheal::MenuSceneCls::CrystalButton), GlobalManager::Campaign::Crystal, 3},
        {std::mem_fn(&hexheal::MenuSceneCls::BonusButton), GlobalManager::Campaign::Bonus, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        restart();
        mainSceneLoads = 0;
        start();
        // Drops the sounds of the start, so the last event below belongs to the press.
        sound().clearEvents();
        // Pressed during a frame, as the player does: the scene loads at the end of that frame.
        bool loadingShown = false;
        auto& probe = hx::GameObject::create("Probe");
        probe.addComponent<OnceInUpdate>().f = [&] { c.button(*menu); };
        // Added after the pressing probe, so it looks later in the same frame: the loading canvas
        // is already up and the scene change has not happened yet.
        probe.addComponent<OnceInUpdate>().f = [&] { loadingShown = shown(menu->CanvasLoading); };
        engine->frame(kDt);
        EXPECT_TRUE(loadingShown);  // before the main scene loads
        EXPECT_EQ(GlobalManager::Instance()->CurrentCampain, c.campaign);
        // The number is checked besides the name, so reordering the enum fails here.
        EXPECT_EQ(static_cast<int>(GlobalManager::Instance()->CurrentCampain), c.value);
        ASSERT_FALSE(sound().events().empty());
        EXPECT_EQ(sound().events().back().clip, "ButtonClip");
        EXPECT_EQ(mainSceneLoads, 1);
        // The menu's objects are gone by now, so the menu pointer must not be used again until the
        // next start().
        EXPECT_EQ(hx::GameObject::find("MenuManager"), nullptr);
    }
}

// On the first start the story opens under the black cover; its skip, its next and a swipe of its first
// page answer the player's first touch, in the story's first frames, however dark the cover still is.
TEST_F(Menu, FirstStartStoryTakesTapsAndSwipesAtOnce) {
    enum class Touch { Skip, Next, Swipe };
    for (Touch touch : {Touch::Skip, Touch::Next, Touch::Swipe}) {
        restart();
        // Runs after restart(), because the old engine may still write while it goes, and before
        // start(), which loads the save. A file left from the previous round would hold the
        // cleared flag and no story would open.
        for (const auto& f : fs::directory_iterator(data.path())) fs::remove_all(f.path());  // a new save
        start(/*firstStart=*/true);
        ASSERT_TRUE(shown(menu->CanvasBlackScreenFirstTime));
        hx::GameObject& story = menu->StoryViewCanvasCurrent->gameObject();
        auto* viewer = story.getComponent<hexheal::StoryViewPageManagerCls>();
        ASSERT_TRUE(viewer && viewer->PageSwiperStoryView);
        // Finds a child of the story by name and gives the middle of its screen rectangle; the
        // last match wins. A missing child fails the test but yields {0, 0}, so no null pointer is
        // followed.
        auto centre = [&](const char* name) {
            hx::GameObject* o = nullptr;
            for (auto* rt : story.getComponentsInChildren<hx::ui::RectTransform>(true))
                if (rt->gameObject().name() == name) o = &rt->gameObject();
            EXPECT_TRUE(o) << name;
            return o ? o->getComponent<hx::ui::RectTransform>()->screenRect().center() : hx::Vec2{};
        };
        auto& in = engine->input();
        if (touch == Touch::Swipe) {
            const hx::Vec2 size = engine->screenSize();
            // A leftward drag over half the screen width, from 75% to 25%, with a frame for each
            // position so that it arrives as movement and not as a jump.
            in.pushScreen(hx::PointerPhase::Down, {size.x * 0.75f, size.y * 0.5f});
            engine->frame(kDt);
            in.pushScreen(hx::PointerPhase::Move, {size.x * 0.5f, size.y * 0.5f});
            engine->frame(kDt);
            in.pushScreen(hx::PointerPhase::Move, {size.x * 0.25f, size.y * 0.5f});
            engine->frame(kDt);
            in.pushScreen(hx::PointerPhase::Up, {size.x * 0.25f, size.y * 0.5f});
        } else {
            const hx::Vec2 at = centre(touch == Touch::Skip ? "Skip" : "Next");
            in.pushScreen(hx::PointerPhase::Down, at);
            engine->frame(kDt);
            in.pushScreen(hx::PointerPhase::Up, at);
        }
        // Handles the Up pushed by either branch. A tap ends 3 frames after the load (0.06 s) and
        // a swipe 5 frames after it (0.1 s), far inside the cover's 2 s of full black.
        engine->frame(kDt);
        ASSERT_TRUE(shown(menu->CanvasBlackScreenFirstTime)) << "the cover is still up";
        switch (touch) {
            case Touch::Skip:
                EXPECT_FALSE(shown(menu->StoryViewCanvasCurrent)) << "skip closes the story";
                break;
            case Touch::Next:
                ASSERT_FALSE(viewer->Pages.empty());
                EXPECT_EQ(viewer->Pages[0]->currentNarrative, 1) << "next shows the first caption at once";
                break;
            case Touch::Swipe:
                // currentPage counts from 0, so 1 is the second page.
                EXPECT_EQ(viewer->PageSwiperStoryView->currentPage, 1) << "the swipe turns to page 2";
                break;
        }
    }
}

TEST_F(Menu, AVolumeIconShowsMutedAtZero) {
    start();
    // Set before the options open, so the first icons must come from the saved values and not from
    // a slider being moved.
    save().MusicVolume = 0.f;
    save().SFXVolume = 0.5f;
    menu->OpenOptions();  // a save that already holds 0
    ASSERT_NE(menu->MusicIcon, nullptr);
    ASSERT_NE(menu->SFXIcon, nullptr);
    EXPECT_EQ(menu->MusicIcon->sprite, "MusicOff");
    EXPECT_EQ(menu->SFXIcon->sprite, "Sound");
    menu->MusicVolume->setValue(0.3f);
    EXPECT_EQ(menu->MusicIcon->sprite, "Music");
    // The sound icon starts at 0.5 and is muted by the slider, the opposite way to the music icon,
    // so both directions are covered.
    menu->SFXVolume->setValue(0.f);
    EXPECT_EQ(menu->SFXIcon->sprite, "SoundOff");
    menu->MusicVolume->setValue(0.f);
    EXPECT_EQ(menu->MusicIcon->sprite, "MusicOff");
}

// The two volumes differ throughout, so sliders wired to each other's value would fail. A slider
// changes the save in memory at once; the file follows when the options close.
TEST_F(Menu, OptionsShowTheSavedVolumesAndTheSlidersSaveThem) {
    start();
    save().MusicVolume = 0.25f;
    save().SFXVolume = 0.75f;
    menu->OpenOptions();
    EXPECT_TRUE(shown(menu->OptionsWindow));
    EXPECT_FLOAT_EQ(menu->MusicVolume->value(), 0.25f);
    EXPECT_FLOAT_EQ(menu->SFXVolume->value(), 0.75f);

    menu->MusicVolume->setValue(0.6f);
    EXPECT_FLOAT_EQ(save().MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(menu->backgroundMusic->volume(), 0.6f);  // at once
    menu->SFXVolume->setValue(0.1f);
    EXPECT_FLOAT_EQ(save().SFXVolume, 0.1f);

    menu->CloseOptions();  // closing the options writes what changed
    EXPECT_FALSE(shown(menu->OptionsWindow));
    EXPECT_FLOAT_EQ(data.savedAchievments().MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(data.savedAchievments().SFXVolume, 0.1f);

    restart();  // survives a restart
    start();
    EXPECT_FLOAT_EQ(save().MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(menu->backgroundMusic->volume(), 0.6f);
}

TEST_F(Menu, DraggingTheMusicSliderWithThePointer) {
    start();
    menu->OpenOptions();
    // Gives the opened window a frame before its rectangle is measured.
    engine->frame(kDt);
    hx::ui::Rect r = menu->MusicVolume->gameObject().getComponent<hx::ui::RectTransform>()->screenRect();
    // A point at a fraction t of the slider's width stands for the value t, so the press means 0.1
    // and the move 0.3.
    engine->input().pushScreen(hx::PointerPhase::Down, {r.min.x + r.size.x * 0.1f, r.center().y});
    engine->frame(kDt);
    engine->input().pushScreen(hx::PointerPhase::Move, {r.min.x + r.size.x * 0.3f, r.center().y});
    // Move and Up are queued for the same frame and must be handled in that order, or the drag
    // would end at 0.1 and that value would reach the file.
    engine->input().pushScreen(hx::PointerPhase::Up, {r.min.x + r.size.x * 0.3f, r.center().y});
    engine->frame(kDt);
    EXPECT_NEAR(save().MusicVolume, 0.3f, 1e-4f);
    EXPECT_NEAR(data.savedAchievments().MusicVolume, 0.3f, 1e-4f);
}

// How many times the achievements file has been written: the generation its check file names first.
long savedGeneration(const DataFolder& data) {
    std::ifstream sum(data.path() / "OruAchievmentSave173.dat.sum");
    std::string heading;
    std::getline(sum, heading);  // "hexheal save check 1"
    long generation = 0;
    sum >> generation;
    return generation;
}

// A drag of a volume slider is heard at every step and written once, when the finger lifts, with the
// value it ended on; a volume left changed is written when the game goes to the background and when the
// menu goes, so the last value is never lost.
TEST_F(Menu, AVolumeDragIsSavedOnceWhenItEnds) {
    start();
    menu->OpenOptions();
    engine->frame(kDt);
    const float before = data.savedAchievments().SFXVolume;
    const long written = savedGeneration(data);
    hx::ui::Rect r = menu->SFXVolume->gameObject().getComponent<hx::ui::RectTransform>()->screenRect();
    // Uses the rectangle measured above, also after the options are closed and reopened, so the
    // slider has to return to the same place.
    auto at = [&](float t) { return hx::Vec2{r.min.x + r.size.x * t, r.center().y}; };
    engine->input().pushScreen(hx::PointerPhase::Down, at(0.9f));
    engine->frame(kDt);
    for (int step = 1; step <= 20; ++step) {
        // Step 1 gives 0.87, step 10 gives 0.6 and step 20 gives 0.3, the point where the finger
        // then lifts.
        engine->input().pushScreen(hx::PointerPhase::Move, at(0.9f - 0.03f * static_cast<float>(step)));
        engine->frame(kDt);
        EXPECT_NEAR(save().SFXVolume, 0.9f - 0.03f * static_cast<float>(step), 1e-4f) << "heard at once";
    }
    EXPECT_EQ(savedGeneration(data), written) << "nothing written during the drag";
    EXPECT_FLOAT_EQ(data.savedAchievments().SFXVolume, before);
    engine->input().pushScreen(hx::PointerPhase::Up, at(0.3f));
    engine->frame(kDt);
    EXPECT_EQ(savedGeneration(data), written + 1) << "one write when the drag ends";
    EXPECT_NEAR(data.savedAchievments().SFXVolume, 0.3f, 1e-4f);
    menu->CloseOptions();
    EXPECT_EQ(savedGeneration(data), written + 1) << "nothing left to write";

    // Moved and then the game goes to the background mid-drag: written then.
    menu->OpenOptions();
    // The press alone moves the slider to 0.7, so there is an unsaved change before any Move
    // arrives.
    engine->input().pushScreen(hx::PointerPhase::Down, at(0.7f));
    engine->frame(kDt);
    engine->applicationPaused(true);
    EXPECT_EQ(savedGeneration(data), written + 2);
    EXPECT_NEAR(data.savedAchievments().SFXVolume, 0.7f, 1e-4f);
    engine->applicationPaused(false);

    // Moved again and the game quits before the finger lifts: written as the menu goes.
    engine->input().pushScreen(hx::PointerPhase::Move, at(0.2f));
    engine->frame(kDt);
    // Nothing is started on the new engine, so the third write must come from tearing down the old
    // one.
    restart();
    EXPECT_EQ(savedGeneration(data), written + 3);
    EXPECT_NEAR(data.savedAchievments().SFXVolume, 0.2f, 1e-4f);
}

// The value is changed directly in the save with the options closed, so no slider handler can pass
// it on; the menu has to read it during the frame.
TEST_F(Menu, MusicVolumeFollowsTheSaveEveryFrame) {
    start();
    save().MusicVolume = 0.4f;
    engine->frame(kDt);
    EXPECT_FLOAT_EQ(menu->backgroundMusic->volume(), 0.4f);
}

TEST_F(Menu, MusicGoesOnWhereItWas) {
    // Must be set before start(), since the music begins there and takes its position from this
    // value.
    GlobalManager::Instance()->BackgroundMusicTime = 12.5f;  // left there by the main scene
    start();
    const hx::RecordingAudioBackend::Event* music = nullptr;
    for (const auto& e : sound().events())
        if (e.params.loop) music = &e;
    ASSERT_TRUE(music);
    EXPECT_EQ(music->clip, "music1");
    EXPECT_DOUBLE_EQ(music->params.startTime, 12.5);
    run(1.0);
    // The menu stores the music position once per frame, so it may lag by one step of 0.02 s;
    // 0.021 allows that and little more.
    EXPECT_NEAR(GlobalManager::Instance()->BackgroundMusicTime, menu->backgroundMusic->time(),
                0.021);  // read a frame ago
}

TEST_F(Menu, StoryPageSelectAndCreditsOpenAndClose) {
    start();
    menu->ShowStoryPageSelect();
    EXPECT_TRUE(shown(menu->StoryPageSelectCanvasCurrent));
    EXPECT_FALSE(shown(menu->CanvasMenu));
    menu->HideStoryPageSelect();
    EXPECT_FALSE(shown(menu->StoryPageSelectCanvasCurrent));
    EXPECT_TRUE(shown(menu->CanvasMenu));
    // Cleared here so that the two events counted below are the credits' opening and closing
    // clicks, without those of the page select.
    sound().clearEvents();
    menu->ShowCredits();
    EXPECT_TRUE(shown(menu->CanvasCredits));
    menu->CloseCredits();
    EXPECT_FALSE(shown(menu->CanvasCredits));
    ASSERT_EQ(sound().events().size(), 2u);
    EXPECT_EQ(sound().events()[0].clip, "ButtonClip");
    EXPECT_EQ(sound().events()[1].clip, "ButtonBackClip");
}

// Brackets the delay: no load after 170 frames (3.4 s), one load after 180 (3.6 s).
TEST(CompanyScene, LoadsTheMenuAfterItsDelay) {
    hx::Engine engine;
    int menuLoads = 0;
    hexheal::registerSplashScene(engine);
    engine.scenes().registerScene("Menu", [&] { ++menuLoads; });
    engine.scenes().loadScene("Splash");
    for (int i = 0; i < 170; ++i) engine.frame(kDt);  // 3.4 s
    EXPECT_EQ(menuLoads, 0);
    for (int i = 0; i < 10; ++i) engine.frame(kDt);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
}

// A tap or a click anywhere on the splash goes on to the menu at once, in its first frame or later.
TEST(CompanyScene, ATapGoesOnToTheMenuAtOnce) {
    // The frame that handles the tap: the first, one after 0.48 s and one after 2.38 s, all before
    // the splash would leave by itself.
    for (int tapFrame : {1, 25, 120}) {
        hx::Engine engine;
        int menuLoads = 0;
        hexheal::registerSplashScene(engine);
        engine.scenes().registerScene("Menu", [&] { ++menuLoads; });
        engine.scenes().loadScene("Splash");
        for (int i = 1; i < tapFrame; ++i) engine.frame(kDt);
        ASSERT_EQ(menuLoads, 0) << tapFrame;
        engine.input().pushScreen(hx::PointerPhase::Down, {270.f, 480.f});
        engine.frame(kDt);
        EXPECT_EQ(menuLoads, 1) << "tap in frame " << tapFrame;
        engine.input().pushScreen(hx::PointerPhase::Up, {270.f, 480.f});
        // 4 s more, longer than the splash's own delay, so a timer still running after the tap
        // would show up as a second load.
        for (int i = 0; i < 200; ++i) engine.frame(kDt);
        EXPECT_EQ(menuLoads, 1) << "the menu is loaded once";
        EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
    }
}

}  // namespace
