#pragma once
// The log hook of a scene controller: every error, failed assertion and exception that reaches the log
// becomes a report through the scene's reporting client, echoed once as a plain log line
//   "ERROR:" + message + " \r\n---------\r\n  StackTrace:" + stack trace
// Plain messages and warnings are ignored (the echo line is plain, so it never comes back).
//
// A controller owns one hook and only registers it:
//   ErrorReportHook errorHook_{"ERROR", [this] { return std::to_string(CurrentActiveLevelNumber); }};
//   void onEnable() override { errorHook_.attach(*this, MyAnalyticsServer); }
//   void onDisable() override { errorHook_.detach(); }
//
// Threads: the log calls the hook on whichever thread wrote the message. On the thread that attached it
// (the main thread) the report starts at once, as a routine of the owner. A message from any other thread
// is queued and reported from the main thread in the owner's next frame, so reports are only ever started
// on the main thread; the Info1 text is taken then too. Failures while starting a report or writing the
// echo line are caught and dropped: an error report must never take the game down.

#include <functional>
#include <memory>
#include <string>

#include "platform/log.h"

namespace hx {
class Component;
}

namespace hexheal {
class MyAnalyticsCls;

class ErrorReportHook {
public:
    using Info1Source = std::function<std::string()>;

    // At most this many messages from other threads wait for the next frame; later ones are counted,
    // echoed and reported as one line when the queue is emptied.
    static constexpr std::size_t kMaxQueued = 256;

    // `eventName` is the report's "EventName"; `info1` gives "Info1" (none: empty).
    explicit ErrorReportHook(std::string eventName, Info1Source info1 = {});
    ~ErrorReportHook();
    ErrorReportHook(const ErrorReportHook&) = delete;
    ErrorReportHook& operator=(const ErrorReportHook&) = delete;

    // Registers the hook with the log for messages of every thread. `owner` runs the report routines and
    // the queue's routine; `client` builds and sends the reports (none, or destroyed later: errors are only
    // echoed). Call on the main thread, from onEnable.
    void attach(hx::Component& owner, MyAnalyticsCls* client);
    // Unregisters it; messages still queued are echoed but not reported. From onDisable.
    void detach();
    bool attached() const;

    // The receiver itself, as the log calls it (any thread).
    void HandleLog(const std::string& logString, const std::string& stackTrace, hx::LogType type);

    static bool handles(hx::LogType type);
    static std::string echoLine(const std::string& logString, const std::string& stackTrace);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace hexheal
