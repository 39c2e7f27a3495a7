/*
 * Checks an address, then passes it to the opener function stored in the current engine. With no
 * engine or no opener it only logs the address, so callers need no check of their own.
 */
#include "platform/open_address.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace hx {

namespace {

bool Printable(const std::string& url) {
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Plain char may be signed; the cast keeps UTF-8 bytes from 0x80 up from counting as below
        // 0x20.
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
    Engine* engine = Engine::currentOrNull();
    // The engine is tested first because the opener lives inside it.
    if (!engine || !engine->addressOpener()) {
        Log::info("Open address (no window to open it in): " + url);
        return;
    }
    std::string error;
    if (!engine->addressOpener()(url, &error)) Log::error("Address not opened: " + url + ": " + error);
}

void setAddressOpener(AddressOpener opener) { Engine::current().addressOpener() = std::move(opener); }

bool hasAddressOpener() {
    Engine* engine = Engine::currentOrNull();
    return engine && engine->addressOpener();
}

bool hasStoreLinkHandler() {
#if defined(__ANDROID__)
    // Decided at compile time, regardless of whether an opener is installed.
    return true;
#else
    return false;
#endif
}

}  // namespace hx
