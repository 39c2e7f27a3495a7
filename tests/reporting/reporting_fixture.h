#pragma once
// An engine with a reporting client in it, pointed at a loopback server, and frames run on demand.

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/http_client.h"
#include "reporting/game_settings.h"
#include "reporting/my_analytics.h"
#include "tests/support/temp_folder.h"

namespace hexheal {

// A component of the calling scene: reports run as its routines.
class CallerComponent : public hx::Component {};

class ReportingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data_.emplace("hexheal-reporting");
        dataDir_ = data_->path();
        auto& object = hx::GameObject::create("MyAnalytics");
        client = &object.addComponent<MyAnalyticsCls>();
        caller = &hx::GameObject::create("Caller").addComponent<CallerComponent>();
        engine.frame(1.0 / 60.0);
    }
    void TearDown() override { data_.reset(); }

    void reportTo(const std::string& baseUrl) {
        GameSettings s = GameSettings::defaults();
        s.reportingBaseUrl = baseUrl;
        s.applicationTag = "Hexheal test";
        GameSettings::setCurrent(s);
    }

    // Runs frames, as the game would, until `done` holds or a generous bound of real time has passed.
    bool runFramesUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    hx::Engine engine;
    MyAnalyticsCls* client = nullptr;
    CallerComponent* caller = nullptr;
    std::filesystem::path dataDir_;
    std::optional<hexheal::test::TempDataFolder> data_;
};

}  // namespace hexheal
