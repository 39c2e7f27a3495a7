#include "platform/log.h"

#include <cxxabi.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <execinfo.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace hx {
namespace {

struct ReceiverEntry {
    Log::ReceiverId id;
    Log::Receiver fn;
};

// A lower rank is more severe. A message is echoed when its rank is at most echoRank, so a level
// of 3 prints everything but plain messages.
int severityRank(LogType t) {
    switch (t) {
        case LogType::Exception:
            return 0;
        case LogType::Error:
            return 1;
        case LogType::Assert:
            return 2;
        case LogType::Warning:
            return 3;
        case LogType::Log:
            return 4;
    }
    return 4;
}

// "error" gives 2, which lets exceptions (0), errors (1) and asserts (2) through; -1 lies below
// every rank and silences the echo. The match is exact, and an unset or unknown value echoes
// everything.
int initialEchoRank() {
    const char* env = std::getenv("HEXHEAL_LOG_LEVEL");
    if (!env) return 4;
    std::string_view v(env);
    if (v == "none") return -1;
    if (v == "error") return 2;
    if (v == "warning") return 3;
    return 4;
}

struct LogState {
    std::shared_mutex dispatchMutex;  // shared while delivering, exclusive while changing receivers
    std::vector<ReceiverEntry> receivers;
    std::atomic<Log::ReceiverId> nextId{1};
    std::atomic<int> echoRank{initialEchoRank()};
    // Separate from dispatchMutex, so that a receiver can still echo a message while its thread
    // holds the dispatch lock.
    std::mutex echoMutex;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

// Changes asked for by a receiver while this thread delivers a message wait until the delivery ends,
// because the delivering thread holds the receivers' lock shared.
struct PendingChanges {
    std::vector<ReceiverEntry> additions;
    std::vector<Log::ReceiverId> removals;
};
// Kept per thread: a message another thread writes meanwhile is still delivered in full.
thread_local int tDispatchDepth = 0;
// Points at a local of the running write(), so it must be null again before that call returns.
thread_local PendingChanges* tPending = nullptr;

}  // namespace

std::string_view logTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Log::info(std::string_view message) { write(LogType::Log, std::string(message)); }
void Log::warning(std::string_view message) { write(LogType::Warning, std::string(message)); }
void Log::error(std::string_view message) { write(LogType::Error, std::string(message)); }

void Log::write(LogType type, std::string message, std::string stackTrace) {
    auto& s = state();
    if (severityRank(type) <= s.echoRank.load(std::memory_order_relaxed)) {
        std::lock_guard lock(s.echoMutex);
        std::fprintf(stderr, "[%s] %s\n", std::string(logTypeName(type)).c_str(), message.c_str());
    }
    if (tDispatchDepth > 0) return;  // written by a receiver: echoed only

    LogMessage msg{std::move(message), {}, type};
    PendingChanges pending;
    {
        std::shared_lock lock(s.dispatchMutex);
        if (s.receivers.empty()) return;  // nobody to get the message, so no stack to take
        // Plain messages are the common case and nobody reads their trace; the others take the frames
        // now, and the names only when a receiver reads them.
        msg.stackTrace =
            stackTrace.empty() && type != LogType::Log ? StackTrace::capture(2) : StackTrace(std::move(stackTrace));
        ++tDispatchDepth;
        tPending = &pending;
        for (auto& r : s.receivers) {
            if (std::find(pending.removals.begin(), pending.removals.end(), r.id) != pending.removals.end()) continue;
            try {
                r.fn(msg);
            } catch (...) {
                // A receiver that throws must not take the writer down with it.
            }
        }
        tPending = nullptr;
        --tDispatchDepth;
    }
    if (!pending.additions.empty() || !pending.removals.empty()) {
        std::unique_lock lock(s.dispatchMutex);
        for (auto& a : pending.additions) s.receivers.push_back(std::move(a));
        for (auto id : pending.removals)
            std::erase_if(s.receivers, [id](const ReceiverEntry& e) { return e.id == id; });
    }
}

Log::ReceiverId Log::addReceiver(Receiver receiver) {
    auto& s = state();
    // The id is drawn before the branch, so a caller inside a delivery gets a valid id at once,
    // although the receiver joins the list later.
    ReceiverId id = s.nextId.fetch_add(1);
    if (tDispatchDepth > 0 && tPending) {
        tPending->additions.push_back({id, std::move(receiver)});
        return id;
    }
    std::unique_lock lock(s.dispatchMutex);
    s.receivers.push_back({id, std::move(receiver)});
    return id;
}

// Outside a delivery the exclusive lock waits for deliveries on other threads, so once this
// returns the receiver is no longer running or called. Inside a delivery it only notes the id, and
// other threads may still call the receiver until the outer write() applies the removal.
void Log::removeReceiver(ReceiverId id) {
    if (tDispatchDepth > 0 && tPending) {
        tPending->removals.push_back(id);
        return;
    }
    auto& s = state();
    std::unique_lock lock(s.dispatchMutex);
    std::erase_if(s.receivers, [id](const ReceiverEntry& e) { return e.id == id; });
}

void Log::setEchoLevel(LogType leastSevere) { state().echoRank = severityRank(leastSevere); }
void Log::setEchoEnabled(bool enabled) { state().echoRank = enabled ? 4 : -1; }

struct StackTrace::Frames {
    std::atomic<int> users{1};
    std::vector<void*> frames;
    std::once_flag named;
    std::string text;
    bool given = false;  // the text came with the message: nothing to name
};

StackTrace::StackTrace(std::string text) {
    if (text.empty()) return;
    frames_ = new Frames;
    frames_->text = std::move(text);
    frames_->given = true;
}

StackTrace::StackTrace(const StackTrace& other) : frames_(other.frames_) {
    if (frames_) frames_->users.fetch_add(1, std::memory_order_relaxed);
}

StackTrace::~StackTrace() {
    if (frames_ && frames_->users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete frames_;
}

#ifdef __EMSCRIPTEN__
// The browser's own stack, one frame a line (the page keeps function names in its wasm for this).
std::string Log::captureStackTrace(int skipFrames) {
    const int flags = EM_LOG_JS_STACK | EM_LOG_NO_PATHS;
    const int size = emscripten_get_callstack(flags, nullptr, 0);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    const int n = emscripten_get_callstack(flags, text.data(), size);
    text.resize(static_cast<std::size_t>(std::max(0, n)));
    while (!text.empty() && text.back() == '\0') text.pop_back();
    // The first lines are this function and the runtime's stack helpers.
    std::string out;
    std::size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (line++ >= skipFrames + 1) out.append(text, pos, end - pos).push_back('\n');
        pos = end + 1;
    }
    return out;
}

// The browser names its frames as it walks them: the text is taken at once.
StackTrace StackTrace::capture(int skipFrames) { return StackTrace(Log::captureStackTrace(skipFrames + 1)); }

const std::string& StackTrace::text() const {
    static const std::string none;
    return frames_ ? frames_->text : none;
}
#else
namespace {

// One line per frame: "binary(name+0x12) [0x...]" with the name demangled.
std::string nameFrames(void* const* frames, int n) {
    if (n <= 0) return {};
    char** symbols = ::backtrace_symbols(frames, n);
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string line = symbols ? symbols[i] : "?";
        auto open = line.find('(');
        auto plus = line.find('+', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled) {
                line = line.substr(0, open + 1) + demangled + line.substr(plus);
            }
            std::free(demangled);
        }
        out += line;
        out += '\n';
    }
    std::free(symbols);
    return out;
}

}  // namespace

std::string Log::captureStackTrace(int skipFrames) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    const int skip = std::clamp(skipFrames, 0, n);
    return nameFrames(frames + skip, n - skip);
}

StackTrace StackTrace::capture(int skipFrames) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    const int skip = std::clamp(skipFrames, 0, n);
    StackTrace out;
    out.frames_ = new Frames;
    out.frames_->frames.assign(frames + skip, frames + n);
    return out;
}

const std::string& StackTrace::text() const {
    static const std::string none;
    if (!frames_) return none;
    Frames& f = *frames_;
    std::call_once(f.named, [&f] {
        if (!f.given) f.text = nameFrames(f.frames.data(), static_cast<int>(f.frames.size()));
    });
    return f.text;
}
#endif

}  // namespace hx
