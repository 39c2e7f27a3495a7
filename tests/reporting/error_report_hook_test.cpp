/*
 * Drives ErrorReportHook through two small controllers, a real client and a loopback HTTP server.
 * A log write of a reportable type reaches the attached hook, which writes an echo line and posts
 * a JSON body; the tests run frames until the request lands and then read it back from the server.
 * On the main thread the echo is out before the log call returns, while a message from another
 * thread waits for the next frame. Attaching and detaching follow the controller's onEnable and
 * onDisable.
 */
#include "reporting/error_report_hook.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <thread>

#include "loopback_http_server.h"
#include "reporting_fixture.h"
#include "tests/support/log_capture.h"

using namespace hexheal;

namespace {

using testing_http::LoopbackHttpServer;

// Stands for the main scene's controller: it owns the hook and only registers it.
class SceneControllerLike : public hx::Component {
public:
    explicit SceneControllerLike(MyAnalyticsCls* server) : MyAnalyticsServer(server) {}
    void onEnable() override { errorHook.attach(*this, MyAnalyticsServer); }
    void onDisable() override { errorHook.detach(); }

    MyAnalyticsCls* MyAnalyticsServer;
    int CurrentActiveLevelNumber = 17;
    // The callback is run when a report is made, not when the hook is built: a level number of 42
    // set after the component was added comes out as Info1 "42". It captures this, so the
    // component must stay at its address while the hook is attached.
    ErrorReportHook errorHook{"ERROR", [this] { return std::to_string(CurrentActiveLevelNumber); }};
};

// Stands for the menu's controller.
class MenuControllerLike : public hx::Component {
public:
    // The pointer may be null: the hook still attaches and echoes, but posts nothing.
    explicit MenuControllerLike(MyAnalyticsCls* server) : MyAnalyticsServer(server) {}
    void onEnable() override { errorHook.attach(*this, MyAnalyticsServer); }
    void onDisable() override { errorHook.detach(); }

    MyAnalyticsCls* MyAnalyticsServer;
    // With no callback given, Info1 is sent as an empty string.
    ErrorReportHook errorHook{"ERROR_mainMenu"};
};

class ErrorHook : public ReportingFixture {
protected:
    void SetUp() override {
        ReportingFixture::SetUp();
        // The server is a member, so it already exists when its address is asked for here; the
        // base set-up has to come first.
        reportTo(server.baseUrl());
    }
    SceneControllerLike& addSceneController() {
        return hx::GameObject::create("GameManager").addComponent<SceneControllerLike>(client);
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. When no request
    // came, the null JSON value lets the caller's lookups fail as ordinary mismatches instead of
    // indexing an empty list.
    nlohmann::json onlyReport() {
        auto reqs = server.requests();
        EXPECT_EQ(reqs.size(), 1u);
        return reqs.empty() ? nlohmann::json() : nlohmann::json::parse(reqs[0].body);
    }
    // Waits for the count and for the client to be idle, so a request still under way is not
    // missed. The three further frames give a surplus report time to show up before the caller
    // counts. With n = 0 it returns once nothing is in flight, which suits the cases that expect
    // no new report.
    bool waitForRequests(std::size_t n) {
        bool ok =
            runFramesUntil([&] { return server.requestCount() >= n && hx::HttpClient::instance().inFlight() == 0; });
        runFrames(3);
        return ok;
    }
    LoopbackHttpServer server;
};

TEST_F(ErrorHook, OnlyErrorsAssertionsAndExceptionsAreReported) {
    struct Case {
        hx::LogType type;
        bool reported;
    };
    const Case cases[] = {
        {hx::LogType::Error, true},    {hx::LogType::Assert, true}, {hx::LogType::Exception, true},
        {hx::LogType::Warning, false}, {hx::LogType::Log, false},
    };
    addSceneController();
    // Running total over the table: it goes 1, 2, 3 for the reported types and stays at 3 for
    // Warning and Log, so an extra report from any row is caught at that row.
    std::size_t expected = 0;
    for (const auto& c : cases) {
        hx::Log::write(c.type, "message of type " + std::string(hx::logTypeName(c.type)), "trace\n");
        if (c.reported) ++expected;
        waitForRequests(expected);
        EXPECT_EQ(server.requestCount(), expected) << hx::logTypeName(c.type);
    }
}

TEST_F(ErrorHook, SceneControllerReportsErrorWithPuzzleNumberAndEchoesOnce) {
    auto& controller = addSceneController();
    controller.CurrentActiveLevelNumber = 42;
    // Capturing starts before the write and ends right after it, with no frame between, so the
    // echo has to be written inside the log call itself.
    testing::internal::CaptureStderr();
    hx::Log::write(hx::LogType::Exception, "NullReference in GridCls", "GridCls.Update ()\nEngine.Frame ()\n");
    const std::string echoed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(waitForRequests(1));

    auto body = onlyReport();
    EXPECT_EQ(body["EventName"], "ERROR");
    EXPECT_EQ(body["Info1"], "42");
    EXPECT_EQ(body["Info2"], "NullReference in GridCls");
    EXPECT_EQ(body["Info3"], "GridCls.Update ()\nEngine.Frame ()\n");

    const std::string line =
        "ERROR:NullReference in GridCls \r\n---------\r\n  StackTrace:GridCls.Update ()\nEngine.Frame ()\n";
    EXPECT_EQ(ErrorReportHook::echoLine("NullReference in GridCls", "GridCls.Update ()\nEngine.Frame ()\n"), line);
    // The echo is a log line too. Its type is Log, which the hook does not report, so an echo
    // cannot set off another report.
    EXPECT_NE(echoed.find("[Log] " + line), std::string::npos) << echoed;
    // Searching from the front and from the back gives the same position only when the text occurs
    // once.
    EXPECT_EQ(echoed.find("[Log] ERROR:"), echoed.rfind("[Log] ERROR:")) << "echoed exactly once";
}

TEST_F(ErrorHook, MenuReportsWithEmptyInfo1) {
    hx::GameObject::create("MenuManager").addComponent<MenuControllerLike>(client);
    hx::Log::write(hx::LogType::Error, "Menu music missing", "MenuSceneCls.Awake ()\n");
    ASSERT_TRUE(waitForRequests(1));
    auto body = onlyReport();
    EXPECT_EQ(body["EventName"], "ERROR_mainMenu");
    EXPECT_EQ(body["Info1"], "");
    EXPECT_EQ(body["Info2"], "Menu music missing");
    EXPECT_EQ(body["Info3"], "MenuSceneCls.Awake ()\n");
}

TEST_F(ErrorHook, AwkwardTextsStillGiveWellFormedJson) {
    addSceneController();
    // The bytes \xe2\x80\x94 are one character in UTF-8, so they come back as a single "?", not
    // three. The quotes, tab and backslash must survive unchanged.
    const std::string message = "Tile \"Portal_2\" at (3,4) \xe2\x80\x94 no partner\t\\";
    const std::string trace = "at \"TileBlockManagerCls\".Build\r\n  at Puzzle\x01Start\n";
    hx::Log::write(hx::LogType::Error, message, trace);
    ASSERT_TRUE(waitForRequests(1));
    const std::string raw = server.requests()[0].body;
    // Read as unsigned char on purpose: where char is signed, a byte such as 0xe2 would be
    // negative and pass the comparison.
    for (unsigned char c : raw) ASSERT_LT(c, 0x80) << raw;
    auto body = nlohmann::json::parse(raw);
    EXPECT_EQ(body["Info2"], "Tile \"Portal_2\" at (3,4) ? no partner\t\\");
    // The control byte \x01 and the \r\n pair are ASCII, so they travel as JSON escapes and the
    // trace returns exactly as written.
    EXPECT_EQ(body["Info3"], trace);
}

TEST_F(ErrorHook, ErrorFromAWorkerThreadIsReportedOnceFromTheMainThread) {
    addSceneController();
    LogCapture log;
    const auto mainThread = std::this_thread::get_id();
    std::thread worker([] { hx::Log::write(hx::LogType::Error, "save writer failed", "SaveWorker.Run ()\n"); });
    // Joining first makes sure the message has already been handed over, so the zero counts below
    // are not just a matter of timing.
    worker.join();

    // Nothing may start on the worker: the report waits for the main thread's next frame.
    EXPECT_EQ(hx::HttpClient::instance().inFlight(), 0u);
    EXPECT_EQ(server.requestCount(), 0u);

    ASSERT_TRUE(waitForRequests(1));
    // Ten more frames leave room for a second report of the same message, which onlyReport would
    // then flag.
    runFrames(10);
    auto body = onlyReport();
    EXPECT_EQ(body["EventName"], "ERROR");
    EXPECT_EQ(body["Info1"], "17");
    EXPECT_EQ(body["Info2"], "save writer failed");

    int echoes = 0;
    for (const auto& l : log.lines()) {
        // Searching backwards from position 0 can match only at the start, so this keeps echo
        // lines and skips the worker's own error line, which has no "ERROR:" prefix.
        if (l.message.rfind("ERROR:save writer failed", 0) != 0) continue;
        ++echoes;
        EXPECT_EQ(l.type, hx::LogType::Log);
        EXPECT_EQ(l.thread, mainThread);
    }
    EXPECT_EQ(echoes, 1);
}

TEST_F(ErrorHook, ManyThreadsAtOnceEachReportedOnce) {
    addSceneController();
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        // i is captured by value, as the thread may run after the loop has moved on.
        workers.emplace_back([i] { hx::Log::write(hx::LogType::Error, "worker " + std::to_string(i), "t\n"); });
    }
    for (auto& w : workers) w.join();
    ASSERT_TRUE(waitForRequests(8));
    runFrames(5);
    std::vector<std::string> messages;
    for (const auto& r : server.requests()) messages.push_back(nlohmann::json::parse(r.body)["Info2"]);
    // The order of arrival depends on the threads, so the messages are sorted before comparing.
    // Text order equals number order because the numbers have one digit; "worker 10" would sort
    // before "worker 2".
    std::sort(messages.begin(), messages.end());
    ASSERT_EQ(messages.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(messages[i], "worker " + std::to_string(i));
}

TEST_F(ErrorHook, InactiveControllerReportsNothing) {
    auto& controller = addSceneController();
    // Deactivating the object runs onDisable, which detaches the hook.
    controller.gameObject().setActive(false);
    EXPECT_FALSE(controller.errorHook.attached());
    hx::Log::write(hx::LogType::Error, "while inactive", "t\n");
    runFrames(10);
    EXPECT_EQ(server.requestCount(), 0u);

    controller.gameObject().setActive(true);
    hx::Log::write(hx::LogType::Error, "active again", "t\n");
    ASSERT_TRUE(waitForRequests(1));
    // Exactly one report is expected over the whole test, so the error logged while inactive was
    // not kept and sent later.
    EXPECT_EQ(onlyReport()["Info2"], "active again");
}

TEST_F(ErrorHook, QueuedMessagesOfADetachedHookAreEchoedNotPosted) {
    auto& controller = addSceneController();
    std::thread([] { hx::Log::write(hx::LogType::Error, "late worker error", "t\n"); }).join();
    // Created after the worker has finished, so the worker's own error line is not captured and
    // the echo is the single message expected.
    LogCapture log;
    controller.gameObject().setActive(false);  // before the next frame
    runFrames(10);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(log.messages(), std::vector<std::string>{ErrorReportHook::echoLine("late worker error", "t\n")});
}

TEST_F(ErrorHook, FailureWhileStartingAReportIsCaughtAndTheLineStillWritten) {
    auto& controller = hx::GameObject::create("GameManager").addComponent<SceneControllerLike>(client);
    // The controller's own hook is taken off first; otherwise it would post a report of its own
    // and spoil the zero count below.
    controller.errorHook.detach();
    ErrorReportHook throwing("ERROR", []() -> std::string { throw std::runtime_error("no puzzle"); });
    throwing.attach(controller, client);
    testing::internal::CaptureStderr();
    // The exception thrown by the callback must not leave this call. The echo is still written,
    // but no report goes out, since its Info1 could not be made.
    hx::Log::write(hx::LogType::Error, "first", "t\n");
    const std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_NE(echoed.find("ERROR:first"), std::string::npos);
    runFrames(10);
    EXPECT_EQ(server.requestCount(), 0u);
    // The hook is a local of this test while the controller belongs to its game object, so it is
    // detached before it goes out of scope.
    throwing.detach();
}

TEST_F(ErrorHook, MissingClientOnlyEchoes) {
    auto& menu = hx::GameObject::create("MenuManager").addComponent<MenuControllerLike>(nullptr);
    EXPECT_TRUE(menu.errorHook.attached());
    testing::internal::CaptureStderr();
    hx::Log::write(hx::LogType::Exception, "no client here", "t\n");
    const std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_NE(echoed.find("ERROR:no client here"), std::string::npos);
    runFrames(10);
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
