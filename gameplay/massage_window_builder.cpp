/*
 * Assembles the message window from a canvas, a shade, a panel and its contents, then connects
 * both directions: the button calls the MassageCls on the canvas root, and the display receives
 * pointers to the elements it must refresh. The window logic itself never touches these elements.
 */
#include "gameplay/massage_window_builder.h"

#include "frontend/ui_build.h"
#include "gameplay/game_manager.h"
#include "gameplay/main_scene_hud.h"
#include "gameplay/massage.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hexheal {

using namespace ui_build;

MassageCls& buildMassageWindow(GameManagerCls& gm, MainSceneHud& hud) {
    hx::ui::Canvas& canvas = MakeCanvas("MassageWindow", nullptr, 40);
    hx::GameObject& root = canvas.gameObject();
    AddImage(Stretched("Shade", root), "", kShade, true);
    hx::GameObject& panel = Element("Panel", root, {0.5f, 0.5f}, {0.f, 40.f}, {940.f, 1180.f});
    AddImage(panel, "frames/MessageWindow", hx::Color::white(), true);
    hud.MassageImage = &AddImage(Element("MassageImage", panel, {0.5f, 1.f}, {0.f, -330.f}, {720.f, 540.f}), "",
                                 hx::Color::white(), false);
    hud.MassageImage->preserveAspect = true;
    hx::GameObject& text = Element("TextMassage", panel, {0.5f, 0.f}, {0.f, 430.f}, {820.f, 330.f});
    hud.TextMassage = &AddText(text, "", 54.f, kInk);
    // Added before the button, because the button's handler captures this component by reference
    // and must not outlive it.
    auto& massage = root.addComponent<MassageCls>();
    massage.GameManager = &gm;
    hx::ui::Button& button = MakeIconButton("Ok_NextImage", panel, {0.5f, 0.f}, {0.f, 150.f}, 190.f, "icons/OkImage",
                                            [&massage] { massage.NextOrCloseMassage(); });
    // The display changes the icon inside the button, not the button's own image, so the button
    // must have a child "Icon".
    hud.Ok_NextImage = button.gameObject().findChild("Icon")->getComponent<hx::ui::Image>();
    root.setActive(false);
    hud.MassageWindow = &massage;
    return massage;
}

}  // namespace hexheal
