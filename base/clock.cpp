/*
 * Supplies dates, times and waits from one replaceable source: the text routines read through
 * readclock, which takes the installed source or else the system clock. cputime stands apart,
 * measuring on the steady clock against marks kept in file-level variables, so a replaced source
 * or a changed wall clock does not alter its figures. delayhs either sleeps or moves the virtual
 * clock on.
 */
#include "base/clock.hpp"

#include "base/listing.hpp"
#include "platform/display.hpp"

#include <chrono>
#include <thread>

namespace {

clocksource g_source = nullptr;

const auto g_start = std::chrono::steady_clock::now();
double g_lastcpu = 0.0;
double g_totalcpu = 0.0;

clockreading reading(const platform::Datetime& t)
{
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
}

clockreading systemclock() { return reading(platform::wallclock()); }

// The headless display's virtual clock as a wall clock.
clockreading virtualreading() { return reading(platform::virtualtime()); }

} // namespace

void setclocksource(clocksource source) { g_source = source; }

clockreading readclock()
{
    // A headless run installs its virtual clock the first time the time is read.
    if (!g_source && platform::virtualclock()) setclocksource(virtualreading);
    return g_source ? g_source() : systemclock();
}

void timeofday(std::string& text)
{
    const clockreading c = readclock();
    text = "At " + fmti(c.hour, 2) + ":" + fmti(c.minute, 2) + ":" + fmti(c.second, 2) + " ";
    // Example: 1:02:03 and 50 hundredths gives 3600 + 120 + 3 + 0.5 = 3723.5.
    todseconds = c.hour * 3600.0 + c.minute * 60.0 + c.second + c.hundredths / 100.0;
}

void datestamp(std::string& text)
{
    const clockreading c = readclock();
    text = "   " + fmti(c.day, 2) + "/" + fmti(c.month, 2) + "/" + fmti(c.year, 4) + " at " +
           fmti(c.hour, 2) + ":" + fmti(c.minute, 2) + ":" + fmti(c.second, 2);
}

void cputime(std::string_view name, int n)
{
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
    // g_lastcpu starts at 0, so the first call reports the whole time since g_start; later calls
    // cover only the span since the previous one.
    const double diff = now - g_lastcpu;
    g_lastcpu = now;
    g_totalcpu += diff;
    const std::string shown(name.substr(0, static_cast<std::size_t>(n < 0 ? 0 : n)));
    listline("");
    listline(" Routine: " + shown + fmtf(diff, 10, 1) + " seconds CPU time");
    listline(" Routine: " + shown + fmtf(g_totalcpu, 10, 1) + " seconds CPU time");
}

void delayhs(int n)
{
    // Zero and negative waits return before either clock is touched.
    if (n <= 0) return;
    if (platform::virtualclock())
        platform::advanceclock(n); // a headless run never sleeps
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(10L * n));
}
