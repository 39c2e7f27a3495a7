/*
 * Builds the rating window's object tree and wires it to its controller. Settings and platform
 * functions go into the controller's fields, the buttons call its methods, and the finished canvas
 * is left inactive until a caller activates it.
 */
#include "frontend/rate.h"
#include "frontend/ui_build.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/open_address.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "reporting/game_settings.h"

namespace hexheal {

using namespace ui_build;

RateCls& buildRateWindow(hx::GameObject* parent, ProgressionHost& host, int sortingOrder) {
    // The address is made when the controller starts, from the fields set here.
    hx::Engine::ConstructionGuard construction(hx::Engine::current());
    hx::ui::Canvas& canvas = MakeCanvas("CanvasRate", parent, sortingOrder);
    hx::GameObject& root = canvas.gameObject();
    AddImage(Stretched("Shade", root), "", kShade, true);  // nothing below takes a press
    // The controller sits on this element directly under the canvas, because HideWindow switches
    // off the parent of its own object. With another level in between, the shade would stay on
    // screen.
    hx::GameObject& window = Element("RateWindow", root, {0.5f, 0.5f}, {0.f, 0.f}, {900.f, 760.f});
    AddImage(window, "frames/Window", hx::Color::white(), true);
    auto& rate = window.addComponent<RateCls>();
    rate.GameManager = &host;
    const GameSettings settings = GameSettings::current();
    rate.packageId = settings.storePackageId;
    rate.storeWebPage = settings.storeWebPage;
    rate.openAddress = [](const std::string& address) { hx::openAddress(address); };
    // This is false only where addresses can be opened but no store handler exists; OpenRateLink
    // then takes the web page if one is configured.
    rate.opensStoreLinks = [] { return hx::hasStoreLinkHandler() || !hx::hasAddressOpener(); };

    AddImage(Element("Icon", window, {0.5f, 1.f}, {0.f, -170.f}, {200.f, 200.f}), "icons/Perfect", hx::Color::white(),
             false);
    AddText(Element("Text", window, {0.5f, 0.5f}, {0.f, 20.f}, {780.f, 200.f}),
            "Enjoying the puzzles? A rating in the store helps the garden grow.", 52.f, kInk);
    // The lambda refers to the controller itself, so the button must not outlive it; both belong
    // to the same window element.
    MakeButton(
        "RateButton", window, {0.5f, 0.f}, {-90.f, 140.f}, {460.f, 150.f}, "frames/ButtonWarm", "Rate",
        [&rate] { rate.OpenRateLink(); }, "icons/Perfect");
    MakeIconButton("CloseButton", window, {0.5f, 0.f}, {250.f, 140.f}, 150.f, "icons/Close",
                   [&rate] { rate.BackButton(); });
    // Below the window's canvas, so that hiding it (the controller's parent) hides everything.
    root.setActive(false);
    return rate;
}

}  // namespace hexheal
