#include "platform/analytics.h"

#include <atomic>
#include <cstdio>

#include "platform/log.h"

namespace hx {

namespace {
std::atomic<bool> gMobileStarted{false};
}

AnalyticsValue::AnalyticsValue(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    text = buf;
}

void Analytics::customEvent(std::string_view name, const AnalyticsValues& values) {
    std::string line = "Analytics event \"" + std::string(name) + "\"";
    const char* sep = ": ";
    for (const auto& [key, value] : values) {
        line += sep;
        line += key;
        line += '=';
        line += value.text;
        sep = ", ";
    }
    Log::info(line);
}

bool MobileAnalytics::start(std::string_view applicationId) {
    if (gMobileStarted.exchange(true)) return false;
    Log::info("Mobile analytics started with application id \"" + std::string(applicationId) + "\"");
    return true;
}

bool MobileAnalytics::started() { return gMobileStarted.load(); }

void MobileAnalytics::resetForTests() { gMobileStarted = false; }

}  // namespace hx
