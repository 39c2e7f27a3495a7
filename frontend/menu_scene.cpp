/*
 * Runs the main menu: it switches canvases on and off, ties the volume sliders to the saved record
 * and leads from the campaign buttons into "MainScene". onCreate loads the save files and starts
 * the music, and onStart then reads the loaded record to decide whether the first-time story is
 * shown. A volume goes from its slider into the record at once and to disk later through
 * SaveVolumes, with volumesUnsaved_ remembering that a write is due. The music position and the
 * chosen campaign are left in GlobalManager for other scenes.
 */
#include "frontend/menu_scene.h"

#include "frontend/page_swiper.h"
#include "frontend/saved_state.h"
#include "frontend/screen_fitting.h"
#include "frontend/utility.h"
#include "platform/analytics.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/pointer_picture.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/save_load.h"
#include "reporting/error_report_hook.h"
#include "reporting/game_settings.h"
#include "reporting/my_analytics.h"

namespace hexheal {

namespace {
// Switches the whole object that carries the component, children included, and ignores null, so
// callers need not check whether a canvas was wired.
void Show(hx::Component* c, bool shown) {
    if (c) c->gameObject().setActive(shown);
}
}  // namespace

MenuSceneCls::MenuSceneCls() : errorHook_(std::make_unique<ErrorReportHook>("ERROR_mainMenu")) {}
MenuSceneCls::~MenuSceneCls() = default;

void MenuSceneCls::onCreate() {
    GlobalManager* gm = GlobalManager::Instance();
    if (gm) gm->Platform = GlobalManager::Platforms::Android_IOS;

    if (Background_)
        if (auto* sr = Background_->gameObject().getComponent<hx::SpriteRenderer>()) sr->sprite = backgroundsprite;
    // These two canvases were laid out for a fixed scale; canvases that scale with the screen keep their own.
    if (CanvasLoading) CanvasLoading->constantScaleFactor = 1.6f;
    // The two Current pointers are null until here; onStart and the page-select methods go through
    // them, so the builder has to wire the Mobile ones before onCreate runs.
    StoryViewCanvasCurrent = StoryViewCanvasMobile;
    StoryPageSelectCanvasCurrent = StoryPageSelectCanvasMobile;
    if (CanvasCredits) CanvasCredits->constantScaleFactor = 1.75f;

    if (SaveLoadManager) {
        SaveLoadManager->LoadLevelInfo();
        SaveLoadManager->LoadAchievmentInfo();
    }

    if (gm) gm->musicClip = music1;
    if (backgroundMusic && gm) {
        backgroundMusic->clip = gm->musicClip;
        backgroundMusic->loop = true;
        // update() stores the playing position in BackgroundMusicTime every frame, so the track
        // goes on from there when the menu is built again.
        backgroundMusic->setTime(gm->BackgroundMusicTime);
        backgroundMusic->play();
    }
}

void MenuSceneCls::onEnable() { errorHook_->attach(*this, MyAnalyticsServer); }
void MenuSceneCls::onDisable() {
    SaveVolumes();  // the menu goes: another scene, or the game quits
    errorHook_->detach();
}

void MenuSceneCls::HandleLog(const std::string& logString, const std::string& stackTrace, hx::LogType type) {
    errorHook_->HandleLog(logString, stackTrace, type);
}

void MenuSceneCls::onStart() {
    // The pointer picture, its hot spot at the top-left corner (only a window with a mouse pointer shows it).
    hx::setPointerPicture(CurrentCurser, {0, 0});
    if (VersionText) VersionText->text = hx::applicationVersion();

    AchievmentSaveCls* save = SavedAchievments();
    if (save && save->VeryFirstTimeGamePlayed) {
        Show(CanvasBlackScreenFirstTime, true);
        Show(StoryViewCanvasCurrent, true);
        // Cleared and written to disk straight away, so quitting during the story does not make
        // the next start count as the first again.
        save->VeryFirstTimeGamePlayed = false;
        if (SaveLoadManager) SaveLoadManager->SaveAchievmentInfo();
        if (MyAnalyticsServer) startRoutine(MyAnalyticsServer->postWebRequest("VeryFirstTime", "", "", ""));
    } else {
        Show(CanvasBlackScreenFirstTime, false);
    }
    Show(CanvasLoading, false);
    hx::MobileAnalytics::start(GameSettings::current().analyticsAppId);
}

void MenuSceneCls::update() {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm || !backgroundMusic) return;
    gm->BackgroundMusicTime = static_cast<float>(backgroundMusic->time());
    // The record decides the volume: whatever changes MusicVolume there is picked up on the next
    // frame, and the comparison avoids setting an unchanged volume.
    const float saved = SavedAchievmentsOrNew().MusicVolume;
    if (backgroundMusic->volume() != saved) backgroundMusic->setVolume(saved);
}

void MenuSceneCls::Click(const hx::ClipRef& clip) {
    UtilityCls::PlayClipAndThenKillIt(clip, &gameObject(), true, false, 0.f, 1.f, 1.f);
}

void MenuSceneCls::ChooseCampaign(int campaign) {
    // The cover goes up before the scene load is requested, so it already hides the menu while the
    // load is under way.
    Show(CanvasLoading, true);
    if (GlobalManager* gm = GlobalManager::Instance())
        gm->CurrentCampain = static_cast<GlobalManager::Campaign>(campaign);
    Click(ButtonClip);
    hx::Engine::current().scenes().loadScene("MainScene");
}

void MenuSceneCls::StartButton() { ChooseCampaign(static_cast<int>(GlobalManager::Campaign::Orus)); }
void MenuSceneCls::SecretLevelButton() { ChooseCampaign(static_cast<int>(GlobalManager::Campaign::SecretLevel)); }
void MenuSceneCls::CrystalButton() { ChooseCampaign(static_cast<int>(GlobalManager::Campaign::Crystal)); }
void MenuSceneCls::BonusButton() { ChooseCampaign(static_cast<int>(GlobalManager::Campaign::Bonus)); }

void MenuSceneCls::OpenOptions() {
    const AchievmentSaveCls& saved = SavedAchievmentsOrNew();
    // Both volumes are copied out before a slider is touched, because the sliders' change handlers
    // write into the saved record.
    const float sfx = saved.SFXVolume, music = saved.MusicVolume;
    if (SFXVolume) SFXVolume->setValue(sfx);
    if (MusicVolume) MusicVolume->setValue(music);
    Show(OptionsWindow, true);
    // Needed here as well as in the handlers, since opening the window with unchanged volumes must
    // still show the right icons.
    ShowVolumeIcons();
    Click(ButtonClip);
}

void MenuSceneCls::ShowVolumeIcons() {
    const AchievmentSaveCls& saved = SavedAchievmentsOrNew();
    if (MusicIcon) MusicIcon->sprite = saved.MusicVolume <= 0.f ? "MusicOff" : "Music";
    if (SFXIcon) SFXIcon->sprite = saved.SFXVolume <= 0.f ? "SoundOff" : "Sound";
}

void MenuSceneCls::CloseOptions() {
    SaveVolumes();
    Show(OptionsWindow, false);
    Click(ButtonClip);
}

void MenuSceneCls::MusicVolumeChanged(float) {
    AchievmentSaveCls* save = SavedAchievments();
    if (!save || !MusicVolume) return;
    // Compared before the record is overwritten, or the difference would be lost. Setting a slider
    // to the value already saved, as OpenOptions does, leaves the flag alone and causes no write
    // later.
    if (save->MusicVolume != MusicVolume->value()) volumesUnsaved_ = true;
    save->MusicVolume = MusicVolume->value();
    if (backgroundMusic) backgroundMusic->setVolume(save->MusicVolume);
    ShowVolumeIcons();
}

void MenuSceneCls::SFXVolumeChanged(float) {
    AchievmentSaveCls* save = SavedAchievments();
    if (!save || !SFXVolume) return;
    if (save->SFXVolume != SFXVolume->value()) volumesUnsaved_ = true;
    save->SFXVolume = SFXVolume->value();
    ShowVolumeIcons();
}

void MenuSceneCls::SaveVolumes() {
    // Makes the call cheap when nothing changed, so slider release, closing the options, pausing
    // and leaving the menu can all call it without writing the same volumes twice.
    if (!volumesUnsaved_ || !SaveLoadManager) return;
    // A failed write keeps the volumes waiting for the next chance (the log says why).
    if (SaveLoadManager->SaveAchievmentInfo()) volumesUnsaved_ = false;
}

void MenuSceneCls::onApplicationPause(bool paused) {
    if (paused) SaveVolumes();
}

void MenuSceneCls::ShowStoryPageSelect() {
    Click(ButtonClip);
    Show(StoryPageSelectCanvasCurrent, true);
    // The menu canvas is hidden, not just covered, and the options window inside it goes with it;
    // HideStoryPageSelect must therefore bring it back.
    Show(CanvasMenu, false);
}

void MenuSceneCls::HideStoryPageSelect() {
    Click(ButtonBackClip);
    Show(StoryPageSelectCanvasCurrent, false);
    Show(CanvasMenu, true);
}

void MenuSceneCls::ShowCredits() {
    Click(ButtonClip);
    // The menu canvas stays active underneath, unlike with the story page select, so CloseCredits
    // only has to hide this one canvas.
    Show(CanvasCredits, true);
}

void MenuSceneCls::CloseCredits() {
    Click(ButtonBackClip);
    Show(CanvasCredits, false);
}

}  // namespace hexheal
