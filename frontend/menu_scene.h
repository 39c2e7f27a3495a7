#pragma once
// The menu scene "Menu" and its controller MenuSceneCls, on the object named "MenuManager".
//
// The menu is where the application-wide state meets the player first: it fixes the platform, reads
// both save files, starts the background music (going on where another scene left it), shows the
// version, plays the story from its beginning behind a black cover on the very first start, starts the
// mobile analytics package and sends the errors of the log to the reporting service. From it the player
// picks one of four campaigns (each loads "MainScene"), opens the options with the music and effects
// volume sliders, the credits, or the story page select.

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/log.h"

namespace hx {
class Engine;
}
namespace hx::ui {
class Canvas;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace hx::ui

namespace hexheal {

class SaveLoadCls;
class MyAnalyticsCls;
class ErrorReportHook;

class BackgroundCls;

class MenuSceneCls : public hx::Component {
public:
    MenuSceneCls();
    ~MenuSceneCls() override;

    hx::ui::RectTransform* OptionsWindow = nullptr;
    hx::ui::Canvas* CanvasMenu = nullptr;
    SaveLoadCls* SaveLoadManager = nullptr;
    MyAnalyticsCls* MyAnalyticsServer = nullptr;
    hx::ui::Slider* SFXVolume = nullptr;
    hx::ui::Slider* MusicVolume = nullptr;
    // The options' volume icons: crossed out while their volume is 0.
    hx::ui::Image* MusicIcon = nullptr;
    hx::ui::Image* SFXIcon = nullptr;
    hx::ui::Canvas* CanvasLoading = nullptr;
    hx::ui::Canvas* StoryViewCanvasCurrent = nullptr;  // code
    hx::ui::Canvas* StoryViewCanvasMobile = nullptr;
    hx::ui::Canvas* StoryPageSelectCanvasCurrent = nullptr;  // code
    hx::ui::Canvas* StoryPageSelectCanvasMobile = nullptr;
    hx::ui::Canvas* CanvasCredits = nullptr;
    hx::ui::Text* VersionText = nullptr;
    hx::ui::Canvas* CanvasBlackScreenFirstTime = nullptr;
    hx::ClipRef music1;
    hx::ClipRef ButtonClip;
    hx::ClipRef ButtonBackClip;
    hx::AudioSource* backgroundMusic = nullptr;
    BackgroundCls* Background_ = nullptr;  // with a sprite renderer on its object
    std::string backgroundsprite;
    std::string CurrentCurser;  // the pointer picture (a picture of the content manifest)

    // The campaign buttons: loading cover, campaign, click, "MainScene".
    void StartButton();
    void SecretLevelButton();
    void CrystalButton();
    void BonusButton();
    void OpenOptions();
    void CloseOptions();
    // A slider step: the volume is heard at once and kept in the record; the files are written by
    // SaveVolumes, once per drag.
    void MusicVolumeChanged(float v);
    void SFXVolumeChanged(float v);
    // Writes the save files if a volume changed since they were last written: at the end of a slider's
    // drag, when the options close, when the game goes to the background or its page is hidden, and
    // when the menu goes (another scene, or the game quits).
    void SaveVolumes();
    void ShowStoryPageSelect();
    void HideStoryPageSelect();
    void ShowCredits();
    void CloseCredits();
    // The log hook: errors, failed assertions and exceptions are reported as "ERROR_mainMenu".
    void HandleLog(const std::string& logString, const std::string& stackTrace, hx::LogType type);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;
    void onStart() override;
    void update() override;

private:
    void ChooseCampaign(int campaign);
    void Click(const hx::ClipRef& clip);
    void ShowVolumeIcons();
    std::unique_ptr<ErrorReportHook> errorHook_;
    bool volumesUnsaved_ = false;
};

// Registers the scene "Menu", whose builder makes the menu's camera, background, canvases, windows,
// story viewer and page select, and the controller "MenuManager" wired to them.
void registerMenuScene(hx::Engine& engine);
// Builds the menu scene's objects in the current engine (what the registered builder runs).
MenuSceneCls& buildMenuScene();

}  // namespace hexheal
