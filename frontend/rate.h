#pragma once
// The rate window's controller: a button that opens the game's page in the phone store and one that
// closes the window. It lies on an object inside the window; the window is its parent object. With
// a message on top, neither button reacts.

#include <functional>
#include <string>

#include "platform/component.h"
#include "progression/progression_host.h"

namespace hx {
class GameObject;
}

namespace hexheal {

class RateCls : public hx::Component {
public:
    ProgressionHost* GameManager = nullptr;  // the main scene's controller (scene)
    std::string link;                        // set when the component starts
    std::string webLink;                     // the same page on the store's web site; set at start

    // The game's package identifier in the store and the store's web page of a package (settings, given
    // by the scene builder), and the platform's way of opening an address in the store application or
    // the browser.
    std::string packageId;
    std::string storeWebPage;
    std::function<void(const std::string&)> openAddress;
    // Whether store links are what the platform should be given: a phone with a store application, or
    // no way of opening anything (the log then names the store link). Elsewhere the web page opens.
    // Empty: store links always.
    std::function<bool()> opensStoreLinks;

    static std::string StoreAddress(const std::string& packageId) { return "market://details?id=" + packageId; }
    static std::string StoreWebAddress(const std::string& webPage, const std::string& packageId) {
        return webPage.empty() ? std::string() : webPage + "?id=" + packageId;
    }

    void onStart() override {
        link = StoreAddress(packageId);
        webLink = StoreWebAddress(storeWebPage, packageId);
    }
    void OpenRateLink();
    void BackButton();

private:
    bool MassageOnTop() const { return GameManager && GameManager->IsMassageWindowActive(); }
    void HideWindow();
};

// Builds the rate window under `parent` (or as a root object), hidden: a canvas (the window, drawn at
// `sortingOrder`) holding the frame with the RateCls controller, a line of text, the rate button
// (OpenRateLink) and the close button (BackButton). The store page is that of the current settings'
// package identifier, opened through the platform (hx::openAddress). Show it by activating the
// controller's parent object.
RateCls& buildRateWindow(hx::GameObject* parent, ProgressionHost& host, int sortingOrder = 35);

}  // namespace hexheal
