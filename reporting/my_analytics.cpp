#include "reporting/my_analytics.h"

#include <mutex>
#include <utility>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "reporting/game_settings.h"
#include "reporting/report_body.h"

namespace hexheal {

namespace {

// What the reporting client keeps for one run.
struct ReportingRun {
    std::mutex lock;  // guards the device-type source
    std::function<std::string()> deviceTypeSource;
    bool reportingOffNoticeWritten = false;  // main thread only, like the reports
};
ReportingRun& reportingRun() { return hx::Engine::current().runState<ReportingRun>(); }

// Drops come in bursts: while every request slot is held, each report is refused at once. One line a
// second at most says so, with the count of the drops it stands for. Main thread only, like routines.
struct DropNotice {
    bool said = false;
    double lastLine = 0.0;  // real seconds of that engine
    long unsaid = 0;
};
void noteDropped(const std::string& error) {
    hx::Engine* engine = hx::Engine::currentOrNull();
    DropNotice without;  // no engine: every drop has its line
    DropNotice& drops = engine ? engine->runState<DropNotice>() : without;
    if (engine) {
        const double now = engine->realtimeSinceStartup();
        if (drops.said && now - drops.lastLine < 1.0) {
            ++drops.unsaid;
            return;
        }
        drops.said = true;
        drops.lastLine = now;
    }
    std::string line = "Report dropped: " + error;
    if (drops.unsaid > 0)
        line += " (and " + std::to_string(drops.unsaid) + " more reports dropped since the last such line)";
    drops.unsaid = 0;
    hx::Log::info(line);
}

}  // namespace

void MyAnalyticsCls::setDeviceTypeSource(std::function<std::string()> source) {
    ReportingRun& run = reportingRun();
    std::lock_guard lock(run.lock);
    run.deviceTypeSource = std::move(source);
}

std::string MyAnalyticsCls::deviceType() {
    std::function<std::string()> source;
    {
        ReportingRun& run = reportingRun();
        std::lock_guard lock(run.lock);
        source = run.deviceTypeSource;
    }
    return source ? source() : std::string("Android_IOS");
}

hx::Routine MyAnalyticsCls::postWebRequest(std::string EventName, std::string Info1, std::string Info2,
                                           std::string Info3) {
    // Only the arguments and locals are used from here on: the client component may be gone by the time
    // the answer comes, while this routine lives on its caller.
    const GameSettings settings = GameSettings::current();
    if (!settings.reportingEnabled()) {
        if (!std::exchange(reportingRun().reportingOffNoticeWritten, true)) {
            hx::Log::info(
                "Reports are not sent: no reporting service address is set (\"reportingBaseUrl\" in "
                "settings.json, or HEXHEAL_REPORTING_URL)");
        }
        co_return;
    }

    const std::string clientId = hx::deviceUniqueIdentifier();
    const std::string device = deviceType();
    std::string body = buildReportBody({EventName, clientId, device, Info1, Info2, Info3, settings.applicationTag});

    // The engine advances the transfers at the start of every frame, also those whose routine was stopped
    // early, so a report is delivered even when the scene that sent it is gone.
    auto& http = hx::HttpClient::instance();
    auto result = http.post(settings.reportingEndpoint(), std::move(body), "Content-Type", "application/json");
    while (!result->isDone()) co_await hx::NextFrame{};

    if (result->isDropped()) {
        noteDropped(result->error());
    } else if (result->isNetworkError() || result->isHttpError()) {
        hx::Log::info(result->error());
    } else {
        hx::Log::info("Form upload complete! Status Code: " + std::to_string(result->responseCode()));
    }
}

}  // namespace hexheal
