#pragma once
// A progression host that records what the rules asked of it, for tests of the screens and rules that
// talk to the scene controller.

#include <string>
#include <vector>

#include "progression/progression_host.h"

namespace hexheal::test {

struct FakeProgressionHost : ProgressionHost {
    bool massage = false;  // the message window is open
    std::vector<std::vector<MassageRequest>> shown;
    int achievmentSaves = 0;
    int worldOpenings = 0;

    bool IsMassageWindowActive() const override { return massage; }
    void ShowMassage(std::vector<MassageRequest> m) override { shown.push_back(std::move(m)); }
    void SaveAchievmentInfo() override { ++achievmentSaves; }
    void OpenNewWorld() override { ++worldOpenings; }
};

}  // namespace hexheal::test
