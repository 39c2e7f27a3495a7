/*
 * Runs the hint window and spends hints. A puzzle whose save record has HintEnabled skips the
 * window and restarts at once with its solution marked; otherwise the window opens, stops the game
 * clock and waits for Use1Hint or CancelHintWindow. update refreshes the pictures and the count
 * each frame, and holdsClock_ records that this manager's pause is still in force.
 */
#include "gameplay/hint_manager.h"

#include "gameplay/audio_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "platform/game_object.h"
#include "progression/global_manager.h"
#include "progression/level_save_info.h"
#include "reporting/my_analytics.h"
#include "simulation/game_clock.h"

namespace hexheal {

namespace {
// Before the achievements are loaded, the count a new save starts with is shown.
int remainingHints() {
    GlobalManager* g = GlobalManager::Instance();
    return g && g->AchievmentsSave ? g->AchievmentsSave->RemainingHints : AchievmentSaveCls{}.RemainingHints;
}
}  // namespace

bool HintManagerCls::windowShowing() const { return HintWindow && HintWindow->activeSelf(); }

void HintManagerCls::onStart() { hintbuttonImage = HintButtonInLevelOff; }

void HintManagerCls::update() {
    // With no puzzle in play the button keeps its last picture.
    if (GameManager && GameManager->currentLevel())
        hintbuttonImage = GameManager->currentLevel()->IsHintBeignShowen ? HintButtonInLevelOn : HintButtonInLevelOff;
    const int left = remainingHints();
    UseHintButton = left <= 0 ? UseHintButtonOff : UseHintButtonOn;
    HintsRemaining.text = "Hints Remaining: " + std::to_string(left);
    // A window put away by anything else than its own buttons holds the clock no longer.
    if (holdsClock_ && !windowShowing()) {
        holdsClock_ = false;
        GameClock::current().resume(PauseReason::HintWindow);
    }
}

// HintEnabled means a hint was already spent on this puzzle, so showing the solution again costs
// nothing.
void HintManagerCls::ShowHintWindow(const std::vector<std::shared_ptr<HintInfoCls>>&) {
    if (!GameManager || GameManager->massageWindowShowing()) return;
    auto record = GameManager->GetLeveLSaveInfo(GameManager->CurrentActiveLevelNumber);
    if (record && record->HintEnabled) {
        showHints();
        return;
    }
    if (GameManager->MyAnalyticsServer)
        startRoutine(GameManager->MyAnalyticsServer->postWebRequest(
            "Hint Window Showen", std::to_string(GameManager->CurrentActiveLevelNumber), "", ""));
    GameClock::current().pause(PauseReason::HintWindow);  // also over the lose sequence's double speed
    holdsClock_ = true;
    GameManager->ShowHideInLevelCanvasElements(false);
    if (HintWindow) HintWindow->setActive(true);
    if (GameManager->AudioManager) GameManager->AudioManager->WavesVolumeCoe = 0.f;
    GameManager->PlayClipAndThenKillIt("MassageClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
}

// Also runs when no window is open, through showHints. The click is played only while the puzzle
// has no hint enabled, so spending a hint or replaying with one makes no cancel sound.
void HintManagerCls::CancelHintWindow() {
    if (!GameManager || GameManager->massageWindowShowing()) return;
    GameClock::current().resume(PauseReason::HintWindow);
    holdsClock_ = false;
    GameManager->ShowHideInLevelCanvasElements(true);
    if (HintWindow) HintWindow->setActive(false);
    if (GameManager->AudioManager) GameManager->AudioManager->WavesVolumeCoe = 1.f;
    auto record = GameManager->GetLeveLSaveInfo(GameManager->CurrentActiveLevelNumber);
    if (!record || !record->HintEnabled)
        GameManager->PlayClipAndThenKillIt("ButtonClickClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
}

void HintManagerCls::Use1Hint() {
    if (!GameManager || GameManager->massageWindowShowing()) return;
    GlobalManager* g = GlobalManager::Instance();
    if (!g || !g->AchievmentsSave || g->AchievmentsSave->RemainingHints <= 0) return;
    g->AchievmentsSave->RemainingHints -= 1;
    // Set before CancelHintWindow, which reads it to keep the click silent, and before
    // SaveLevelInfo, so the unlocked hint is saved.
    if (auto record = GameManager->GetLeveLSaveInfo(GameManager->CurrentActiveLevelNumber)) record->HintEnabled = true;
    GameManager->SaveAchievmentInfo();
    GameManager->SaveLevelInfo();
    GameManager->UpdateAchievments();
    // Saved a second time so that changes made by UpdateAchievments are stored as well.
    GameManager->SaveAchievmentInfo();
    CancelHintWindow();
    GameManager->HintButton_();
}

void HintManagerCls::showHints() {
    CancelHintWindow();
    if (!GameManager) return;
    GameManager->SetLevel(GameManager->CurrentActiveLevelNumber, "");
    // The flag belongs to the puzzle object, so it is set on the one in play after SetLevel; set
    // earlier, it could land on the puzzle being replaced.
    if (LevelAbs* level = GameManager->currentLevel()) level->IsHintBeignShowen = true;
}

}  // namespace hexheal
