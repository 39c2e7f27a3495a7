#pragma once
// Opening an address in the application the system has for it: the phone store's page of the game
// ("market://details?id=..."), or a web page in the browser.
//
// The window (SdlApp) installs the system's way in the engine while it is open; without a window
// (headless runs, tests) an address is not opened and one plain log line names it instead.

#include <functional>
#include <string>

namespace hx {

// Asks the system to open `url`. An empty address or one with control characters is refused with one
// log line naming it; so is an address the system cannot open (the line gives its reason).
void openAddress(const std::string& url);

// The current engine's way of opening addresses: returns false and fills `error` when the system
// cannot open the address. An empty function goes back to the log line.
using AddressOpener = std::function<bool(const std::string& url, std::string* error)>;
void setAddressOpener(AddressOpener opener);
bool hasAddressOpener();

// Whether this platform has an application for the phone store's links ("market://..."): phones do,
// desktops and browsers do not (there the store's web page is the address to open).
bool hasStoreLinkHandler();

}  // namespace hx
