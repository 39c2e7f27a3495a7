#pragma once
// The two analytics services the game talks to. Neither sends anything anywhere: each writes what it was
// given to the log as a plain line, which is all the game needs of them.
//
// Analytics: the engine's service, one custom event with named values, e.g.
//   Analytics::customEvent("Puzzle Won", {{"Puzzle", 12}, {"Greens", 3}});
//   -> Analytics event "Puzzle Won": Puzzle=12, Greens=3
// MobileAnalytics: the phone analytics package, started once in a run (the current engine's; there must
// be one) with the game's application identifier; later starts in the same run change nothing.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hx {

// One named value of an event, kept as the text it is logged as.
struct AnalyticsValue {
    AnalyticsValue(int v) : text(std::to_string(v)) {}
    AnalyticsValue(long v) : text(std::to_string(v)) {}
    AnalyticsValue(long long v) : text(std::to_string(v)) {}
    AnalyticsValue(double v);
    AnalyticsValue(bool v) : text(v ? "true" : "false") {}
    AnalyticsValue(const char* v) : text(v) {}
    AnalyticsValue(std::string v) : text(std::move(v)) {}
    AnalyticsValue(std::string_view v) : text(v) {}
    std::string text;
};

using AnalyticsValues = std::vector<std::pair<std::string, AnalyticsValue>>;

class Analytics {
public:
    static void customEvent(std::string_view name, const AnalyticsValues& values = {});
};

class MobileAnalytics {
public:
    // Returns true for the start that took effect, false for every later one.
    static bool start(std::string_view applicationId);
    static bool started();
};

}  // namespace hx
