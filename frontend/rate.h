#pragma once
// The rate window's controller: a button that opens the game's page in the phone store and one that
// closes the window. It lies on an object inside the window; the window is its parent object. With
// a message on top, neither button reacts.

#include <functional>
#include <string>

#include "platform/component.h"
#include "progression/progression_host.h"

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

}  // namespace hexheal
