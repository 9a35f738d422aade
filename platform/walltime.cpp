// The system's local time (see display.hpp).
#include "platform/display.hpp"

#include <chrono>
#include <ctime>

namespace platform {

// One clock reading feeds both the calendar fields and the hundredths, so they cannot fall on
// different sides of a second boundary.
Datetime wallclock()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    Datetime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    // Truncated, not rounded: 987 ms gives 98, so the value cannot reach 100.
    d.hundredths = static_cast<int>(ms / 10);
    return d;
}

} // namespace platform
