/*
 * Handles the presses on the rating window's two buttons. Both end by hiding the window, and the
 * rate button first picks between two addresses made when the controller starts.
 */
#include "frontend/rate.h"

#include "platform/game_object.h"
#include "platform/log.h"

namespace hexheal {

void RateCls::OpenRateLink() {
    if (MassageOnTop()) return;
    // The store link also serves when the settings gave no web page.
    const bool store = !opensStoreLinks || opensStoreLinks() || webLink.empty();
    if (openAddress)
        openAddress(store ? link : webLink);
    else
        hx::Log::error("Rate window: no way to open \"" + link + "\" on this platform");
    HideWindow();
}

void RateCls::BackButton() {
    if (MassageOnTop()) return;
    HideWindow();
}

void RateCls::HideWindow() {
    if (hx::GameObject* window = gameObject().parent())
        window->setActive(false);
    else
        gameObject().setActive(false);
}

}  // namespace hexheal
