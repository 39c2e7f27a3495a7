#pragma once
// The engine's log: typed messages with stack traces, delivered to registered receivers from any thread
// and echoed to standard error.
//
// Receivers run on the thread that wrote the message, possibly several at once, so a receiver must be
// safe to call concurrently (guard its own state, or hand the message to the main thread through a queue).
// A receiver may write to the log itself: such nested messages are echoed but not delivered again, which
// keeps a receiver that logs from calling itself forever. A receiver may remove itself or others; once
// removeReceiver returns on another thread, the removed receiver is no longer running and never runs again.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace hx {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
// The numbers are the engine's log types as reports and receivers know them: they never move.
static_assert(static_cast<int>(LogType::Error) == 0 && static_cast<int>(LogType::Assert) == 1 &&
              static_cast<int>(LogType::Warning) == 2 && static_cast<int>(LogType::Log) == 3 &&
              static_cast<int>(LogType::Exception) == 4);

std::string_view logTypeName(LogType type);

// The stack a message was written from. The frames are taken when the message is written and named
// (symbols looked up and demangled) the first time someone reads the text: most messages are read by no
// one, and naming a stack costs far more than walking it. Copies share the frames and the named text,
// and reading it from several threads at once is safe.
class StackTrace {
public:
    StackTrace() = default;
    StackTrace(std::string text);  // a trace given as text (a caller's own, or none)
    StackTrace(const char* text) : StackTrace(std::string(text)) {}
    StackTrace(const StackTrace& other);
    StackTrace(StackTrace&& other) noexcept : frames_(std::exchange(other.frames_, nullptr)) {}
    StackTrace& operator=(StackTrace other) noexcept {
        std::swap(frames_, other.frames_);
        return *this;
    }
    ~StackTrace();
    // The calling thread's stack, less its `skipFrames` innermost frames.
    static StackTrace capture(int skipFrames);

    const std::string& text() const;
    operator const std::string&() const { return text(); }
    bool empty() const { return text().empty(); }
    friend bool operator==(const StackTrace& a, std::string_view b) { return a.text() == b; }
    friend std::ostream& operator<<(std::ostream& os, const StackTrace& t) { return os << t.text(); }

private:
    // Shared by count of its own rather than through a shared_ptr: a message can be written when the
    // process is out of file descriptors, when the sanitizers cannot check a new polymorphic type.
    struct Frames;
    Frames* frames_ = nullptr;
};

struct LogMessage {
    std::string message;
    StackTrace stackTrace;
    LogType type = LogType::Log;
};

class Log {
public:
    using Receiver = std::function<void(const LogMessage&)>;
    using ReceiverId = std::uint64_t;

    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    // Writes a message; for every type but plain Log an empty stack trace is replaced by the writer's
    // current one (plain messages carry none unless given). The stack is taken only when a receiver is
    // there to get the message, and named only when one reads it.
    static void write(LogType type, std::string message, std::string stackTrace = {});

    static ReceiverId addReceiver(Receiver receiver);
    static void removeReceiver(ReceiverId id);

    // Messages of this severity or worse are echoed to standard error. Severity order, worst first:
    // Exception, Error, Assert, Warning, Log. The default echoes everything; env HEXHEAL_LOG_LEVEL
    // ("error", "warning", "log", "none") sets the start value.
    static void setEchoLevel(LogType leastSevere);
    static void setEchoEnabled(bool enabled);

    // A stack trace of the calling thread, one frame per line.
    static std::string captureStackTrace(int skipFrames = 1);
};

}  // namespace hx
