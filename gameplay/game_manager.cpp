#include "gameplay/game_manager.h"

#include "gameplay/level_abs.h"
#include "gameplay/massage.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/time.h"
#include "progression/global_manager.h"
#include "progression/level_save_lookup.h"
#include "progression/save_load.h"
#include "simulation/puzzle_observer.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {

std::vector<LevelTemplateInfo> templateInfos(const std::vector<LevelTemplate>& levels) {
    std::vector<LevelTemplateInfo> out;
    out.reserve(levels.size());
    for (const LevelTemplate& t : levels) out.push_back({t.objectName, t.WorldName});
    return out;
}

constexpr double kTooManyStartsPause = 300.0;

}  // namespace

GameManagerCls::GameManagerCls(LevelSource levels) : levelSource_(std::move(levels)) {}

void GameManagerCls::onCreate() {
    // The authored art of the scene: the source tiles and sprites the catalogue reads.
    useDefaultArt();
    InitCellTypes();
    if (GlobalManager* g = GlobalManager::Instance()) g->Platform = GlobalManager::Platforms::Android_IOS;
    // not built yet: canvas layouts (achievement, level-select and story canvases, hint canvas scale).
    Levels = levelSource_ ? levelSource_() : loadPuzzleTemplates(hx::contentPath("Levels"));
    if (!SaveLoadManager) SaveLoadManager = gameObject().getComponent<SaveLoadCls>();
    if (SaveLoadManager) {
        SaveLoadManager->LoadLevelInfo();
        if (GlobalManager* g = GlobalManager::Instance()) {
            auto infos = templateInfos(Levels);
            makeAllLevelSavesInfos(g->LevelsSaveInfo, infos);
        }
        SaveLoadManager->LoadAchievmentInfo();
    }
}

void GameManagerCls::onStart() {
    // not built yet: preview pool Init, SetButtonManager, level-button manager Init and UpdateLevelsInfo,
    // UpdateAchievments, ShowLevelButtonManager (level select), SetHiddenBlockText.
    GameState = GameStates::LevelSelect;
}

void GameManagerCls::SetLevel(int id, const std::string& levelname_) {
    CameraBackgroundColor = {0.1037736f, 0.1037736f, 0.1037736f, 1.f};
    // not built yet: the level-select background object is deactivated.
    CurrentActiveLevelNumber = id;
    GameState = GameStates::Playing;
    hx::Time::setTimeScale(1.f);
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
    hx::GameObject& copy = tmpl->object.instantiate();
    LevelAbs* level = copy.getComponent<LevelAbs>();
    CurrentActiveLevel = level;
    if (!level) {
        hx::Log::error("SetLevel: puzzle template \"" + name + "\" has no puzzle component");
        return;
    }
    level->BlockManager = copy.getComponentInChildren<TileBlockManagerCls>(true);
    if (level->BlockManager) level->BlockManager->Init();
    level->Init();

    if (!levelname_.empty()) LevelName.text = "Puzzle " + levelname_;
    if (CurrentActiveLevelNumber == 1) LevelName.text = "Tutorial";
    ShowHideInLevelCanvasElements(true);
    // not built yet: HideLevelButtonManager (level-select canvas and pages), the banner advertisement.
    CrystalStuffInCanvasShown = level->BlockManager && level->BlockManager->CrystalCount != 0;
    // not built yet: camera fitting (FixCamera) and the pointer overlay's StartTime.

    const double now = hx::Time::realtimeSinceStartup();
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

void GameManagerCls::DeleteCurrentLevel() {
    if (LevelAbs* level = CurrentActiveLevel.get()) {
        // not built yet: growth and death previews go back to the pool before the puzzle goes.
        hx::destroyImmediate(level->gameObject());
    }
    CurrentActiveLevel.reset();
}

void GameManagerCls::CleanTheSlate(int brushesCount, int crystalremaining) {
    // not built yet: the win window YouWon is hidden here.
    AntiBacteriaRemaining.text = std::to_string(brushesCount);
    CrystalRemaining.text = std::to_string(crystalremaining);
}

void GameManagerCls::ShowHideInLevelCanvasElements(bool visible) { InLevelButtonsShown = visible; }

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
    // not built yet: the win flow (WonCls.SetStuff, showwonWindow, OnWinSaveStuff, SetHiddenBlockText,
    // banner, analytics "Puzzle Won", report "Puzzle Won").
}

void GameManagerCls::ShowHiddenBlockMassages() {
    if (!MassageWindow) return;
    MassageWindow->ShowMassage({
        MassageInfo(HiddenBlockFirstTimeMassageGeneralDescription,
                    "This is a hidden block, It can be found in some puzzles when you heal a rot.", false),
        MassageInfo(HiddenBlockFirstTimeMassageGeneralDescription,
                    "After you found them you must also solve the pozzle, so they would be saved", false),
        MassageInfo(HiddenBlockFirstTimeMassageLevelSelectButtonDescription,
                    "This tiny icon shows if a puzzle contains a hidden block.", false),
    });
}

std::shared_ptr<LevelSaveInfoCls> GameManagerCls::GetLeveLSaveInfo(int levelNumber) {
    GlobalManager* g = GlobalManager::Instance();
    if (!g) return nullptr;
    auto infos = templateInfos(Levels);
    return ::GetLeveLSaveInfo(g->LevelsSaveInfo, infos, levelNumber);
}

bool GameManagerCls::SaveLevelInfo() { return SaveLoadManager && SaveLoadManager->SaveLevelInfo(); }

bool GameManagerCls::SaveAchievmentInfo() { return SaveLoadManager && SaveLoadManager->SaveAchievmentInfo(); }

bool GameManagerCls::massageWindowShowing() const { return MassageWindow && MassageWindow->isOpen(); }

bool GameManagerCls::savedHiddenBlockFound(int levelNumber) {
    GlobalManager* g = GlobalManager::Instance();
    if (!g) return false;
    for (const auto& r : g->LevelsSaveInfo)
        if (r && r->LevelNumber == levelNumber) return r->HiddenBlockFound;
    return false;
}

void GameManagerCls::hiddenBlockUncovered() {
    GlobalManager* g = GlobalManager::Instance();
    if (!g || !g->AchievmentsSave || !g->AchievmentsSave->VeryFirstTimeHiddenBlockFound) return;
    ShowHiddenBlockMassages();
    g->AchievmentsSave->VeryFirstTimeHiddenBlockFound = false;
    // not built yet: achievements (UpdateAchievments).
    SaveAchievmentInfo();
}

}  // namespace hexheal
