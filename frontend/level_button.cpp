/*
 * Shows one puzzle's button in level select and decides what a press on it does. A press records
 * where the button stands, dragging and release track how far it has moved since, and a release
 * with hardly any movement goes on to open the puzzle. The tap rules then either start the puzzle
 * through GameManager or refuse it, and a refusal caused by the lock alone gets a shake and a
 * sound.
 */
#include "frontend/level_button.h"

#include <algorithm>
#include <cmath>

#include "frontend/refusal_feedback.h"
#include "frontend/saved_state.h"
#include "frontend/utility.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/time.h"
#include "progression/level_host.h"
#include "progression/level_select_rules.h"

namespace hexheal {

std::string LevelButtonCls::Label() const {
    return CustomLevelName.empty() ? std::to_string(LevelNumber) : CustomLevelName;
}

// Must run before Enable or Disable, which swap materials on sp: the material found here is kept
// as the enabled look, so a button already disabled would keep the disabled one.
void LevelButtonCls::Init() {
    sp = backgroud_;
    originalMaterial = sp ? sp->material : hx::defaultSpriteMaterial();
    SetColors();
    textBox = gameObject().getComponentInChildren<hx::TextLabel>(true);
    if (textBox) textBox->text = Label();
    startTime = hx::Time::time();
}

void LevelButtonCls::SetColors() {
    // All three are dimmed first, so a repeated call leaves none lit from an earlier count; a
    // GreenCount of 2 then lights Green1 and Green2.
    for (auto* g : {Green1, Green2, Green3})
        if (g) g->material = DisabledGreenMaterial;
    if (GreenCount > 0 && Green1) Green1->material = originalGreenMaterial;
    if (GreenCount > 1 && Green2) Green2->material = originalGreenMaterial;
    if (GreenCount == 3 && Green3) Green3->material = originalGreenMaterial;
    if (HiddenBlockSprite) {
        HiddenBlockSprite->gameObject().setActive(HasHiddenBlock);
        HiddenBlockSprite->color = HiddenBlockFound ? HiddenBlockFoundColor : HiddenBlockNotFoundColor;
    }
}

void LevelButtonCls::Enable() {
    IsEnabled = true;
    if (sp) sp->material = originalMaterial;
    if (LockIcon) LockIcon->setActive(false);
}

void LevelButtonCls::Disable() {
    IsEnabled = false;
    if (sp) sp->material = DisabledMaterial;
    if (LockIcon) LockIcon->setActive(true);
}

void LevelButtonCls::update() {
    frameCounter += 1;
    if (frameCounter >= RunEveryXFrame) {
        if (Glow) Glow->setActive(LevelNumber == 1 && GreenCount == 0);
        frameCounter = 0;
    }
    if (GameManager && GameManager->IsRateWindowActive()) lasttimeRatewindowWasOpen = hx::Time::time();
}

// Where the button stands without its shake, so a shake is never taken for a swipe.
float LevelButtonCls::restX() const { return transform().position().x - ShakeCls::WorldOffsetX(gameObject()); }

void LevelButtonCls::onPointerDown(const hx::PointerEvent&) {
    xPosWhenTouched = restX();
    maxPositionDiff = 0.f;
}

// Keeps the largest distance, not the last: a list dragged 0.5 away and back to its start still
// counts as a swipe.
void LevelButtonCls::TrackMove() { maxPositionDiff = std::max(maxPositionDiff, std::abs(xPosWhenTouched - restX())); }

void LevelButtonCls::onPointerDrag(const hx::PointerEvent&) { TrackMove(); }

void LevelButtonCls::onPointerUp(const hx::PointerEvent&) {
    TrackMove();
    if (maxPositionDiff < 0.1f) OpenLevel();
}

void LevelButtonCls::onPointerExit(const hx::PointerEvent&) {
    if (sp) sp->material = IsEnabled ? originalMaterial : DisabledMaterial;
}

void LevelButtonCls::OpenLevel() {
    if (!GameManager) return;
    LevelTapContext c;
    c.inLevelSelect = GameManager->IsInLevelSelect();
    c.now = hx::Time::time();
    c.startTime = startTime;
    c.IsEnabled = IsEnabled;
    c.massageWindowActive = GameManager->IsMassageWindowActive();
    c.rateWindowActive = GameManager->IsRateWindowActive();
    c.lasttimeRatewindowWasOpen = lasttimeRatewindowWasOpen;
    c.storyViewActive = GameManager->IsStoryViewActive();
    c.maxPositionDiff = 0.f;  // the swipe was judged on release
    if (!LevelTapOpensPuzzle(c)) {
        // Asks the same rules again as if unlocked; if they now agree, the lock was the sole
        // obstacle. Any other refusal stays silent.
        c.IsEnabled = true;
        if (!IsEnabled && LevelTapOpensPuzzle(c)) AnswerLockedTap();  // refused only for its lock
        return;
    }
    // CountOpening stands first so that it runs for each accepted opening, even when ShowAds is
    // off.
    if (GameManager->InterstitialAdPacing().CountOpening(LevelNumber) && SavedAchievmentsOrNew().ShowAds)
        hx::showInterstitialIfReady(hx::Engine::current().ads());
    GameManager->SetLevel(LevelNumber, Label());
}

void LevelButtonCls::AnswerLockedTap() {
    ShakeCls::Start(gameObject());
    if (RefusedClip) UtilityCls::PlayClipAndThenKillIt(RefusedClip, &gameObject(), true, false, 0.f, 1.f, 1.f);
    if (OnLockedTap) OnLockedTap(*this);
}

}  // namespace hexheal
