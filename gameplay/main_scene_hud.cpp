/*
 * Pulls display state from the controller, the message window and the hint manager once per frame
 * and writes it to the interface elements. The three sources are independent: a null one skips its
 * block, and a null text or image is skipped on its own. The copying goes one way, except that
 * Reset's interactable flag and the banner's visibility are derived here from whether the lose
 * sequence is running.
 */
#include "gameplay/main_scene_hud.h"

#include "gameplay/game_manager.h"
#include "gameplay/hint_manager.h"
#include "gameplay/massage.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hexheal {

namespace {
// Assigns only when the string differs, so an unchanged label is not written again every frame.
void show(hx::ui::Text* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}
void show(hx::ui::Image* i, const std::string& s) {
    if (i && i->sprite != s) i->sprite = s;
}
}  // namespace

// After the message window's late step, so a window opened in this frame is drawn with its message.
MainSceneHud::MainSceneHud() { setLateStep(hx::LateStep::Hud); }

void MainSceneHud::lateUpdate() {
    if (GameManager) {
        show(LevelName, GameManager->LevelName.text);
        show(AntiBacteriaRemaining, GameManager->AntiBacteriaRemaining.text);
        show(CrystalRemaining, GameManager->CrystalRemaining.text);
        show(HiddenBlockText, GameManager->HiddenBlockText.text);
        const bool losing = GameManager->loseSequenceRunning();
        if (LoseBanner && LoseBanner->activeSelf() != losing) LoseBanner->setActive(losing);
        if (Reset) Reset->interactable = !losing;
    }
    if (MassageWindow) {
        show(TextMassage, MassageWindow->TextMassage.text);
        show(MassageImage, MassageWindow->MassageImage);
        show(Ok_NextImage, MassageWindow->Ok_NextImage);
    }
    if (Hints) {
        show(HintsRemaining, Hints->HintsRemaining.text);
        show(UseHintButton, Hints->UseHintButton);
        show(HintButtonIcon, Hints->hintbuttonImage);
    }
}

}  // namespace hexheal
