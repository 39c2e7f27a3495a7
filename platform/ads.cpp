/*
 * Holds the ready check before an interstitial and the one-time log line of the backend without
 * ads.
 */
#include "platform/ads.h"

#include <string>

#include "platform/log.h"

namespace hx {

void showInterstitialIfReady(Ads& ads) {
    if (ads.interstitialReady()) ads.showInterstitial();
}

void NoAdNetwork::tell(std::string_view what) {
    // Banner and interstitial share this flag, so only the first request is named.
    if (told_) return;
    told_ = true;
    Log::info("Advertising: this build has no ad network, so " + std::string(what) +
              " is not shown (later advertising requests are not logged)");
}

}  // namespace hx
