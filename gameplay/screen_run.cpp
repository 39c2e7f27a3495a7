#include "gameplay/screen_run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "frontend/achievments_panel.h"
#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_select_screen.h"
#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/rate.h"
#include "frontend/saved_state.h"
#include "frontend/story_page.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/massage.h"
#include "gameplay/puzzle_template.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "progression/achievment_manager.h"
#include "progression/global_manager.h"
#include "progression/level_host.h"
#include "simulation/tile_block.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {

// Searching backwards from position 0 can match only at the very start, so this tests the prefix
// without scanning the rest.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isLevelSelectStandIn(const std::string& screen) {
    return startsWith(screen, "levels:") || screen == "panel" || screen == "rate";
}

// Runs `frames` frames at 1/60 s (or by the real time in a window) and writes the last one.
ScreenRunStatus runAndShoot(hx::SdlApp& app, const ScreenRun& run, std::int64_t frames,
                            const std::function<void(std::int64_t)>& beforeFrame,
                            const std::function<bool(std::string*)>& alsoAtLast, std::string* error) {
    ScreenRunStatus status = ScreenRunStatus::Done;
    // `k` counts from 0, so the last of 120 frames is k = 119. With a negative count no frame is
    // ever the last, and such a run writes nothing.
    const std::int64_t ran = app.run(frames, run.window.offscreen ? 1.0 / 60.0 : 0.0, beforeFrame, [&](std::int64_t k) {
        if (k + 1 != frames) return;
        // The picture is written first, and if that fails alsoAtLast is not called, so `error`
        // keeps the first problem. Either output is optional: an empty path or an empty function
        // is skipped.
        if ((!run.picture.empty() && !app.saveScreenshot(run.picture, error)) || (alsoAtLast && !alsoAtLast(error)))
            status = ScreenRunStatus::Failed;
    });
    // Quitting early is a failure only when an output was asked for. Closing the window at frame
    // 40 of 120 with no picture and no cell list still counts as done.
    if (frames >= 0 && ran < frames && (!run.picture.empty() || !run.cells.empty())) {
        // The game quit (its window was closed) before the frame the picture is of: nothing was written.
        *error = "the game quit before the last frame; nothing was written";
        return ScreenRunStatus::Failed;
    }
    return status;
}

// ---------------------------------------------------------------------------------------------------
// The menu scene's screens, and level select over a stand-in for the main scene's controller.

// Stands in for the main scene's controller: the puzzle list of content/Levels, some progress.
struct StandInController : LevelHost {
    // LevelTemplateInfos hands out a view into this vector, so it has to be filled before the
    // screens are built and left alone afterwards.
    std::vector<LevelTemplateInfo> levels;
    InterstitialPacing pacing;
    // The answers below are fixed and the requests do nothing. SaveLevelInfo reports success
    // without writing, so callers carry on as after a real save.
    bool IsMassageWindowActive() const override { return false; }
    void ShowMassage(std::vector<MassageRequest>) override {}
    void SaveAchievmentInfo() override {}
    void OpenNewWorld() override {}
    bool IsInLevelSelect() const override { return true; }
    bool IsRateWindowActive() const override { return false; }
    bool IsStoryViewActive() const override { return false; }
    void SetLevel(std::int32_t, const std::string&) override {}
    bool SaveLevelInfo() override { return true; }
    std::span<const LevelTemplateInfo> LevelTemplateInfos() const override { return levels; }
    std::optional<hx::Vec2i> HiddenBlockPos(std::int32_t n) const override {
        // Puzzles 2, 6, 10 and so on report a hidden block at (2, 3); the others report (0, 0),
        // which is also the default in a puzzle file.
        return n % 4 == 2 ? hx::Vec2i{2, 3} : hx::Vec2i{0, 0};
    }
    InterstitialPacing& InterstitialAdPacing() override { return pacing; }
};

ScreenRunStatus runLevelSelectStandIn(hx::Engine& engine, hx::SdlApp& app, const ScreenRun& run, std::string* error) {
    const std::string& screen = run.screen;
    StandInController controller;
    for (const LevelTemplate& t : loadPuzzleTemplates(hx::contentPath("Levels")))
        controller.levels.push_back({t.objectName, t.WorldName});
    int campaign = 1, page = 0;
    // Only the "levels:" form matches: "levels:3:2" gives campaign 3, page 2, while "panel" and
    // "rate" keep the defaults 1 and 0. isKnownScreen has already limited the campaign to 1 to 4,
    // which makes the cast to the enum below valid.
    std::sscanf(screen.c_str(), "levels:%d:%d", &campaign, &page);
    GlobalManager* gm = GlobalManager::Instance();
    gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>();
    gm->CurrentCampain = static_cast<GlobalManager::Campaign>(campaign);
    makeAllLevelSavesInfos(gm->LevelsSaveInfo, controller.levels);
    int k = 0;
    for (const auto& r : gm->LevelsSaveInfo) {  // some progress to look at
        // The first nine puzzles are enabled. The first eight get green counts 0, 3, 2, 1, 0, 3,
        // 2, 1, so each value shows up twice, and the ninth is open with a count of 0.
        r->IsEnable = k < 9;
        r->GreenCount = k < 8 ? (k * 7) % 4 : 0;
        r->HiddenBlockFound = k % 3 == 0;
        ++k;
    }
    auto& cam = hx::GameObject::create("Main Camera");
    cam.addComponent<hx::Camera>();
    LevelSelectScreen levelSelect = buildLevelSelectScreen(nullptr, controller, controller.levels, {});
    auto* manager = levelSelect.SetButtonManager(gm->CurrentCampain);
    manager->Init();
    manager->UpdateLevelsInfo();
    levelSelect.Show(*manager);
    levelSelect.PageSwiper->GoToPage(page);
    // Declared outside the branch so that the panel's screen object lives until the frames have
    // run.
    std::optional<AchievmentsPanelScreen> panel;
    if (screen == "panel") {
        // Progress to look at: some achievements, the first secret world open, counts under way.
        AchievmentSaveCls& a = *gm->AchievmentsSave;
        a.VeryFirstTimeAchievmentPanel = false;
        a.CleanedBlocksCountInwinningGames = 31250;
        a.SecretLevelSet1Opened = true;
        int n = 0;
        for (const auto& r : gm->LevelsSaveInfo) {
            // Replaces the green counts and hidden-block flags set above: 3 for the first 40
            // puzzles, 2 for the next 12, then 0. Which puzzles are enabled stays as it was.
            r->GreenCount = n < 40 ? 3 : n < 52 ? 2 : 0;
            r->LoseCount = n < 4 ? 0 : 1;
            r->MostDropsRemainingWhenWinning = n % 5 == 0 ? 1 : 0;
            r->HiddenBlockFound = n % 6 == 0;
            ++n;
        }
        auto& managerObject = hx::GameObject::create("AchievmentManager");
        auto& achievements = managerObject.addComponent<AchievmentManagerCls>();
        achievements.GameManager = &controller;
        // Holds `levelSelect` by reference, so it must not be called once this function has
        // returned.
        auto levelSelectObjects = [&levelSelect, manager] {
            return std::vector<hx::GameObject*>{&levelSelect.LevelSelectCanvas->gameObject(), &manager->gameObject()};
        };
        panel = buildAchievmentsPanel(nullptr, achievements, {{}, levelSelectObjects});
        panel->ShowAchievments();
        // Counted from the flags just set, so the text agrees with the saves: 13 puzzles have it
        // at indexes 0, 6 and 12, which gives "3/24".
        int found = 0;
        for (const auto& r : gm->LevelsSaveInfo) found += r->HiddenBlockFound ? 1 : 0;
        panel->Panel->HiddenBlockText->text = std::to_string(found) + "/24";  // what the controller writes
    }
    if (screen == "rate") buildRateWindow(nullptr, controller).gameObject().parent()->setActive(true);
    const ScreenRunStatus status = runAndShoot(app, run, run.frames, {}, {}, error);
    // The achievement manager keeps the address of the local `controller`, so the objects have to
    // go before this function returns.
    engine.destroyAllObjects(false);
    return status;
}

ScreenRunStatus runMenuScreen(hx::Engine& engine, hx::SdlApp& app, const ScreenRun& run, std::string* error) {
    const std::string& screen = run.screen;
    MenuSceneCls& menu = buildMenuScene();
    // Every screen but "first" clears the flag, which otherwise stays as the saves have it.
    // SavedAchievments may return null, hence the check here and below.
    if (screen != "first")
        if (auto* save = SavedAchievments()) save->VeryFirstTimeGamePlayed = false;
    if (screen == "options") menu.OpenOptions();
    if (screen == "muted") {
        // Set before the options open, so that they open with the volume already at zero.
        if (auto* save = SavedAchievments()) save->MusicVolume = 0.f;
        menu.OpenOptions();
    }
    if (screen == "quit") {
        // These five frames come on top of run.frames. The key is only queued here; the frames run
        // by runAndShoot take it up.
        app.run(5, 1.0 / 60.0);  // the menu settles (its loading cover goes) before the key
        engine.input().pushKey(hx::Key::Back);
    }
    if (screen == "locked") {
        menu.ShowStoryPageSelect();
        // The page is found by its PageNumber, not by its place among the children. If none has
        // number 12, the page selection simply stays as it is.
        for (auto* t : menu.StoryPageSelectCanvasCurrent->gameObject().getComponentsInChildren<StoryPageCls>())
            if (t->PageNumber == 12) t->GoFullScreen();
    }
    if (screen == "credits") menu.ShowCredits();
    if (screen == "select") menu.ShowStoryPageSelect();
    if (startsWith(screen, "story:")) {
        menu.StoryViewCanvasCurrent->gameObject().setActive(true);
        auto* swiper = menu.StoryViewCanvasCurrent->gameObject().getComponentInChildren<PageSwiperCls>();
        // Skips the six characters of "story:", so "story:4" goes to page 4. isKnownScreen has
        // made sure that only digits follow.
        swiper->GoToPage(std::atoi(screen.c_str() + 6));
    }
    const ScreenRunStatus status = runAndShoot(app, run, run.frames, {}, {}, error);
    engine.destroyAllObjects(false);
    return status;
}

// ---------------------------------------------------------------------------------------------------
// The main scene's screens: frame 0 builds the scene (level select showing) and the puzzle starts after
// it, as it would after a tap on its button; what a screen does happens at frames counted from there
// (0.3 s in for the windows).

// The first rot or plant block of the puzzle's grid, or null.
const TileBlockCls* firstBlockOf(const LevelAbs* level, std::initializer_list<const char*> kinds) {
    if (!level || !level->BlockManager) return nullptr;
    const TileBlockManagerCls& g = *level->BlockManager;
    // The order of Blocks decides, not the order of `kinds`: a block of the last kind listed is
    // returned if it comes before one of the first kind. Empty entries are skipped.
    for (const auto& b : g.Blocks)
        if (b)
            for (const char* kind : kinds)
                if (g.kindAt(b->X, b->Y) == cellKindNamed(kind)) return b.get();
    return nullptr;
}

ScreenRunStatus runMainSceneScreen(hx::Engine& engine, hx::SdlApp& app, const ScreenRun& run, std::string* error) {
    const std::string& screen = run.screen;
    auto scene = buildMainScene(run.scene, error);
    if (!scene) return ScreenRunStatus::Failed;
    GameManagerCls& gm = *scene->gameManager;
    const bool offscreen = run.window.offscreen;

    // This frame has to run before gm.Levels is searched, and it counts as one of run.frames.
    app.run(1, offscreen ? 1.0 / 60.0 : 0.0);  // frame 0 builds the scene and reads the puzzle list
    const std::string name = std::to_string(run.puzzle);
    bool known = false;
    for (const auto& t : gm.Levels) known = known || t.objectName == name;
    if (!known) {
        engine.destroyAllObjects(false);
        *error = "there is no puzzle " + name + " in " + hx::contentPath("Levels");
        return ScreenRunStatus::BadRequest;
    }

    // These two screens stay in level select, so no puzzle is started for them and currentLevel
    // may be null in the steps below.
    const bool playsPuzzle = screen != "level-select" && screen != "level-locked";
    if (playsPuzzle) gm.SetLevel(run.puzzle, name);
    // With 120 frames, frame 0 has already run and steps 0 to 118 follow, so the last step is 118.
    // An endless run of -1 gives -3, which no step reaches.
    const std::int64_t lastStep = run.frames - 2;  // the step of the frame drawn into the picture
    // Presses reach the grid through the real pointer path, at the screen points of the cells' centres
    // (the puzzle object stands at the world origin).
    hx::HexGridLayout layout;
    const bool mouse = run.device == hx::PointerDevice::Mouse;
    ScriptPlayer player(run.script, mouse ? 0.f : kBrushLift);
    // Press and release are queued in the same step. A null block or a missing camera makes this a
    // no-op, so the result of firstBlockOf can be passed in unchecked.
    auto tap = [&](const TileBlockCls* b) {
        if (!b || !scene->camera) return;
        const hx::Vec2 at = scene->camera->worldToScreen(b->WorldPosition);
        engine.input().pushScreen(hx::PointerPhase::Down, at);
        engine.input().pushScreen(hx::PointerPhase::Up, at);
    };
    // Step s is frame s + 1, the puzzle's frame s.
    auto beforeFrame = [&](std::int64_t s) {
        // Asked anew at each step, because the current level can be null and a restart replaces it
        // with a fresh copy.
        LevelAbs* level = gm.currentLevel();
        if (scene->camera) {
            // Seconds since this puzzle started, not since the engine did: 5.0 on the engine's
            // clock with a start at 2.0 gives 3.0. Without a level the player gets no time at all.
            const std::optional<float> puzzleTime =
                level ? std::optional<float>(engine.time() - level->levelStartTime) : std::nullopt;
            player.queue(
                s, puzzleTime,
                [&](int x, int y) {
                    return layout.cellCenterLocal({x, y, 0});
                },
                [&](hx::PointerPhase phase, hx::Vec3 world) {
                    engine.input().pushScreen(phase, scene->camera->worldToScreen(world), run.device);
                });
        }
        // "play" gets only the script's presses: its start messages stay open and none of the
        // timed actions below apply.
        if (screen == "play") return;
        // Start messages are closed for the plain puzzle and the windows that open over it.
        if (s > 0 && screen != "message" && gm.massageWindowShowing()) scene->massageWindow->NextOrCloseMassage();
        // Step 18 is 0.3 s at 1/60 s a frame. A puzzle whose own start message is still up keeps
        // it; otherwise the hidden-block messages are opened so that the picture has a window to
        // show.
        if (s == 18 && screen == "message" && !gm.massageWindowShowing()) gm.ShowHiddenBlockMassages();
        if (s == 18 && screen == "hint") gm.HintButton_();
        // If the button manager, the puzzle's button or its LevelButtonCls is missing, nothing is
        // opened and level select stays as it is.
        if (s == 79 && screen == "level-locked" && gm.LevelButtonManagerCurrent)
            if (hx::GameObject* b = gm.levelButtonFor(run.puzzle))
                if (auto* button = b->getComponent<LevelButtonCls>()) button->OpenLevel();
        // Timed from the end of the run so that the reaction is fresh in the picture: with 120
        // frames the tap comes at step 116. It needs at least 4 frames, as fewer put it before
        // step 0.
        if (s == lastStep - 2 && screen == "refused") tap(firstBlockOf(level, {"GreenRot"}));
        if (s == 38 && screen == "drop") tap(firstBlockOf(level, {"NormalRot", "Normal2Rot", "FastRot", "DevilRot"}));
        if (s == 18 && screen == "won") {
            // Shows one plant short of a full result where there are several: 3 gives 2 of 3. A
            // single plant gives 1 of 1, since 0 of 1 would be no win.
            const int plants = level ? level->plantWaveCount() : 3;
            gm.Won(plants > 1 ? plants - 1 : plants, plants);
        }
    };

    // Runs at the last frame, after the picture is saved, so the positions belong to the frame in
    // the picture. No path means nothing to do and counts as success.
    auto writeCells = [&](std::string* why) {
        if (run.cells.empty()) return true;
        LevelAbs* level = gm.currentLevel();
        if (!level || !level->BlockManager || !scene->camera) {
            *why = "no puzzle is showing";
            return false;
        }
        const auto& g = *level->BlockManager;
        const hx::Vec2 size = engine.screenSize();
        std::string out;
        for (int x = 0; x < g.Cols; ++x)
            for (int y = 0; y < g.Rows; ++y) {
                const TileBlockCls* b = g.blockAt(x, y);
                if (!b) continue;
                hx::Vec2 p = scene->camera->worldToScreen(layout.cellCenterLocal({x, y, 0}));
                char line[256];
                // Scales from the engine's screen to the window's size and flips y to count from
                // the top. On a 1000 by 2000 screen in a 500 by 1000 window, the point (200, 500)
                // becomes px 100, py 750.
                std::snprintf(line, sizeof line, "{\"x\":%d,\"y\":%d,\"kind\":\"%s\",\"px\":%.1f,\"py\":%.1f}\n", x, y,
                              g.cellAt(x, y)->Name.c_str(), p.x * run.window.width / size.x,
                              (size.y - p.y) * run.window.height / size.y);
                out += line;
            }
        return hx::writeFileAtomically(run.cells, out, why);
    };

    // One frame has already run, so one fewer is asked for here and the total stays run.frames.
    // Negative counts are passed on as -1, and 0 becomes -1 as well, which runs with no last
    // frame.
    const ScreenRunStatus status =
        runAndShoot(app, run, run.frames < 0 ? -1 : run.frames - 1, beforeFrame, writeCells, error);
    engine.destroyAllObjects(false);
    return status;
}

// These lists decide which names are accepted, and the second also which runner gets them. A menu
// name added here without a branch in runMenuScreen just shows the plain menu.
const char* const kMenuScreens[] = {"menu", "first", "options", "muted", "quit", "credits", "select", "locked"};
const char* const kMainSceneScreens[] = {"play", "puzzle",  "message",      "hint",        "won",
                                         "drop", "refused", "level-select", "level-locked"};

// At most five digits, so the later conversions to int cannot overflow. An empty text and signs
// are refused; leading zeros pass.
bool isNumber(const std::string& s) {
    return !s.empty() && s.size() < 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool isMainSceneScreen(const std::string& screen) {
    for (const char* s : kMainSceneScreens)
        if (screen == s) return true;
    return false;
}

bool isKnownScreen(const std::string& screen) {
    if (isMainSceneScreen(screen) || screen == "panel" || screen == "rate") return true;
    for (const char* s : kMenuScreens)
        if (screen == s) return true;
    if (startsWith(screen, "story:")) return isNumber(screen.substr(6));
    if (startsWith(screen, "levels:")) {
        // "levels:2:3" leaves "2:3", split at the first colon into campaign 2 and page 3.
        // "levels:2" has no page and "levels:5:0" no such campaign, so both are refused, as is
        // "levels:1:2:3", whose page would be "2:3".
        const std::string rest = screen.substr(7);
        const auto colon = rest.find(':');
        if (colon == std::string::npos || !isNumber(rest.substr(colon + 1))) return false;
        const std::string campaign = rest.substr(0, colon);
        return campaign.size() == 1 && campaign[0] >= '1' && campaign[0] <= '4';
    }
    return false;
}

ScreenRunStatus runScreen(hx::Engine& engine, const ScreenRun& run, std::string* error) {
    if (!isKnownScreen(run.screen)) {
        *error = "there is no screen \"" + run.screen + "\"";
        return ScreenRunStatus::BadRequest;
    }
    const bool mainScene = isMainSceneScreen(run.screen);
    // Only the main scene's runner reads the script and the cell path; the others would drop them
    // without a word, so the request is refused instead.
    if (!mainScene && (!run.script.empty() || !run.cells.empty())) {
        *error = "a script and --cells go with the main scene's screens, not with \"" + run.screen + "\"";
        return ScreenRunStatus::BadRequest;
    }
    // A count below 1 is left for a visible window with no picture, which then runs until the game
    // quits.
    if (run.frames < 1 && (run.window.offscreen || !run.picture.empty())) {
        *error = "a picture needs a number of frames of at least 1";
        return ScreenRunStatus::BadRequest;
    }
    if (mainScene && run.frames == 1 && (!run.picture.empty() || !run.cells.empty())) {
        // The scene's first frame only builds it: the puzzle would not show yet, and nothing be written.
        *error = "a picture of the main scene needs at least 2 frames (the first builds the scene)";
        return ScreenRunStatus::BadRequest;
    }
    // A picture is the same at every run: the random source starts where the headless runner's does.
    if (run.window.offscreen) engine.seedRandom(1);
    hx::SdlApp app(engine, run.window);
    if (!app.ok()) {
        *error = app.error();
        return ScreenRunStatus::Failed;
    }
    // The menu runner takes whatever the two tests before it leave over, which relies on unknown
    // names having been refused at the top.
    if (mainScene) return runMainSceneScreen(engine, app, run, error);
    if (isLevelSelectStandIn(run.screen)) return runLevelSelectStandIn(engine, app, run, error);
    return runMenuScreen(engine, app, run, error);
}

}  // namespace hexheal
