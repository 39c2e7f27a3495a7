#pragma once
// A calendar date and time as the save files keep it: 100-nanosecond ticks since 0001-01-01
// 00:00:00 in the low 62 bits and the kind in the top two bits (0 unspecified, 1 UTC, 2 local;
// 3 is a local time inside the repeated hour at the end of daylight-saving time, read as local).
// The 64-bit value is stored unchanged so a file reads and writes back bit for bit.

#include <compare>
#include <cstdint>

namespace hexheal {

class DateTime {
public:
    enum class Kind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

    static constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    // The last tick of 9999-12-31, the latest date the platform accepts.
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    static constexpr DateTime fromRaw(std::uint64_t raw) { return DateTime(raw); }
    static constexpr DateTime fromTicks(std::int64_t ticks, Kind kind, bool ambiguousDst = false) {
        std::uint64_t top = ambiguousDst ? 3 : static_cast<std::uint64_t>(kind);
        return DateTime((static_cast<std::uint64_t>(ticks) & kTicksMask) | (top << 62));
    }
    // The device's local calendar time now, kind Local (what a win records).
    static DateTime nowLocal();

    constexpr std::uint64_t raw() const { return raw_; }
    constexpr std::int64_t ticks() const { return static_cast<std::int64_t>(raw_ & kTicksMask); }
    constexpr Kind kind() const {
        std::uint64_t top = raw_ >> 62;
        return top == 0 ? Kind::Unspecified : top == 1 ? Kind::Utc : Kind::Local;
    }
    constexpr bool ambiguousDst() const { return (raw_ >> 62) == 3; }

    // Days since 0001-01-01 of the calendar date (ticks only), for same-day comparisons.
    constexpr std::int64_t dayNumber() const { return ticks() / (kTicksPerSecond * 86400); }

    // Date-times compare by their ticks only, whatever their kind.
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.ticks() == b.ticks(); }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.ticks() <=> b.ticks(); }

private:
    constexpr explicit DateTime(std::uint64_t raw) : raw_(raw) {}
    std::uint64_t raw_ = 0;
};

}  // namespace hexheal
