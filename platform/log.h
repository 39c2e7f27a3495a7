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
#include <string>
#include <string_view>

namespace hx {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
// The numbers are the engine's log types as reports and receivers know them: they never move.
static_assert(static_cast<int>(LogType::Error) == 0 && static_cast<int>(LogType::Assert) == 1 &&
              static_cast<int>(LogType::Warning) == 2 && static_cast<int>(LogType::Log) == 3 &&
              static_cast<int>(LogType::Exception) == 4);

std::string_view logTypeName(LogType type);

struct LogMessage {
    std::string message;
    std::string stackTrace;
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
    // current one (plain messages carry none unless given).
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
