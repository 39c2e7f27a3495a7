/*
 * Runs the main scene, moving the player between level select and one puzzle at a time. Creation
 * loads the puzzle templates and then the saved records, and the start builds the level-select
 * pages from them. SetLevel replaces the current puzzle with a fresh copy of a template, and
 * serves first starts, restarts and the next button alike. A win is rated, stored, and may open
 * further puzzles, which level select marks on the next visit. Most button handlers do nothing
 * while the message window is open, and many collaborators are optional, so their pointers are
 * tested before use.
 */
#include "gameplay/game_manager.h"

#include "simulation/game_clock.h"

#include <cstdlib>

#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_select_screen.h"
#include "frontend/page_swiper.h"
#include "frontend/rate.h"
#include "frontend/utility.h"
#include "gameplay/audio_manager.h"
#include "gameplay/camera_fitting.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/massage.h"
#include "gameplay/won.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/camera.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"
#include "progression/achievment_manager.h"
#include "progression/date_time.h"
#include "progression/global_manager.h"
#include "progression/level_save_info.h"
#include "progression/level_save_lookup.h"
#include "progression/save_load.h"
#include "progression/world_unlock.h"
#include "reporting/error_report_hook.h"
#include "reporting/my_analytics.h"
#include "simulation/pool.h"
#include "simulation/preview_birth.h"
#include "simulation/preview_death.h"
#include "simulation/puzzle_observer.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {

// Seconds of real time that must pass before the hint suggestion in SetLevel may appear again.
constexpr double kTooManyStartsPause = 300.0;
// Used both as the volume added and as the seconds waited per step, so the music rises by about 1
// per second: from 0.2 to 0.8 takes roughly 0.6 seconds.
constexpr float kMusicStep = 0.05f;

AchievmentSaveCls* globalRecord() {
    GlobalManager* g = GlobalManager::Instance();
    return g && g->AchievmentsSave ? g->AchievmentsSave.get() : nullptr;
}

// Without a saved record the answer is false, so no banner call is made at all.
bool showAds() {
    AchievmentSaveCls* a = globalRecord();
    return a && a->ShowAds;
}

// The banner is the player's only advertisement inside a puzzle's screen: shown after a win, hidden
// as soon as the player moves on (a new start, a restart, back to level select).
void hideBanner() {
    if (showAds()) hx::Engine::current().ads().hideBanner();
}

}  // namespace

// The hook gets a function rather than a number, so it can ask for the puzzle current at the time
// of a report. The function captures this object, which owns the hook.
GameManagerCls::GameManagerCls(LevelSource levels)
    : levelSource_(std::move(levels)),
      errorHook_(
          std::make_unique<ErrorReportHook>("ERROR", [this] { return std::to_string(CurrentActiveLevelNumber); })) {}

GameManagerCls::~GameManagerCls() = default;

void GameManagerCls::onCreate() {
    // The authored art of the scene: the source tiles and sprites the catalogue reads.
    useDefaultArt();
    // Comes after the art is set, because the catalogue reads it.
    InitCellTypes();
    if (GlobalManager* g = GlobalManager::Instance()) g->Platform = GlobalManager::Platforms::Android_IOS;
    Levels = levelSource_ ? levelSource_() : loadPuzzleTemplates(hx::contentPath("Levels"));
    // A light list of name and world per template, in the order of Levels, which the save lookups
    // and world opening take instead of the templates themselves.
    levelInfos_.clear();
    for (const LevelTemplate& t : Levels) levelInfos_.push_back({t.objectName, t.WorldName});
    if (!SaveLoadManager) SaveLoadManager = gameObject().getComponent<SaveLoadCls>();
    if (SaveLoadManager) {
        SaveLoadManager->LoadLevelInfo();
        if (GlobalManager* g = GlobalManager::Instance()) {
            // Runs after the load so that it works on the records just read, matching them with
            // the templates present.
            makeAllLevelSavesInfos(g->LevelsSaveInfo, templateInfos());
        }
        SaveLoadManager->LoadAchievmentInfo();
        // Needs both saves in memory, since it may change puzzle records as well as the
        // achievement record.
        if (OpensLevelSelect) firstVisitOfLevelSelect();
    }
}

// Opens the puzzles a player starts with. Without an achievement record only the bonus puzzle can
// be handled, so that case reports no achievement change. Each save is written only when its own
// part changed.
void GameManagerCls::firstVisitOfLevelSelect() {
    GlobalManager* g = GlobalManager::Instance();
    if (!g) return;
    const FirstVisitChanges changes = g->AchievmentsSave
                                          ? OpenFirstPuzzles(*g->AchievmentsSave, g->LevelsSaveInfo)
                                          : FirstVisitChanges{false, OpenFirstBonusPuzzle(g->LevelsSaveInfo)};
    if (changes.achievementsChanged) SaveAchievmentInfo();
    if (changes.levelsChanged) SaveLevelInfo();
}

void GameManagerCls::onEnable() { errorHook_->attach(*this, MyAnalyticsServer); }

void GameManagerCls::onDisable() { errorHook_->detach(); }

void GameManagerCls::HandleLog(const std::string& logString, const std::string& stackTrace, hx::LogType type) {
    errorHook_->HandleLog(logString, stackTrace, type);
}

// Order matters here: the pool learns its owner before it is initialised, and the page manager is
// chosen and initialised before its buttons are updated and shown.
void GameManagerCls::onStart() {
    if (Pool) {
        Pool->GameManager = this;
        Pool->Init();
    }
    // The chosen campaign's level-select pages and background.
    int campaign = 1;
    if (GlobalManager* g = GlobalManager::Instance()) campaign = static_cast<int>(g->CurrentCampain);
    if (LevelSelect)
        LevelButtonManagerCurrent = LevelSelect->SetButtonManager(static_cast<GlobalManager::Campaign>(campaign));
    if (LevelButtonManagerCurrent) LevelButtonManagerCurrent->Init();
    UpdateAchievments();
    if (LevelButtonManagerCurrent) LevelButtonManagerCurrent->UpdateLevelsInfo();
    ShowLevelButtonManager();
    SetHiddenBlockText();
}

// Enters level select, both at scene start and on leaving a puzzle. It does not delete a puzzle
// itself, so ToMenu does that first. Besides switching the canvases it resets what belongs to one
// stay in the puzzles, such as the count of starts that leads to the hint suggestion.
void GameManagerCls::ShowLevelButtonManager() {
    CameraBackgroundColor = {0.f, 0.02352941f, 0.0509f, 1.f};
    if (hx::Camera* cam = hx::Camera::main()) cam->backgroundColor = CameraBackgroundColor;
    startMusicRestore(0.5f);
    if (hx::GameObject* background = levelSelectBackground()) background->setActive(true);
    if (InLevelCanvas) InLevelCanvas->setActive(false);
    if (YouWon) YouWon->gameObject().setActive(false);
    TooManyTimesLoseCount = 0;
    GameState = GameStates::LevelSelect;
    MassageNotToShowAgainAfterReStart.clear();
    // The screen's own part: its canvas and pages, the camera for level select, the clock afresh.
    if (LevelSelect && LevelButtonManagerCurrent) LevelSelect->Show(*LevelButtonManagerCurrent);
    GameClock::current().startAfresh();
    // The number is left by openNextLevel after a win, and -1 means nothing new was opened. It is
    // cleared once used, so the sparkle and sound come on one visit only, even if the button is
    // not among the current pages.
    if (NewlyEnabledLevelNumber != -1) {
        hx::GameObject* button = levelButtonFor(NewlyEnabledLevelNumber);
        if (button)
            if (hx::GameObject* e = spawnCopy(ParticleForNewlyEnabledLevel, button->transform().position(), button))
                LevelSelectParticleHolder.emplace_back(e);
        NewlyEnabledLevelNumber = -1;
        if (AudioManager)
            PlayClipAndThenKillIt("NewLevelOpenedClip", &AudioManager->gameObject(), true, false, 0.f, 1.f, 1.f);
    }
    storyAndRateTriggers();
}

// The decision is made by the free function from the saved records and the last puzzle played;
// this method carries out the result. An empty page value means the story stays closed, and a
// missing canvas or window skips that part.
void GameManagerCls::storyAndRateTriggers() {
    GlobalManager* g = GlobalManager::Instance();
    if (!g || !g->AchievmentsSave) return;
    const LevelSelectReturn r = StoryAndRateTriggers(*g->AchievmentsSave, g->LevelsSaveInfo, CurrentActiveLevelNumber);
    if (r.SaveAchievmentInfo) SaveAchievmentInfo();
    if (r.OpenStoryViewAtPage && CanvasStoryViewCurrent) {
        CanvasStoryViewCurrent->setActive(true);
        if (auto* swiper = CanvasStoryViewCurrent->getComponentInChildren<PageSwiperCls>())
            swiper->GoToPage(*r.OpenStoryViewAtPage);
    }
    // The window's parent is what gets switched on, and IsRateWindowActive looks at that same
    // parent.
    if (r.ShowRateWindow && RateWindow && RateWindow->gameObject().parent())
        RateWindow->gameObject().parent()->setActive(true);
}

bool GameManagerCls::IsRateWindowActive() const {
    hx::GameObject* window = RateWindow ? RateWindow->gameObject().parent() : nullptr;
    return window && window->activeInHierarchy();
}

bool GameManagerCls::IsStoryViewActive() const {
    return CanvasStoryViewCurrent && CanvasStoryViewCurrent->activeInHierarchy();
}

// Reads the template, so the answer is available without the puzzle being in play. It is empty
// when no template has that number or the template carries no file.
std::optional<hx::Vec2i> GameManagerCls::HiddenBlockPos(std::int32_t levelNumber) const {
    const std::string name = std::to_string(levelNumber);
    for (const LevelTemplate& t : Levels)
        if (t.objectName == name && t.file) return t.file->hiddenBlock;
    return std::nullopt;
}

hx::GameObject* GameManagerCls::levelSelectBackground() const {
    return LevelSelect ? LevelSelect->LevelSelectBackground : nullptr;
}

// Searches only the pages of the chosen campaign, so a puzzle shown elsewhere gives null and
// callers must allow for it.
hx::GameObject* GameManagerCls::levelButtonFor(int number) const {
    if (!LevelButtonManagerCurrent) return nullptr;
    for (LevelButtonCls* b : LevelButtonManagerCurrent->LevelButtons)
        if (b && b->LevelNumber == number) return &b->gameObject();
    return nullptr;
}

void GameManagerCls::HideLevelButtonManager() {
    if (LevelSelect && LevelButtonManagerCurrent) LevelSelect->Hide(*LevelButtonManagerCurrent);
    if (InLevelCanvas) InLevelCanvas->setActive(true);
    // The holder keeps handles, not owning pointers: a sparkle that has already removed itself
    // gives null and is passed over.
    for (auto& e : LevelSelectParticleHolder)
        if (hx::GameObject* o = e.get()) hx::destroy(*o);
    LevelSelectParticleHolder.clear();
}

void GameManagerCls::UpdateAchievments() {
    if (AchievmentManager) AchievmentManager->UpdateAchievments();
}

void GameManagerCls::ShowAchievments() {
    if (!massageWindowShowing() && AchievmentPanelShow) AchievmentPanelShow();
}

void GameManagerCls::CloseAchievments() {
    if (!massageWindowShowing() && AchievmentPanelClose) AchievmentPanelClose();
}

// Starts puzzle `id` from its template, removing the one in play first. An empty `levelname_`
// leaves the name label as it was, which is how ResetButton restarts a puzzle without knowing its
// label. Puzzle 1 is labelled "Tutorial" whatever name is passed.
void GameManagerCls::SetLevel(int id, const std::string& levelname_) {
    CameraBackgroundColor = {0.1037736f, 0.1037736f, 0.1037736f, 1.f};
    if (hx::Camera* cam = hx::Camera::main()) cam->backgroundColor = CameraBackgroundColor;
    if (hx::GameObject* background = levelSelectBackground()) background->setActive(false);
    CurrentActiveLevelNumber = id;
    GameState = GameStates::Playing;
    GameClock::current().startAfresh();
    SetRotsColors();
    DeleteCurrentLevel();

    const std::string name = std::to_string(id);
    const LevelTemplate* tmpl = nullptr;
    for (const LevelTemplate& t : Levels)
        if (t.objectName == name) {
            tmpl = &t;
            break;
        }
    if (!tmpl) {
        hx::Log::error("SetLevel: no puzzle template named \"" + name + "\"");
        return;
    }
    LevelAbs* level = &tmpl->instantiate(*this);
    CurrentActiveLevel = level;
    // The grid is initialised before the level. The crystal count and the grid size used by the
    // camera are read only after both.
    if (level->BlockManager) level->BlockManager->Init();
    level->Init();

    if (!levelname_.empty()) LevelName.text = "Puzzle " + levelname_;
    if (CurrentActiveLevelNumber == 1) LevelName.text = "Tutorial";
    ShowHideInLevelCanvasElements(true);
    HideLevelButtonManager();
    hideBanner();
    CrystalStuffInCanvasShown = level->BlockManager && level->BlockManager->CrystalCount != 0;
    if (CrystalStuffInCanvas) CrystalStuffInCanvas->setActive(CrystalStuffInCanvasShown);
    FixCamera();

    const double now = hx::Time::realtimeSinceStartup();
    // The count is tested before this start is added to it. Three starts without a return to level
    // select bring it to 3, so the fourth shows the message, resets it to 0 and then counts itself
    // as 1. A last show time of 0 means the message has not been shown yet, so the pause does not
    // apply.
    if (TooManyTimesLoseCount >= 3 &&
        (now >= TooManyTimesLoseLastShowTime + kTooManyStartsPause || TooManyTimesLoseLastShowTime == 0.f)) {
        if (MassageWindow)
            MassageWindow->ShowMassage(
                {MassageInfo(TooManyTimesLoseMassageSprite, "Press the hint button if you need a little help.", true)});
        TooManyTimesLoseLastShowTime = static_cast<float>(now);
        TooManyTimesLoseCount = 0;
    }
    ++TooManyTimesLoseCount;
}

// Refits only when the screen size differs from the one last fitted, for example after a rotation
// or a window resize.
void GameManagerCls::update() {
    if (GameState == GameStates::Playing && currentLevel() && hx::Engine::current().screenSize() != cameraFittedFor_)
        FixCamera();
}

void GameManagerCls::FixCamera() {
    hx::Camera* cam = hx::Camera::main();
    LevelAbs* level = currentLevel();
    if (!cam || !level || !level->BlockManager || !level->BlockManager->TileMap_) return;
    // Noted only once everything needed is present. If the method returned earlier, the size still
    // differs and update tries again.
    cameraFittedFor_ = hx::Engine::current().screenSize();
    // Heights of the interface rectangles in units of the 800-wide layout they are measured in.
    auto units = [](hx::ui::RectTransform* r, float fallback) {
        // Converts a rectangle's height to pixels and then to the 800-wide layout. A height of 100
        // at 1.5 pixels per unit on a screen 1600 wide gives 150 pixels, and 150 * 800 / 1600 =
        // 75. A missing rectangle or a zero measure uses the fallback.
        if (!r) return fallback;
        const float ppu = r->pixelsPerUnit();
        const float w = hx::Engine::current().screenSize().x;
        return ppu > 0.f && w > 0.f ? r->rectSize().y * ppu * 800.f / w : fallback;
    };
    const TileBlockManagerCls& g = *level->BlockManager;
    fitCameraToGrid(*cam, *g.TileMap_, g.Cols, g.Rows, units(ButtonFrame, ButtonFrameHeightUnits),
                    units(LevelNameRect, LevelNameHeightUnits));
}

// Safe to call with no puzzle in play: the handle then gives null and only the reset remains. The
// previews are children of the puzzle, so any left there would be destroyed with it and lost to
// the pool.
void GameManagerCls::DeleteCurrentLevel() {
    if (LevelAbs* level = CurrentActiveLevel.get()) {
        // Previews belong to the pool: they go back before the puzzle goes.
        if (Pool) {
            Pool->PutAllTheAwayPoolObjectsBackInPoolBirth(
                level->gameObject().getComponentsInChildren<PreviewBirthCls>(true), PreviewBirthTemplate.name());
            Pool->PutAllTheAwayPoolObjectsBackInPoolDeath(
                level->gameObject().getComponentsInChildren<PreviewDeathCls>(true), PreviewDeathTemplate.name());
        }
        // Destroyed at once rather than later, because SetLevel creates the next puzzle within the
        // same call.
        hx::destroyImmediate(level->gameObject());
    }
    CurrentActiveLevel.reset();
}

void GameManagerCls::CleanTheSlate(int brushesCount, int crystalremaining) {
    if (YouWon) YouWon->gameObject().setActive(false);
    AntiBacteriaRemaining.text = std::to_string(brushesCount);
    CrystalRemaining.text = std::to_string(crystalremaining);
}

void GameManagerCls::ShowHideInLevelCanvasElements(bool visible) {
    InLevelButtonsShown = visible;
    for (hx::GameObject* o : {Reset, MenuButton, HintButton})
        if (o) o->setActive(visible);
}

// The puzzle is deleted before level select is shown. The music restore asked for here usually
// finds the one begun by ShowLevelButtonManager still running, and then ends without effect.
void GameManagerCls::ToMenu() {
    if (massageWindowShowing()) return;
    DeleteCurrentLevel();
    ShowLevelButtonManager();
    hideBanner();
    PlayClipAndThenKillIt("ButtonBackClickClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
    startMusicRestore(1.f);
}

// True while a lost puzzle waits for its delayed reset. ResetButton refuses during that time, so a
// press does not restart the puzzle while that reset is still pending.
bool GameManagerCls::loseSequenceRunning() const {
    const LevelAbs* level = currentLevel();
    return GameState == GameStates::Playing && level && level->watingForDelayedReset;
}

void GameManagerCls::ResetButton() {
    if (massageWindowShowing() || loseSequenceRunning()) return;
    SetLevel(CurrentActiveLevelNumber, "");
    hideBanner();
    PlayClipAndThenKillIt("ButtonClickClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
    startMusicRestore(1.f);
}

void GameManagerCls::BackToMenuScene() {
    PlayClipAndThenKillIt("ButtonBackClickClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
    hx::Engine::current().scenes().loadScene("Menu");
}

// Also refused while the win window is up, unlike the other buttons, since the puzzle is then
// over.
void GameManagerCls::HintButton_() {
    if (massageWindowShowing() || winWindowShowing()) return;
    LevelAbs* level = currentLevel();
    if (HintManager && level) HintManager->ShowHintWindow(level->HintInfos);
    PlayClipAndThenKillIt("ButtonClickClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
}

// Opens the puzzle numbered one above the current one, provided a template with that number exists
// in the same world. Winning 12 opens 13, but not if 13 belongs to another world. A puzzle that
// was already open is left alone, so it is not announced again in level select.
void GameManagerCls::openNextLevel() {
    const std::string next = std::to_string(CurrentActiveLevelNumber + 1);
    const LevelAbs* level = currentLevel();
    const std::string world = level ? level->WorldName : std::string();
    for (const LevelTemplate& t : Levels) {
        if (t.objectName != next || t.WorldName != world) continue;
        auto record = GetLeveLSaveInfo(CurrentActiveLevelNumber + 1);
        if (record && !record->IsEnable) {
            record->IsEnable = true;
            NewlyEnabledLevelNumber = CurrentActiveLevelNumber + 1;
        }
        break;
    }
    SaveLevelInfo();
    if (LevelButtonManagerCurrent) LevelButtonManagerCurrent->UpdateLevelsInfo();
}

// Finds the lowest number above the current one that is in the same world, open, and still without
// a rating. From 5, with 6 solved, 7 closed and 8 and 9 open and unsolved, it returns 8. It
// returns -1 when there is none, and Won hides the next button on that answer.
int GameManagerCls::NextOpenLevelNumber() {
    const LevelAbs* level = currentLevel();
    const std::string world = level ? level->WorldName : std::string();
    int best = -1;
    for (const LevelTemplate& t : Levels) {
        if (t.WorldName != world) continue;
        const int n = std::atoi(t.objectName.c_str());
        // Skips numbers already passed and those no better than the best so far, so the order of
        // Levels does not matter and the record lookup is avoided for them.
        if (n <= CurrentActiveLevelNumber || (best != -1 && n >= best)) continue;
        auto record = GetLeveLSaveInfo(n);
        if (record && record->IsEnable && record->GreenCount == 0) best = n;
    }
    return best;
}

void GameManagerCls::NextButton() {
    if (massageWindowShowing()) return;
    const int next = NextOpenLevelNumber();
    if (next == -1) return;
    hx::GameObject* b = levelButtonFor(next);
    LevelButtonCls* button = b ? b->getComponent<LevelButtonCls>() : nullptr;
    // The label comes from the level-select button, so the name matches what the player saw there;
    // the plain number stands in when no button is found.
    SetLevel(next, button ? button->Label() : std::to_string(next));
    hideBanner();
    PlayClipAndThenKillIt("ButtonClickClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
    startMusicRestore(1.f);
}

void GameManagerCls::lowerMusic(float factor) {
    if (AudioManager && AudioManager->BackgroundMusic)
        AudioManager->BackgroundMusic->setVolume(AudioManager->BackgroundMusic->volume() * factor);
}

void GameManagerCls::startMusicRestore(float delay) { startRoutine(increaseMusicVolumeToOriginal(delay)); }

// Raises the music step by step to the saved volume after `delay` seconds. The flag lets one such
// routine work at a time; a second ends after a frame, and its own delay is ignored.
hx::Routine GameManagerCls::increaseMusicVolumeToOriginal(float delay) {
    if (increaseMusicVolumeToOriginalInProgress) {
        co_await hx::NextFrame{};
        co_return;
    }
    increaseMusicVolumeToOriginalInProgress = true;
    co_await hx::WaitForSeconds{delay};
    for (;;) {
        // Read again on each round, so a volume changed in the settings during the rise is
        // followed.
        const AchievmentSaveCls* a = globalRecord();
        const float saved = a ? a->MusicVolume : AchievmentSaveCls{}.MusicVolume;
        hx::AudioSource* music = AudioManager ? AudioManager->BackgroundMusic : nullptr;
        if (music && music->volume() < saved) {
            music->setVolume(music->volume() + kMusicStep);
            co_await hx::WaitForSeconds{kMusicStep};
            continue;
        }
        // The last step can overshoot: from 0.48 towards 0.5 it reaches 0.53, and this line sets
        // exactly 0.5. It also brings down music that was louder than the saved volume.
        if (music) music->setVolume(saved);
        increaseMusicVolumeToOriginalInProgress = false;
        co_await hx::NextFrame{};
        co_return;
    }
}

// Rates a win from the healthy count left against the count at the start. With 7 at the start, 7
// gives 3, 4 gives 2, 3 gives 1 and 0 gives 0. The half is taken in floating point, so the limit
// for 7 is 3.5 and not 3. Equality is tested first, so 0 out of 0 rates 3.
int GameManagerCls::winRating(int greenCount, int greenCountAtLevelStart) {
    if (greenCount == greenCountAtLevelStart) return 3;
    if (static_cast<float>(greenCount) >= static_cast<float>(greenCountAtLevelStart) * 0.5f) return 2;
    if (greenCount > 0) return 1;
    return 0;
}

void GameManagerCls::Won(int greenCount, int greenCountAtLevelStart) {
    ShowHideInLevelCanvasElements(false);
    const int rating = winRating(greenCount, greenCountAtLevelStart);
    if (Observer) Observer->onWon(rating);
    // The observer has its rating by now; with this flag set, no window, save, banner or report
    // follows.
    if (endsAtWinOrRestart) return;
    LevelAbs* level = currentLevel();
    TileBlockManagerCls* grid = level ? level->BlockManager : nullptr;
    // Position (0, 0) stands for a grid without a hidden block.
    const bool hasHiddenBlock = grid && !(grid->HiddenBlockPos == hx::Vec2i{0, 0});
    const bool justFound = grid && grid->justFoundHiddenBlock;
    // Combines earlier wins with this game. It must be worked out before OnWinSaveStuff, which
    // writes it to the record.
    const bool found = savedHiddenBlockFound(CurrentActiveLevelNumber) || justFound;
    if (YouWon) YouWon->SetStuff(rating, hasHiddenBlock, found, justFound);
    startRoutine(showwonWindow());
    OnWinSaveStuff(rating, found);
    // After the win flow opened the next puzzle.
    if (YouWon && YouWon->NextButton) YouWon->NextButton->setActive(NextOpenLevelNumber() != -1);
    SetHiddenBlockText();
    if (CurrentActiveLevelNumber != 1 && CurrentActiveLevelNumber != 2 && showAds())
        hx::Engine::current().ads().showBanner();
    hx::Analytics::customEvent("Puzzle Won", {{"Puzzle", CurrentActiveLevelNumber}, {"Greens", rating}});
    if (MyAnalyticsServer)
        startRoutine(MyAnalyticsServer->postWebRequest("Puzzle Won", std::to_string(CurrentActiveLevelNumber),
                                                       std::to_string(rating), ""));
}

// Shows the window at the end of the frame, by which time Won has filled it and decided on its
// next button.
hx::Routine GameManagerCls::showwonWindow() {
    co_await hx::EndOfFrame{};
    if (YouWon) YouWon->gameObject().setActive(true);
}

// Stores a win and then everything that follows from it. Rating and remaining drops are only ever
// raised, so a poorer replay does not lower them. The hidden-block flag is overwritten, which
// loses nothing because Won already merged the saved value into it. Puzzles and worlds are opened
// last, from the updated records, and save their own changes.
void GameManagerCls::OnWinSaveStuff(int roundedGreenCount, bool foundhiddenblock) {
    auto record = GetLeveLSaveInfo(CurrentActiveLevelNumber);
    if (record) {
        record->HiddenBlockFound = foundhiddenblock;
        if (record->GreenCount < roundedGreenCount) record->GreenCount = roundedGreenCount;
        LevelAbs* playing = currentLevel();
        const int drops = playing && playing->BlockManager ? playing->BlockManager->BrushCount : 0;
        if (record->MostDropsRemainingWhenWinning < drops) record->MostDropsRemainingWhenWinning = drops;
        record->LastWinDate = DateTime::nowLocal();
    }
    LevelAbs* level = currentLevel();
    // Adds to a running total, and because it happens here, only puzzles that were won contribute.
    if (AchievmentSaveCls* a = globalRecord(); a && level && level->BlockManager)
        a->CleanedBlocksCountInwinningGames += level->BlockManager->cleanedCount();
    SaveAchievmentInfo();
    SaveLevelInfo();
    if (LevelButtonManagerCurrent) LevelButtonManagerCurrent->UpdateLevelsInfo();
    UpdateAchievments();
    openNextLevel();
    OpenNewWorld();
}

void GameManagerCls::ShowHiddenBlockMassages() {
    if (!MassageWindow) return;
    // Passed as one list so the window can show them in turn. The false in each is its
    // ShowAfterReStart setting.
    MassageWindow->ShowMassage({
        MassageInfo(HiddenBlockFirstTimeMassageGeneralDescription,
                    "This is a hidden block. It can be found in some puzzles when you heal a rot.", false),
        MassageInfo(HiddenBlockFirstTimeMassageGeneralDescription,
                    "Once you have found one, you must also solve the puzzle for it to be saved.", false),
        MassageInfo(HiddenBlockFirstTimeMassageLevelSelectButtonDescription,
                    "This tiny icon shows if a puzzle contains a hidden block.", false),
    });
}

void GameManagerCls::SetHiddenBlockText() {
    int n = 0;
    if (GlobalManager* g = GlobalManager::Instance())
        for (const auto& r : g->LevelsSaveInfo)
            if (r && r->HiddenBlockFound) ++n;
    // The 24 is fixed text and is not counted from the templates, so it must be kept in step with
    // the puzzles by hand.
    HiddenBlockText.text = std::to_string(n) + "/24";
}

std::shared_ptr<LevelSaveInfoCls> GameManagerCls::GetLeveLSaveInfo(int levelNumber) {
    GlobalManager* g = GlobalManager::Instance();
    if (!g) return nullptr;
    // The qualified name is needed: inside the class, the plain name would find this method and
    // not the free function. The result can be null, and callers test it.
    return hexheal::GetLeveLSaveInfo(g->LevelsSaveInfo, templateInfos(), levelNumber);
}

bool GameManagerCls::SaveLevelInfo() { return SaveLoadManager && SaveLoadManager->SaveLevelInfo(); }

void GameManagerCls::SaveAchievmentInfo() {
    if (SaveLoadManager) SaveLoadManager->SaveAchievmentInfo();
}

// Turns a field name into a picture. One name refers to a sprite held by this object; others
// become a content path, so "Foo" gives "pictures/Foo". An empty name gives an empty reference.
SpriteRef GameManagerCls::pictureNamed(const std::string& field) const {
    if (field == "TooManyTimesLoseMassageSprite") return TooManyTimesLoseMassageSprite;
    // The scene's pictures carry the names of their fields in the content manifest.
    return field.empty() ? SpriteRef() : "pictures/" + field;
}

void GameManagerCls::ShowMassage(std::vector<MassageRequest> massages) {
    if (!MassageWindow || massages.empty()) return;
    std::vector<MassageInfo> infos;
    infos.reserve(massages.size());
    for (const MassageRequest& m : massages) infos.emplace_back(pictureNamed(m.picture), m.text, m.ShowAfterReStart);
    MassageWindow->ShowMassage(infos);
}

// The free function updates the records and returns the worlds it opened. When there are none,
// nothing is shown or saved. Otherwise the messages go out as a single list, and both saves and
// the buttons are brought up to date.
void GameManagerCls::OpenNewWorld() {
    GlobalManager* g = GlobalManager::Instance();
    if (!g || !g->AchievmentsSave) return;
    const std::vector<WorldOpening> opened =
        hexheal::OpenNewWorld(*g->AchievmentsSave, g->LevelsSaveInfo, templateInfos());
    if (opened.empty()) return;
    std::vector<MassageRequest> messages;
    for (const WorldOpening& w : opened) messages.push_back(w.Massage());
    ShowMassage(messages);
    SaveAchievmentInfo();
    SaveLevelInfo();
    if (LevelButtonManagerCurrent) LevelButtonManagerCurrent->UpdateLevelsInfo();
}

void GameManagerCls::PlayAchievementSound() {
    PlayClipAndThenKillIt("AchievementClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
}

bool GameManagerCls::massageWindowShowing() const { return MassageWindow && MassageWindow->isOpen(); }

bool GameManagerCls::hintWindowShowing() const { return HintManager && HintManager->windowShowing(); }

bool GameManagerCls::winWindowShowing() const { return YouWon && YouWon->gameObject().activeSelf(); }

// Finds the clip by its field name and stays silent when the sound manager or the clip is missing.
// The source is not returned, so a caller that must later change or stop a looping sound cannot do
// so through this method.
void GameManagerCls::PlayClipAndThenKillIt(const std::string& clip, hx::GameObject* parent, bool dieAfterEnd,
                                           bool onLoop, float playDelay, float volumeCoe, float pitch) {
    if (!AudioManager) return;
    hx::ClipRef c = AudioManager->clip(clip);
    if (!c) return;
    UtilityCls::PlayClipAndThenKillIt(c, parent, dieAfterEnd, onLoop, playDelay, volumeCoe, pitch);
}

// Only reads the saved records. A puzzle without a record counts as not found.
bool GameManagerCls::savedHiddenBlockFound(int levelNumber) {
    GlobalManager* g = GlobalManager::Instance();
    if (!g) return false;
    for (const auto& r : g->LevelsSaveInfo)
        if (r && r->LevelNumber == levelNumber) return r->HiddenBlockFound;
    return false;
}

// Explains hidden blocks the first time one is uncovered. The flag is cleared and saved straight
// away, without waiting for a win, so the messages do not return even if the puzzle is then lost.
void GameManagerCls::hiddenBlockUncovered() {
    GlobalManager* g = GlobalManager::Instance();
    if (!g || !g->AchievmentsSave || !g->AchievmentsSave->VeryFirstTimeHiddenBlockFound) return;
    ShowHiddenBlockMassages();
    g->AchievmentsSave->VeryFirstTimeHiddenBlockFound = false;
    UpdateAchievments();
    SaveAchievmentInfo();
}

}  // namespace hexheal
