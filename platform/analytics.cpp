/*
 * Turns analytics calls into log lines, and keeps the phone package's started flag in the current
 * engine's run state, so a new run begins unstarted.
 */
#include "platform/analytics.h"

#include <cstdio>

#include "platform/engine.h"
#include "platform/log.h"

namespace hx {

namespace {
// Whether this run started the phone analytics package.
struct MobileAnalyticsRun {
    bool started = false;
};
bool& mobileStarted() { return Engine::current().runState<MobileAnalyticsRun>().started; }
}  // namespace

AnalyticsValue::AnalyticsValue(double v) {
    // %g keeps six significant digits and drops trailing zeros: 3.0 becomes "3", 1234567.0 becomes
    // "1.23457e+06".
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
    // The exchange sets the flag and yields its old value, so a repeated start leaves before
    // logging.
    if (std::exchange(mobileStarted(), true)) return false;
    Log::info("Mobile analytics started with application id \"" + std::string(applicationId) + "\"");
    return true;
}

bool MobileAnalytics::started() { return mobileStarted(); }

}  // namespace hx
