// The clock of every time-out and auto-repeat of the event wait: the time of
// day in hundredths of a second within the hour, 0 to 359999. Its users take
// differences of two readings modulo 360000.

#include "gui/gwin.hpp"

#include "base/clock.hpp"
#include "platform/platform.hpp"

namespace {

int withinhour(const clockreading& c) { return c.minute * 6000 + c.second * 100 + c.hundredths; }

} // namespace

int clock100()
{
    // A headless run reads its virtual clock through the wall-clock source.
    if (platform::virtualclock()) return withinhour(readclock());
    // Otherwise the monotonic clock counted on from the time of day of the
    // first reading: a change of the system clock never makes it jump.
    static const long long start = platform::now();
    static const int startofday = withinhour(readclock());
    return static_cast<int>((startofday + (platform::now() - start)) % 360000);
}
