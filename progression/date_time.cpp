#include "progression/date_time.h"

#include <chrono>
#include <ctime>

namespace hexheal {

DateTime DateTime::nowLocal() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    // The local wall-clock reading, counted as if it were UTC, gives the local ticks.
    std::int64_t localSecs = static_cast<std::int64_t>(timegm(&local));
    auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
    std::int64_t ticks = kUnixEpochTicks + localSecs * kTicksPerSecond + sub.count() / 100;
    return fromTicks(ticks, Kind::Local);
}

}  // namespace hexheal
