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

  // The game's package identifier in the store (a setting, given by the scene builder) and the
  // platform's way of opening an address in the store application or the browser.
  std::string packageId;
  std::function<void(const std::string&)> openAddress;

  static std::string StoreAddress(const std::string& packageId) { return "market://details?id=" + packageId; }

  void onStart() override { link = StoreAddress(packageId); }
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
