#include "platform/open_address.h"

#include <algorithm>

#include "platform/log.h"

namespace hx {

namespace {

// One opener per thread, like the engine: the window's thread opens through the window.
thread_local AddressOpener tOpener;

bool Printable(const std::string& url) {
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace

void openAddress(const std::string& url) {
    if (url.empty() || !Printable(url)) {
        Log::error(url.empty() ? "Address not opened: the address is empty"
                               : "Address not opened: the address has control characters");
        return;
    }
    if (!tOpener) {
        Log::info("Open address (no window to open it in): " + url);
        return;
    }
    std::string error;
    if (!tOpener(url, &error)) Log::error("Address not opened: " + url + ": " + error);
}

void setAddressOpener(AddressOpener opener) { tOpener = std::move(opener); }

bool hasAddressOpener() { return static_cast<bool>(tOpener); }

bool hasStoreLinkHandler() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

}  // namespace hx
