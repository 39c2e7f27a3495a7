#pragma once
// The main scene's controller, on the object named "GameManager": it builds the cell catalogue, loads
// the puzzle templates and the saves, shows level select, starts, restarts and deletes the puzzle in play,
// serves the buttons of the puzzle screen, lowers and restores the music, runs the win flow, opens the
// next puzzle after a win and reports errors of the log.
//
// Every window and screen it talks to is optional: a scene without a sound manager plays nothing, one
// without a win window shows none, and so on, so the same controller runs headless and in the window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/puzzle_template.h"
#include "platform/log.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "progression/level_host.h"
#include "progression/level_save_lookup.h"
#include "progression/level_select_rules.h"
#include "simulation/game_manager_base.h"

namespace hx {
class Camera;
class GameObject;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace hx

namespace hexheal {

class SaveLoadCls;
class LevelSaveInfoCls;
class MyAnalyticsCls;
class AchievmentManagerCls;
class ErrorReportHook;

class AudioManagerCls;
class HintManagerCls;
class LevelAbs;
class MassageCls;
class WonCls;
class RateCls;

// One campaign's level-select screen as the controller drives it. The level-select pages are built by
// the front end; the scene builder hands the controller these operations.
class LevelButtonManagerCls;
struct LevelSelectScreen;

class GameManagerCls : public GameManagerBase, public LevelHost {
public:
    enum class GameStates { Playing = 1, LevelSelect = 2 };
    using LevelSource = std::function<std::vector<LevelTemplate>()>;

    // `levels` gives the puzzle templates when the scene starts; by default every file of content/Levels.
    explicit GameManagerCls(LevelSource levels = {});
    ~GameManagerCls() override;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    // A resized window or another display: the puzzle in play is fitted to the new screen.
    void update() override;

    void SetLevel(int id, const std::string& levelname_) override;
    void DeleteCurrentLevel();
    void CleanTheSlate(int brushesCount, int crystalremaining);
    void ShowHideInLevelCanvasElements(bool visible);
    void ToMenu();
    // The reset button: a fresh copy of the puzzle (nothing while a message is shown, nor during the lose
    // sequence, which restarts the puzzle itself).
    void ResetButton();
    void BackToMenuScene();
    void HintButton_();
    void openNextLevel();
    // The win window's next button: starts NextOpenLevelNumber (nothing while a message is shown).
    void NextButton();
    // The next puzzle to play after the current one: the first puzzle of the same world after it, in
    // number order, that is open and not yet won (the one a win just opened, or a later one); -1 if none.
    int NextOpenLevelNumber();
    // Brings the music back to the saved volume `delay` seconds of game time from now, in steps of 0.05
    // every 0.05 s; a request while a restore runs is dropped.
    hx::Routine increaseMusicVolumeToOriginal(float delay);
    // Starts the restore as a routine of the controller, so it outlives the caller.
    void startMusicRestore(float delay);
    // The background music's volume times `factor` (the win and lose sequences lower it to 30 %).
    void lowerMusic(float factor);

    // The win flow.
    void Won(int greenCount, int greenCountAtLevelStart);
    hx::Routine showwonWindow();
    void OnWinSaveStuff(int roundedGreenCount, bool foundhiddenblock);
    // The win rating from plants alive and plant waves: 3 all saved, 2 at least half, 1 any, else 0.
    static int winRating(int greenCount, int greenCountAtLevelStart);

    // Places the main camera so the whole grid, its margins, the button frame and the name label fit.
    void FixCamera();

    void ShowHiddenBlockMassages();
    void SetHiddenBlockText();
    void ShowLevelButtonManager();
    void HideLevelButtonManager();
    void UpdateAchievments();
    // The achievement panel in the place of level select, and back (nothing while a message is shown).
    void ShowAchievments();
    void CloseAchievments();

    // The save record of a puzzle (made when missing), or null when no such puzzle exists.
    std::shared_ptr<LevelSaveInfoCls> GetLeveLSaveInfo(int levelNumber);
    bool SaveLevelInfo() override;

    // The scene's picture of a field name ("World2Sprite", "TooManyTimesLoseMassageSprite").
    SpriteRef pictureNamed(const std::string& field) const;

    LevelAbs* currentLevel() const { return CurrentActiveLevel.get(); }
    // A puzzle in play is lost and its lose sequence runs (the puzzle restarts when it ends).
    bool loseSequenceRunning() const;

    // The log hook (the errors of any thread become "ERROR" reports).
    void HandleLog(const std::string& logString, const std::string& stackTrace, hx::LogType type);

    // --- GameManagerBase ---
    bool massageWindowShowing() const override;
    bool hintWindowShowing() const override;
    bool winWindowShowing() const override;
    void PlayClipAndThenKillIt(const std::string& clip, hx::GameObject* parent, bool dieAfterEnd, bool onLoop,
                               float playDelay, float volumeCoe, float pitch) override;
    bool savedHiddenBlockFound(int levelNumber) override;
    void hiddenBlockUncovered() override;

    // --- ProgressionHost ---
    bool IsMassageWindowActive() const override { return massageWindowShowing(); }
    void ShowMassage(std::vector<MassageRequest> massages) override;
    void SaveAchievmentInfo() override;
    void OpenNewWorld() override;
    void PlayAchievementSound() override;

    // --- LevelHost (the level-select screen) ---
    bool IsInLevelSelect() const override { return GameState == GameStates::LevelSelect; }
    bool IsRateWindowActive() const override;
    bool IsStoryViewActive() const override;
    std::span<const LevelTemplateInfo> LevelTemplateInfos() const override { return levelInfos_; }
    std::optional<hx::Vec2i> HiddenBlockPos(std::int32_t levelNumber) const override;
    InterstitialPacing& InterstitialAdPacing() override { return interstitialPacing_; }

    // The scene opens on level select: reading the saves then applies the rules of its first visit
    // (progression/world_unlock.h, OpenFirstPuzzles) and writes what they changed. Set by the scene builder
    // before the creation hook; a scene without level select (a headless run) keeps the records as read.
    bool OpensLevelSelect = false;

    // --- the parts of the scene it drives (given by the scene builder, gameplay/main_scene.cpp; each may be
    // missing) ---
    HintManagerCls* HintManager = nullptr;
    RateCls* RateWindow = nullptr;
    MyAnalyticsCls* MyAnalyticsServer = nullptr;
    AudioManagerCls* AudioManager = nullptr;
    SaveLoadCls* SaveLoadManager = nullptr;
    AchievmentManagerCls* AchievmentManager = nullptr;
    hx::ui::RectTransform* ButtonFrame = nullptr;
    hx::ui::RectTransform* LevelNameRect = nullptr;  // the rectangle of the LevelName label
    hx::GameObject* InLevelCanvas = nullptr;
    hx::GameObject* CrystalStuffInCanvas = nullptr;
    hx::GameObject* Reset = nullptr;
    hx::GameObject* MenuButton = nullptr;
    hx::GameObject* HintButton = nullptr;
    hx::GameObject* CanvasStoryViewCurrent = nullptr;  // the story viewer, when the scene has one
    WonCls* YouWon = nullptr;
    MassageCls* MassageWindow = nullptr;
    // The chosen campaign's level-select pages (set on the first frame from the level-select screen).
    LevelButtonManagerCls* LevelButtonManagerCurrent = nullptr;
    // The level-select screen of the four campaigns (its pages and background); none without level select.
    std::shared_ptr<LevelSelectScreen> LevelSelect;
    // The achievement panel's opening and closing.
    std::function<void()> AchievmentPanelShow, AchievmentPanelClose;

    // The first button of puzzle `number` on the current level-select pages, or null.
    hx::GameObject* levelButtonFor(int number) const;

    // --- state ---
    // The puzzle templates, loaded by the creation hook.
    std::vector<LevelTemplate> Levels;
    // The count of found hidden blocks on the achievement panel.
    ShownText HiddenBlockText;
    int NewlyEnabledLevelNumber = -1;
    std::vector<hx::Ref<hx::GameObject>> LevelSelectParticleHolder;
    hx::ObjectTemplate ParticleForNewlyEnabledLevel;
    hx::ObjectTemplate LevelFinishPlantsEffect;
    hx::ObjectTemplate LevelCleanEffect;
    ShownText LevelName;
    GameStates GameState = GameStates::LevelSelect;
    std::vector<int> MassageNotToShowAgainAfterReStart;
    bool InLevelButtonsShown = false;  // Reset, MenuButton and HintButton
    bool CrystalStuffInCanvasShown = false;
    bool increaseMusicVolumeToOriginalInProgress = false;

private:
    hx::GameObject* levelSelectBackground() const;
    void firstVisitOfLevelSelect();

    hx::Ref<LevelAbs> CurrentActiveLevel;
    int TooManyTimesLoseCount = 0;
    float TooManyTimesLoseLastShowTime = 0.f;
    SpriteRef TooManyTimesLoseMassageSprite = "pictures/TooManyTimesLoseMassageSprite";
    SpriteRef HiddenBlockFirstTimeMassageGeneralDescription = "pictures/HiddenBlockFirstTimeMassageGeneralDescription";
    SpriteRef HiddenBlockFirstTimeMassageLevelSelectButtonDescription =
        "pictures/HiddenBlockFirstTimeMassageLevelSelectButtonDescription";
    hx::Color CameraBackgroundColor = hx::Color::black();
    // Interface heights (units of a layout 800 wide) used when no interface rectangles exist.
    float ButtonFrameHeightUnits = 110.f;
    float LevelNameHeightUnits = 70.f;

    const std::vector<LevelTemplateInfo>& templateInfos() const { return levelInfos_; }
    void storyAndRateTriggers();
    LevelSource levelSource_;
    std::vector<LevelTemplateInfo> levelInfos_;
    // The advertising pace of level openings (InterstitialAd_ShowAdPerOpens, InterstitialAd_LevelOpenedCounter).
    InterstitialPacing interstitialPacing_;
    std::unique_ptr<ErrorReportHook> errorHook_;
    hx::Vec2 cameraFittedFor_{};  // the screen size FixCamera last fitted the puzzle to
};

}  // namespace hexheal
