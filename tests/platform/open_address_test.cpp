// Opening an address, the pointer's picture and advertising without a window or an ad network: the
// address is named in one log line, the pointer call does nothing; with an opener installed the address
// goes to it; advertisements are never shown and the first request is named in one log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/open_address.h"
#include "platform/pointer_picture.h"
#include "tests/support/log_capture.h"

namespace {

// Gives each test an engine, a log capture and a list of the addresses that reached the opener.
// The destructor's body runs before the members are destroyed, so the opener, which points back at
// this fixture, is gone before its list is.
struct OpenAddress : ::testing::Test {
    hx::Engine engine;
    LogCapture log;
    std::vector<std::string> opened;
    ~OpenAddress() override { hx::setAddressOpener({}); }
    // Installs an opener that records the address first and then reports the chosen result, so a
    // failed attempt is recorded too. On failure it fills in the reason that the log line has to
    // repeat.
    void installOpener(bool succeeds) {
        hx::setAddressOpener([this, succeeds](const std::string& url, std::string* error) {
            opened.push_back(url);
            if (!succeeds) *error = "no application for this address";
            return succeeds;
        });
    }
};

TEST_F(OpenAddress, WithoutAWindowOneLogLineNamesTheAddress) {
    EXPECT_FALSE(hx::hasAddressOpener());
    hx::openAddress("market://details?id=org.hexheal.game");
    ASSERT_EQ(log.lines().size(), 1u);
    // Having no window is a normal state, so the line is a plain message and not an error.
    EXPECT_EQ(log.lines()[0].type, hx::LogType::Log);
    EXPECT_NE(log.lines()[0].message.find("market://details?id=org.hexheal.game"), std::string::npos);
    EXPECT_EQ(log.lines()[0].message.find('\n'), std::string::npos);
}

TEST_F(OpenAddress, TheInstalledOpenerGetsTheAddress) {
    installOpener(true);
    hx::openAddress("https://example.org/page");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/page"});
    // A success leaves no trace in the log; only a missing opener, a failure or a refused address
    // does.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(OpenAddress, AFailureIsLoggedWithItsReason) {
    installOpener(false);
    hx::openAddress("market://details?id=x");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, hx::LogType::Error);
    EXPECT_NE(log.lines()[0].message.find("market://details?id=x"), std::string::npos);
    EXPECT_NE(log.lines()[0].message.find("no application for this address"), std::string::npos);
}

TEST_F(OpenAddress, EmptyAndControlCharacterAddressesAreRefused) {
    // This opener would accept anything, so the errors below can come only from openAddress
    // itself.
    installOpener(true);
    // An empty address, one with a line break and one that ends in DEL. The line break must not
    // reach the log line either.
    for (const std::string& url : {std::string(), std::string("https://a.org/\nrm"), std::string("x\x7f", 2)}) {
        // Starts each address with an empty log, so that the count of 1 applies to it alone.
        log.clear();
        hx::openAddress(url);
        ASSERT_EQ(log.lines().size(), 1u) << url;
        EXPECT_EQ(log.lines()[0].type, hx::LogType::Error);
        EXPECT_EQ(log.lines()[0].message.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenAddress, OpenersBelongToTheirEngine) {
    installOpener(true);
    {
        hx::Engine fresh;  // a new run has no window until one installs its opener
        EXPECT_FALSE(hx::hasAddressOpener());
        // Must not fall through to the outer engine's opener, which is still installed. The empty
        // list after the block proves it.
        hx::openAddress("https://example.org/elsewhere");
    }
    EXPECT_TRUE(opened.empty());
    // Once the inner engine is gone, the outer one is current again with its opener intact.
    EXPECT_TRUE(hx::hasAddressOpener());
    hx::openAddress("https://example.org/here");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/here"});
}

// The return value tells whether a picture was set: false without a setter, otherwise what the
// setter returns. Like the address opener, the setter belongs to the engine it was installed in.
TEST(PointerPicture, WithoutAWindowNothingChanges) {
    hx::Engine engine;
    EXPECT_FALSE(hx::setPointerPicture("CurrentCurser"));
    std::vector<std::string> asked;
    hx::setPointerPictureSetter([&](const std::string& p, hx::Vec2i) {
        asked.push_back(p);
        return true;
    });
    EXPECT_TRUE(hx::setPointerPicture("CurrentCurser", {3, 2}));
    {
        hx::Engine fresh;
        EXPECT_FALSE(hx::setPointerPicture("CurrentCurser"));
    }
    // An empty function uninstalls the setter, after which the call returns false again.
    hx::setPointerPictureSetter({});
    EXPECT_FALSE(hx::setPointerPicture("CurrentCurser"));
    // Four calls were made, but only the one with a setter installed in the current engine got
    // through.
    EXPECT_EQ(asked, std::vector<std::string>{"CurrentCurser"});
}

// Goes through every call used here in turn. Five calls on one object leave a single line, so a
// game that asks again and again does not fill its log.
TEST(NoAdNetwork, ShowsNothingAndSaysSoOnce) {
    LogCapture log;
    hx::NoAdNetwork ads;
    ads.showBanner();
    ads.hideBanner();
    EXPECT_FALSE(ads.interstitialReady());
    ads.showInterstitial();
    // Asks whether an advertisement is ready before showing it, and here the answer stays false.
    hx::showInterstitialIfReady(ads);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, hx::LogType::Log);
    EXPECT_NE(lines[0].message.find("no ad network"), std::string::npos);
}

}  // namespace
