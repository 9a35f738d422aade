#pragma once
// Clock services: the wall clock (which tests may replace), the time-of-day
// and date texts of the listing and window title, the elapsed-time lines of
// the refinement, and a wait in hundredths of a second.

#include <string>
#include <string_view>

struct clockreading {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

using clocksource = clockreading (*)();

// Replaces the wall clock; nullptr brings back the system's local time.
void setclocksource(clocksource source);
clockreading readclock();

// Seconds since midnight of the last timeofday call.
inline double todseconds = 0.0;

// "At hh:mm:ss " (12 characters, fields of 2 columns without leading zeros).
void timeofday(std::string& text);

// "   dd/mm/yyyy at hh:mm:ss" (25 characters, no leading zeros).
void datestamp(std::string& text);

// Writes the time since the previous call and the running total to the
// listing as " Routine: " lines; the first n characters of name are shown.
// Time is measured on a monotonic clock from program start.
void cputime(std::string_view name, int n);

// Returns after n hundredths of a second.
void delayhs(int n);
