/*
 * Posts game events through the analytics component and checks both ends: the bytes a loopback
 * server received and the lines the log captured. Posting only yields a routine, so each test
 * starts it on a caller object and then runs engine frames until the expected outcome shows. The
 * service address has to be set before the routine starts. The cases cover answers, errors,
 * refused connections, missing addresses, a silent server, and objects destroyed while a request
 * is under way.
 */
#include "reporting/my_analytics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "loopback_http_server.h"
#include "platform/files.h"
#include "reporting_fixture.h"
#include "tests/support/log_capture.h"

using namespace hexheal;

namespace {

using testing_http::ClosedPort;
using testing_http::LoopbackHttpServer;

using ReportingClient = ReportingFixture;

// rfind with position 0 can match only at the very start, so a prefix that appears later in a line
// does not count.
int countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// One event as handed to postWebRequest, in the order of its arguments.
struct EventCase {
    const char* EventName;
    const char* Info1;
    const char* Info2;
    const char* Info3;
};

TEST_F(ReportingClient, EveryEventOfTheGameArrivesByteForByte) {
    LoopbackHttpServer server;
    reportTo(server.baseUrl());
    LogCapture log;
    const EventCase events[] = {
        {"VeryFirstTime", "", "", ""},
        {"ERROR_mainMenu", "", "Menu failed", "MenuSceneCls::Start\n"},
        {"ERROR", "12", "Grid failed", "GridCls::Build\n"},
        {"Hint Window Showen", "12", "", ""},
        {"Puzzle Won", "12", "3", ""},
    };
    // The client ID depends on the device, so the expected body is built with the value the
    // platform reports here.
    const std::string id = hx::deviceUniqueIdentifier();
    for (const auto& e : events) {
        // Events go one at a time and each success logs one line, so requests and lines rise
        // together: for the third event before is 2 and the wait ends at the third line.
        const std::size_t before = server.requestCount();
        caller->startRoutine(client->postWebRequest(e.EventName, e.Info1, e.Info2, e.Info3));
        ASSERT_TRUE(runFramesUntil([&] {
            return countStartingWith(log.messages(), "Form upload complete!") == static_cast<int>(before + 1);
        })) << e.EventName;
        auto reqs = server.requests();
        // No further wait is needed, because the server stores a request before it answers and the
        // log line follows the answer.
        ASSERT_EQ(reqs.size(), before + 1);
        const auto& r = reqs.back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/api/values");
        EXPECT_EQ(r.header("Content-Type"), std::vector<std::string>{"application/json"});
        // Where Info3 is filled it ends in a real line break, which must arrive as two characters,
        // a backslash and an n. The last character is therefore cut off and the escaped form
        // added.
        std::string info3 = e.Info3;
        if (!info3.empty()) info3 = info3.substr(0, info3.size() - 1) + "\\n";  // the line break, escaped
        const std::string expected = std::string("{\"EventName\":\"") + e.EventName + "\",\"ClientID\":\"" + id +
                                     "\",\"DeviceType\":\"Android_IOS\",\"Info1\":\"" + e.Info1 + "\",\"Info2\":\"" +
                                     e.Info2 + "\",\"Info3\":\"" + info3 + "\",\"EEE\":\"Hexheal test\"}";
        EXPECT_EQ(r.body, expected) << e.EventName;
    }
    // Compares the whole log, so an extra line from any of the five events would fail here.
    EXPECT_EQ(log.messages(), std::vector<std::string>(5, "Form upload complete! Status Code: 200"));
}

// The base address ends in a slash, and the target must still have exactly one slash between
// "reports" and "api".
TEST_F(ReportingClient, BaseAddressWithAPathKeepsIt) {
    LoopbackHttpServer server;
    reportTo(server.baseUrl() + "/reports/");
    caller->startRoutine(client->postWebRequest("VeryFirstTime", "", "", ""));
    ASSERT_TRUE(runFramesUntil([&] { return server.requestCount() == 1; }));
    EXPECT_EQ(server.requests()[0].target, "/reports/api/values");
}

// The port is held but nobody listens, so the connection fails and no HTTP status ever exists to
// log.
TEST_F(ReportingClient, NetworkUnavailableIsOneLinePerReportAndNothingElse) {
    ClosedPort nobody;
    reportTo(nobody.baseUrl());
    LogCapture log;
    for (int i = 0; i < 3; ++i) caller->startRoutine(client->postWebRequest("ERROR", std::to_string(i), "x", "y"));
    ASSERT_TRUE(runFramesUntil([&] { return log.lines().size() >= 3; }));
    // The wait above ends at the third line; these extra frames give a surplus line the chance to
    // appear before the exact count is checked.
    runFrames(10);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) {
        EXPECT_EQ(l.type, hx::LogType::Log);
        // The port is part of the address tried, so finding it shows that the line tells where the
        // report was meant to go.
        EXPECT_NE(l.message.find(std::to_string(nobody.port())), std::string::npos) << l.message;
        EXPECT_EQ(l.message.find("Form upload complete!"), std::string::npos);
    }
    EXPECT_EQ(engine.routines().count(), 0u) << "every report's routine has ended";
}

// An error status is still a complete answer: the request reaches the server once, and the single
// log line is the status line instead of the success text.
TEST_F(ReportingClient, HttpErrorStatusLogsTheErrorTextNotTheUploadLine) {
    LoopbackHttpServer server(500, "Internal Server Error");
    reportTo(server.baseUrl());
    LogCapture log;
    caller->startRoutine(client->postWebRequest("Puzzle Won", "4", "2", ""));
    ASSERT_TRUE(runFramesUntil([&] { return !log.lines().empty(); }));
    runFrames(5);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"HTTP/1.1 500 Internal Server Error"});
    EXPECT_EQ(server.requestCount(), 1u);
}

// Success is not limited to 200, and the line carries the code the server actually sent.
TEST_F(ReportingClient, OtherSuccessStatusIsReportedInDecimal) {
    LoopbackHttpServer server(204, "No Content");
    reportTo(server.baseUrl());
    LogCapture log;
    caller->startRoutine(client->postWebRequest("VeryFirstTime", "", "", ""));
    ASSERT_TRUE(runFramesUntil([&] { return !log.lines().empty(); }));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Form upload complete! Status Code: 204"});
}

// Two reports are started but one line is expected, so the second one must stay quiet as well as
// unsent.
TEST_F(ReportingClient, WithoutAnAddressNothingIsSentAndOneLineSaysSoOnce) {
    LoopbackHttpServer server;  // listening, but not in the settings
    reportTo("");
    LogCapture log;
    caller->startRoutine(client->postWebRequest("VeryFirstTime", "", "", ""));
    caller->startRoutine(client->postWebRequest("Puzzle Won", "1", "3", ""));
    runFrames(10);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, hx::LogType::Log);
    EXPECT_NE(log.messages()[0].find("no reporting service address"), std::string::npos);
    EXPECT_EQ(server.requestCount(), 0u);
    // Shows that no request was even begun; the server's count alone could miss one still on its
    // way.
    EXPECT_EQ(hx::HttpClient::instance().inFlight(), 0u);
}

// The "reports are off" line and the device-type source belong to one run: the next run says the line
// once again and reports the default device type until its own application state provides one.
TEST(ReportingRun, TheReportsOffLineAndTheDeviceTypeSourceAreOneRunsOnly) {
    // Creates fresh objects in whichever engine is current and runs one frame. The log capture is
    // new in each call, so the result counts only lines written during that call, not those of
    // earlier ones.
    auto reportsOffLines = [](int reports) {
        GameSettings s = GameSettings::defaults();
        s.reportingBaseUrl = "";
        GameSettings::setCurrent(s);
        auto& client = hx::GameObject::create("MyAnalytics").addComponent<MyAnalyticsCls>();
        auto& caller = hx::GameObject::create("Caller").addComponent<CallerComponent>();
        LogCapture log;
        for (int i = 0; i < reports; ++i) caller.startRoutine(client.postWebRequest("Puzzle Won", "1", "3", ""));
        hx::Engine::current().frame(1.0 / 60.0);
        return countStartingWith(log.messages(), "Reports are not sent");
    };
    {
        // Lives only to the end of this block, so the first run is over before the next engine is
        // built.
        hx::Engine engine;
        MyAnalyticsCls::setDeviceTypeSource([] { return std::string("PC_Mac_Linux"); });
        EXPECT_EQ(MyAnalyticsCls::deviceType(), "PC_Mac_Linux");
        // Two reports give one line, and a later call in the same run gives none: the memory of
        // having said it outlasts the objects that posted.
        EXPECT_EQ(reportsOffLines(2), 1);
        EXPECT_EQ(reportsOffLines(1), 0) << "said once in a run";
    }
    hx::Engine next;
    // No source has been set in this run, so the one from the first run must have been dropped
    // with it.
    EXPECT_EQ(MyAnalyticsCls::deviceType(), "Android_IOS");
    EXPECT_EQ(reportsOffLines(1), 1) << "a new run says it again";
}

// All four routines are started before a frame runs, so the requests overlap instead of following
// one another.
TEST_F(ReportingClient, SeveralReportsInFlightAtOnce) {
    LoopbackHttpServer server;
    reportTo(server.baseUrl());
    LogCapture log;
    for (int i = 1; i <= 4; ++i) caller->startRoutine(client->postWebRequest("Puzzle Won", std::to_string(i), "1", ""));
    ASSERT_TRUE(runFramesUntil([&] { return log.lines().size() == 4; }));
    std::vector<std::string> infos;
    // Twelve characters cover the name and a one-digit value: eight for "Info1": with its quotes
    // and colon, four for the quoted digit and the comma.
    for (const auto& r : server.requests()) infos.push_back(r.body.substr(r.body.find("\"Info1\":"), 12));
    // Requests sent together may arrive in any order, so they are sorted before the comparison.
    std::sort(infos.begin(), infos.end());
    EXPECT_EQ(infos, (std::vector<std::string>{"\"Info1\":\"1\",", "\"Info1\":\"2\",", "\"Info1\":\"3\",",
                                               "\"Info1\":\"4\","}));
}

// With status 0 the server records the request and keeps the connection open, so the report can
// neither succeed nor fail while frames run.
TEST_F(ReportingClient, FramesGoOnWhileTheServiceDoesNotAnswer) {
    LoopbackHttpServer silent(0);
    reportTo(silent.baseUrl());
    LogCapture log;
    caller->startRoutine(client->postWebRequest("VeryFirstTime", "", "", ""));
    const auto frameBefore = engine.frameCount();
    ASSERT_TRUE(runFramesUntil([&] { return silent.requestCount() == 1; }));
    runFrames(30);
    EXPECT_GE(engine.frameCount(), frameBefore + 30);
    EXPECT_TRUE(log.lines().empty()) << "no answer yet, so no outcome line";
    // The one routine is still waiting for its answer and has not been given up.
    EXPECT_EQ(engine.routines().count(), 1u);
}

// Under a server that takes requests and never answers, every slot fills and each later report is
// dropped at once: that is at most one line a second, not one line per report.
TEST_F(ReportingClient, DroppedReportsAreOneLineASecondAtMost) {
    // A request still open from earlier would occupy a slot and upset the counts below, so the
    // client is drained first.
    auto& http = hx::HttpClient::instance();
    ASSERT_TRUE(runFramesUntil([&] {
        http.poll();
        return http.inFlight() == 0;
    }));
    {
        // Scoped to the block so that its destructor closes the held connections before the final
        // wait.
        LoopbackHttpServer silent(0);
        reportTo(silent.baseUrl());
        LogCapture log;
        const int slots = static_cast<int>(hx::HttpClient::kMaxInFlight);
        for (int i = 0; i < slots; ++i) caller->startRoutine(client->postWebRequest("ERROR", "1", "x", "y"));
        // Once the server has seen them all, every slot is taken by a request that will get no
        // answer, and each further report must be dropped.
        ASSERT_TRUE(runFramesUntil([&] { return silent.requestCount() == hx::HttpClient::kMaxInFlight; }));
        // A hundred drops within a few frames: the first writes the line, the other 99 are only
        // counted.
        for (int i = 0; i < 100; ++i) caller->startRoutine(client->postWebRequest("ERROR", "1", "x", "y"));
        runFrames(5);
        auto dropLines = [&] {
            std::vector<std::string> out;
            for (const auto& m : log.messages())
                if (m.rfind("Report dropped: ", 0) == 0) out.push_back(m);
            return out;
        };
        ASSERT_EQ(dropLines().size(), 1u) << log.messages().size() << " lines";
        EXPECT_EQ(dropLines()[0], "Report dropped: request not sent: 64 requests are already waiting for an answer");

        // A second later (the engine's real time), the next drop says how many went unsaid.
        runFrames(60);
        // The first of these three writes the second line and reports the 99 held back; the other
        // two fall within the new second and stay silent.
        for (int i = 0; i < 3; ++i) caller->startRoutine(client->postWebRequest("ERROR", "1", "x", "y"));
        runFrames(2);
        ASSERT_EQ(dropLines().size(), 2u);
        EXPECT_NE(dropLines()[1].find("(and 99 more reports dropped since the last such line)"), std::string::npos)
            << dropLines()[1];
        EXPECT_EQ(log.lines().size(), 2u) << "the waiting requests have no outcome yet";
    }
    // The server has gone and closed its connections: the waiting requests end and free their slots.
    EXPECT_TRUE(runFramesUntil([&] { return http.inFlight() == 0; }));
}

// The routine belongs to the caller and ends with it, but the request already handed to the HTTP
// client goes on.
TEST_F(ReportingClient, RequestIsDeliveredAfterTheCallerIsGone) {
    LoopbackHttpServer server;
    reportTo(server.baseUrl());
    LogCapture log;
    caller->startRoutine(client->postWebRequest("Puzzle Won", "9", "3", ""));
    hx::destroyImmediate(caller->gameObject());
    // The object is destroyed, so the fixture's pointer must not be left dangling.
    caller = nullptr;
    ASSERT_TRUE(
        runFramesUntil([&] { return server.requestCount() == 1 && hx::HttpClient::instance().inFlight() == 0; }));
    // Gives a wrongly surviving routine time to log before the log is checked for emptiness.
    runFrames(5);
    EXPECT_TRUE(log.lines().empty()) << "the routine that would log the outcome ended with its caller";
}

// The reverse case: the routine runs on the caller, so it must finish without touching the
// destroyed client component.
TEST_F(ReportingClient, ClientGoneBeforeTheAnswerStillLogsTheOutcome) {
    LoopbackHttpServer server;
    reportTo(server.baseUrl());
    LogCapture log;
    caller->startRoutine(client->postWebRequest("Puzzle Won", "9", "3", ""));
    hx::destroyImmediate(client->gameObject());
    client = nullptr;
    ASSERT_TRUE(runFramesUntil([&] { return !log.lines().empty(); }));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Form upload complete! Status Code: 200"});
}

TEST_F(ReportingClient, DeviceTypeComesFromTheApplicationState) {
    LoopbackHttpServer server;
    reportTo(server.baseUrl());
    MyAnalyticsCls::setDeviceTypeSource([] { return std::string("PC_Mac_Linux"); });
    caller->startRoutine(client->postWebRequest("VeryFirstTime", "", "", ""));
    // Cleared before any frame runs, so the check below passes only if the device type was read by
    // the time startRoutine returned.
    MyAnalyticsCls::setDeviceTypeSource({});
    ASSERT_TRUE(runFramesUntil([&] { return server.requestCount() == 1; }));
    EXPECT_NE(server.requests()[0].body.find("\"DeviceType\":\"PC_Mac_Linux\""), std::string::npos);
}

}  // namespace
