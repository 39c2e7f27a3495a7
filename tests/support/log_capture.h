/*
 * A receiver registered for the object's lifetime copies each log message, with the id of the
 * thread delivering it, into a list guarded by a mutex. Readers work on a copy taken under that
 * lock, so they can run while other threads log. ErrorCapture narrows the same capture to error
 * messages.
 */
#pragma once
// Collects what reaches the engine's log while it lives.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

struct CapturedLine {
    hx::LogType type;
    std::string message;
    std::string stackTrace;
    std::thread::id thread;
};

class LogCapture {
public:
    LogCapture() {
        id_ = hx::Log::addReceiver([this](const hx::LogMessage& m) {
            std::lock_guard lock(mutex_);
            lines_.push_back({m.type, m.message, m.stackTrace, std::this_thread::get_id()});
        });
    }
    // Unregisters before the members are destroyed, since the receiver writes to lines_ through
    // this.
    ~LogCapture() { hx::Log::removeReceiver(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLine> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // lines() takes the non-recursive mutex itself, so it must not already be held here.
        for (auto& l : lines()) out.push_back(l.message);
        return out;
    }
    // The messages of one type, in order.
    std::vector<std::string> messagesOf(hx::LogType type) const {
        std::vector<std::string> out;
        for (auto& l : lines())
            if (l.type == type) out.push_back(l.message);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    hx::Log::ReceiverId id_ = 0;
    mutable std::mutex mutex_;
    std::vector<CapturedLine> lines_;
};

// Collects the error lines only.
class ErrorCapture {
public:
    std::vector<std::string> lines() const { return log_.messagesOf(hx::LogType::Error); }

private:
    LogCapture log_;
};
