#pragma once
// The main scene's controller, on the object named "GameManager": it builds the cell catalogue, loads
// the puzzle templates and the saves, and starts, restarts and deletes the puzzle in play.
//
// Parts that belong to screens not built yet (level select, win window, hint window, camera fitting,
// music, achievements, reporting) are marked "not built yet" where they would be called.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/puzzle_template.h"
#include "platform/ref.h"
#include "simulation/game_manager_base.h"

class SaveLoadCls;
class LevelSaveInfoCls;

namespace hexheal {

class LevelAbs;
class MassageCls;

class GameManagerCls : public GameManagerBase {
public:
    enum class GameStates { Playing = 1, LevelSelect = 2 };
    using LevelSource = std::function<std::vector<LevelTemplate>()>;

    // `levels` gives the puzzle templates when the scene starts; by default every file of content/Levels.
    explicit GameManagerCls(LevelSource levels = {});

    void onCreate() override;
    void onStart() override;

    void SetLevel(int id, const std::string& levelname_);
    void DeleteCurrentLevel();
    void CleanTheSlate(int brushesCount, int crystalremaining);
    void ShowHideInLevelCanvasElements(bool visible);
    void Won(int greenCount, int greenCountAtLevelStart);
    void ShowHiddenBlockMassages();
    // The win rating from plants alive and plant waves: 3 all saved, 2 at least half, 1 any, else 0.
    static int winRating(int greenCount, int greenCountAtLevelStart);

    // The save record of a puzzle (made when missing), or null when no such puzzle exists.
    std::shared_ptr<LevelSaveInfoCls> GetLeveLSaveInfo(int levelNumber);
    bool SaveLevelInfo();
    bool SaveAchievmentInfo();

    LevelAbs* currentLevel() const { return CurrentActiveLevel.get(); }

    // --- GameManagerBase ---
    bool massageWindowShowing() const override;
    bool savedHiddenBlockFound(int levelNumber) override;
    void hiddenBlockUncovered() override;

    std::vector<LevelTemplate> Levels;
    hx::Ref<LevelAbs> CurrentActiveLevel;
    int NewlyEnabledLevelNumber = -1;
    TextLabel LevelName;
    MassageCls* MassageWindow = nullptr;
    SaveLoadCls* SaveLoadManager = nullptr;
    GameStates GameState = GameStates::LevelSelect;
    int TooManyTimesLoseCount = 0;
    float TooManyTimesLoseLastShowTime = 0.f;
    std::vector<int> MassageNotToShowAgainAfterReStart;
    SpriteRef TooManyTimesLoseMassageSprite = "too-many-starts";
    SpriteRef HiddenBlockFirstTimeMassageGeneralDescription = "hidden-block-general";
    SpriteRef HiddenBlockFirstTimeMassageLevelSelectButtonDescription = "hidden-block-level-select";
    bool InLevelButtonsShown = false;   // Reset, MenuButton and HintButton
    bool CrystalStuffInCanvasShown = false;
    hx::Color CameraBackgroundColor = hx::Color::black();

    // Templates the puzzle copies.
    hx::ObjectTemplate PreviewBirthForWavesTemplate;  // not built yet: wave previews
    hx::ObjectTemplate LevelFinishPlantsEffect;       // not built yet: effect templates
    hx::ObjectTemplate LevelCleanEffect;              // not built yet: effect templates
    hx::ObjectTemplate HintLocatorTemplate;           // not built yet: the hint manager's marker

private:
    LevelSource levelSource_;
};

}  // namespace hexheal
