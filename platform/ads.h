#pragma once
// Advertising: the banner the game shows after a win and the interstitial it shows between puzzles.
// The game only asks; the backend decides what the player sees. The engine owns one backend:
//   - NoAdNetwork: the desktop and web builds, which carry no ad network. Nothing is ever shown (the
//     player never meets a blank frame where an advertisement would be); the first request writes one
//     plain log line so a developer sees the call happen.
//   - RecordingAds: the engine's default, for headless runs and tests; every request is kept in order.
// A phone build plugs its ad network in by deriving from Ads and handing it to Engine::setAds.

#include <string_view>
#include <vector>

namespace hx {

class Ads {
public:
    virtual ~Ads() = default;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    // Whether an interstitial is loaded and could be shown now.
    virtual bool interstitialReady() = 0;
    // Shows the loaded interstitial over the game; does nothing when none is ready.
    virtual void showInterstitial() = 0;
};

// Asks for an interstitial the way the game does: shown only when one is ready.
void showInterstitialIfReady(Ads& ads);

class NoAdNetwork final : public Ads {
public:
    void showBanner() override { tell("the banner"); }
    void hideBanner() override { tell("the banner"); }
    bool interstitialReady() override {
        tell("an interstitial");
        return false;
    }
    void showInterstitial() override { tell("an interstitial"); }

private:
    void tell(std::string_view what);
    bool told_ = false;
};

class RecordingAds final : public Ads {
public:
    enum class Call { ShowBanner, HideBanner, ShowInterstitial };

    void showBanner() override {
        calls.push_back(Call::ShowBanner);
        bannerShown = true;
    }
    void hideBanner() override {
        calls.push_back(Call::HideBanner);
        bannerShown = false;
    }
    bool interstitialReady() override { return interstitialLoaded; }
    void showInterstitial() override {
        if (interstitialLoaded) calls.push_back(Call::ShowInterstitial);
    }

    std::vector<Call> calls;
    bool bannerShown = false;
    // A test network whose interstitial is always loaded unless a test says otherwise.
    bool interstitialLoaded = true;
};

}  // namespace hx
