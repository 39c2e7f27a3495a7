// The rate window as the main scene builds it: its buttons, the store page of the settings' package
// and the platform's way of opening it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/rate.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/open_address.h"
#include "platform/ui/button.h"
#include "reporting/game_settings.h"

#include "tests/support/fake_progression_host.h"

using namespace hexheal;
namespace {

using FakeController = hexheal::test::FakeProgressionHost;

struct RateWindow : ::testing::Test {
    hx::Engine engine;
    FakeController controller;
    std::vector<std::string> opened;
    hexheal::RateCls* rate = nullptr;

    RateWindow() {
        GameSettings s = GameSettings::current();  // this run's: the next test's engine reads its own
        s.storePackageId = "org.example.rate";
        GameSettings::setCurrent(s);
        hx::setAddressOpener([this](const std::string& url, std::string*) {
            opened.push_back(url);
            return true;
        });
        rate = &hexheal::buildRateWindow(nullptr, controller);
    }
    ~RateWindow() override { hx::setAddressOpener({}); }
    hx::GameObject& window() const { return *rate->gameObject().parent(); }
    void show() {
        window().setActive(true);
        engine.frame(0.02);
    }
    void press(const char* button) { rate->gameObject().findChild(button)->getComponent<hx::ui::Button>()->click(); }
};

TEST_F(RateWindow, BuiltHiddenAndShownThroughTheControllersParent) {
    EXPECT_FALSE(window().activeSelf());
    show();
    EXPECT_TRUE(rate->isActiveAndEnabled());
    EXPECT_EQ(rate->link, "market://details?id=org.example.rate");
}

// A desktop has no application for store links: the rate button opens the store's web page of the
// same package (the settings' address) in the browser, and closes the window.
TEST_F(RateWindow, WithoutAStoreApplicationTheRateButtonOpensTheStoresWebPageAndCloses) {
    ASSERT_FALSE(hx::hasStoreLinkHandler()) << "these cases are for a desktop build";
    show();
    EXPECT_EQ(rate->webLink, "https://play.google.com/store/apps/details?id=org.example.rate");
    press("RateButton");
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.example.rate"});
    EXPECT_FALSE(window().activeSelf());
}

TEST_F(RateWindow, TheWebPageFollowsTheSettingAndWithoutOneTheStoreLinkIsGiven) {
    const struct {
        const char* webPage;
        const char* opened;
    } cases[] = {{"http://store.example.org/app", "http://store.example.org/app?id=org.example.rate"},
                 {"", "market://details?id=org.example.rate"}};
    for (const auto& c : cases) {
        GameSettings s = GameSettings::current();
        s.storeWebPage = c.webPage;
        GameSettings::setCurrent(s);
        hexheal::RateCls& other = hexheal::buildRateWindow(nullptr, controller);
        other.gameObject().parent()->setActive(true);
        engine.frame(0.02);
        opened.clear();
        other.gameObject().findChild("RateButton")->getComponent<hx::ui::Button>()->click();
        EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.webPage;
    }
}

// Headless (no window, so nothing can open an address) the log keeps naming the store link.
TEST_F(RateWindow, HeadlessTheLogNamesTheStoreLink) {
    hx::setAddressOpener({});
    std::vector<std::string> lines;
    const auto id = hx::Log::addReceiver([&lines](const hx::LogMessage& m) { lines.push_back(m.message); });
    show();
    press("RateButton");
    hx::Log::removeReceiver(id);
    EXPECT_EQ(lines,
              std::vector<std::string>{"Open address (no window to open it in): market://details?id=org.example.rate"});
    EXPECT_FALSE(window().activeSelf());
}

TEST_F(RateWindow, TheCloseButtonOnlyCloses) {
    show();
    press("CloseButton");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(window().activeSelf());
}

TEST_F(RateWindow, UnderAMessageNeitherButtonReacts) {
    show();
    controller.massage = true;
    press("RateButton");
    press("CloseButton");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(window().activeSelf());
}

}  // namespace
