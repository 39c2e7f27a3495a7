/*
 * Creates the hint manager and its window and wires them together. buildHints comes first, because
 * the window's buttons call the manager it returns; buildHintWindow then gives the window to the
 * manager and the changing parts to the display.
 */
#include "gameplay/hint_builder.h"

#include "frontend/ui_build.h"
#include "gameplay/effect_templates.h"
#include "gameplay/game_manager.h"
#include "gameplay/hint_manager.h"
#include "gameplay/main_scene_hud.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hexheal {

using namespace ui_build;

// The manager learns its controller here, but the controller's own HintManager pointer is not set;
// that is left to the caller.
HintManagerCls& buildHints(GameManagerCls& gm) {
    hx::GameObject& hintObject = hx::GameObject::create("HintManager");
    auto& hints = hintObject.addComponent<HintManagerCls>();
    hints.GameManager = &gm;
    hints.HintLocatorTemplate = effect_templates::HintLocatorTemplate();
    return hints;
}

// The button actions capture the manager by reference, so it must live as long as they can be
// pressed.
hx::GameObject& buildHintWindow(HintManagerCls& hints, MainSceneHud& hud) {
    hx::ui::Canvas& canvas = MakeCanvas("CanvasHint", nullptr, 30);
    hx::GameObject& root = canvas.gameObject();
    AddImage(Stretched("Shade", root), "", kShade, true);
    hx::GameObject& panel = Element("HintWindow", root, {0.5f, 0.5f}, {0.f, 0.f}, {900.f, 900.f});
    AddImage(panel, "frames/Window", hx::Color::white(), true);
    AddImage(Element("Icon", panel, {0.5f, 1.f}, {0.f, -190.f}, {220.f, 220.f}), "icons/Hint", hx::Color::white(),
             false);
    AddText(Element("Title", panel, {0.5f, 1.f}, {0.f, -370.f}, {800.f, 110.f}),
            "Replay this puzzle with its solution marked?", 52.f, kInk);
    // Starts empty because the manager's update composes the count every frame.
    hud.HintsRemaining =
        &AddText(Element("HintsRemaining", panel, {0.5f, 0.5f}, {0.f, -40.f}, {800.f, 90.f}), "", 56.f, kInk);
    hud.HintsRemaining->color = kDimInk;
    hx::ui::Button& use = MakeButton(
        "UseHintButton", panel, {0.5f, 0.f}, {0.f, 250.f}, {560.f, 150.f}, "frames/ButtonWarm", "Use 1 hint",
        [&hints] { hints.Use1Hint(); }, "icons/Hint");
    hud.UseHintButton = use.gameObject().getComponent<hx::ui::Image>();
    MakeIconButton("CancelHintWindow", panel, {1.f, 1.f}, {-70.f, -70.f}, 120.f, "icons/Close",
                   [&hints] { hints.CancelHintWindow(); });
    // The manager gets the canvas root, not the panel, so switching it on or off takes the shade
    // along.
    hints.HintWindow = &root;
    hud.Hints = &hints;
    // The manager takes an active root for an open window, so it must start inactive.
    root.setActive(false);
    return root;
}

}  // namespace hexheal
