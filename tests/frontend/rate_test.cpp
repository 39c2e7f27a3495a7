/*
 * Checks both buttons of the rate component against a fake host, with opened addresses collected
 * in a list instead of being launched.
 */
#include "frontend/rate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/game_object.h"

#include "tests/support/fake_progression_host.h"
namespace {

using FakeController = hexheal::test::FakeProgressionHost;

struct Rate : ::testing::Test {
    hx::Engine engine;
    FakeController controller;
    std::vector<std::string> opened;
    // The component sits on a child of this object; closing deactivates the parent, which is what
    // the tests look at.
    hx::GameObject& window = hx::GameObject::create("RateWindow");
    hexheal::RateCls* rate = nullptr;
    void SetUp() override {
        auto& obj = hx::GameObject::create("Rate", &window);
        rate = &obj.addComponent<hexheal::RateCls>();
        rate->GameManager = &controller;
        rate->packageId = "com.example.hexheal";
        rate->openAddress = [this](const std::string& a) { opened.push_back(a); };
        // The package id and the other fields are set before this frame, after which the link is
        // expected to be ready.
        engine.frame(0.02);
    }
};

TEST_F(Rate, RateButtonOpensTheStorePageAndCloses) {
    EXPECT_EQ(rate->link, "market://details?id=com.example.hexheal");
    rate->OpenRateLink();
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.example.hexheal"}));
    EXPECT_FALSE(window.activeSelf());
}

TEST_F(Rate, BackButtonOnlyCloses) {
    rate->BackButton();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(window.activeSelf());
}

TEST_F(Rate, NeitherButtonReactsUnderAMessage) {
    // While the host reports a message, both presses must leave the window open and the list
    // empty.
    controller.massage = true;
    rate->OpenRateLink();
    rate->BackButton();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(window.activeSelf());
}

}  // namespace
