#include "reporting/error_report_hook.h"

#include <mutex>
#include <thread>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "reporting/my_analytics.h"

namespace hexheal {

struct ErrorReportHook::State {
    std::string eventName;
    Info1Source info1;

    // Set and read on the main thread only.
    hx::Ref<hx::Component> owner;
    hx::Ref<MyAnalyticsCls> client;
    hx::Log::ReceiverId receiver = 0;
    hx::RoutineHandle queueRoutine;

    // Shared with the threads that write to the log.
    std::mutex mutex;
    bool attached = false;
    std::thread::id mainThread;
    std::vector<hx::LogMessage> queued;
    std::size_t overflow = 0;

    void report(const std::string& logString, const std::string& stackTrace) {
        try {
            hx::Component* o = owner.get();
            MyAnalyticsCls* c = client.get();
            if (o && c)
                o->startRoutine(c->postWebRequest(eventName, info1 ? info1() : std::string(), logString, stackTrace));
        } catch (...) {
            // A report that cannot start is dropped; the echo line below still tells us about the error.
        }
        try {
            hx::Log::info(echoLine(logString, stackTrace));
        } catch (...) {
        }
    }

    // Called by the log on any thread.
    void receive(const hx::LogMessage& m) {
        if (!handles(m.type)) return;
        {
            std::lock_guard lock(mutex);
            if (!attached) return;
            if (std::this_thread::get_id() != mainThread) {
                if (queued.size() < kMaxQueued) {
                    queued.push_back(m);
                } else {
                    ++overflow;
                }
                return;
            }
        }
        report(m.message, m.stackTrace);
    }

    // Takes what other threads queued since the last frame.
    std::vector<hx::LogMessage> takeQueued(std::size_t& dropped) {
        std::lock_guard lock(mutex);
        dropped = overflow;
        overflow = 0;
        return std::exchange(queued, {});
    }

    // Runs on the owner: reports, from the main thread, what other threads logged since the last frame.
    static hx::Routine reportQueued(std::shared_ptr<State> state) {
        for (;;) {
            co_await hx::NextFrame{};
            std::size_t dropped = 0;
            for (auto& m : state->takeQueued(dropped)) state->report(m.message, m.stackTrace);
            if (dropped > 0) {
                hx::Log::info(std::to_string(dropped) + " more errors from other threads were not reported (over " +
                              std::to_string(kMaxQueued) + " in one frame)");
            }
        }
    }
};

ErrorReportHook::ErrorReportHook(std::string eventName, Info1Source info1) : state_(std::make_shared<State>()) {
    state_->eventName = std::move(eventName);
    state_->info1 = std::move(info1);
}

ErrorReportHook::~ErrorReportHook() { detach(); }

bool ErrorReportHook::handles(hx::LogType type) {
    return type == hx::LogType::Error || type == hx::LogType::Assert || type == hx::LogType::Exception;
}

std::string ErrorReportHook::echoLine(const std::string& logString, const std::string& stackTrace) {
    return "ERROR:" + logString + " \r\n---------\r\n  StackTrace:" + stackTrace;
}

void ErrorReportHook::attach(hx::Component& owner, MyAnalyticsCls* client) {
    detach();
    state_->owner = &owner;
    state_->client = client;
    {
        std::lock_guard lock(state_->mutex);
        state_->attached = true;
        state_->mainThread = std::this_thread::get_id();
    }
    state_->queueRoutine = owner.startRoutine(State::reportQueued(state_));
    // The receiver holds the state, not the hook, so a message being delivered while the hook goes away
    // never touches freed memory.
    std::weak_ptr<State> weak = state_;
    state_->receiver = hx::Log::addReceiver([weak](const hx::LogMessage& m) {
        if (auto state = weak.lock()) state->receive(m);
    });
}

void ErrorReportHook::detach() {
    if (state_->receiver != 0) {
        hx::Log::removeReceiver(state_->receiver);
        state_->receiver = 0;
    }
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->attached) return;
        state_->attached = false;
    }
    if (hx::Component* o = state_->owner.get(); o && state_->queueRoutine) o->stopRoutine(state_->queueRoutine);
    state_->queueRoutine = {};
    std::size_t dropped = 0;
    for (auto& m : state_->takeQueued(dropped)) hx::Log::info(echoLine(m.message, m.stackTrace));
    state_->owner.reset();
    state_->client.reset();
}

bool ErrorReportHook::attached() const {
    std::lock_guard lock(state_->mutex);
    return state_->attached;
}

void ErrorReportHook::HandleLog(const std::string& logString, const std::string& stackTrace, hx::LogType type) {
    state_->receive(hx::LogMessage{logString, stackTrace, type});
}

}  // namespace hexheal
