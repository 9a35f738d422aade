#pragma once
// The display: which backend runs, the window and its canvas, frames,
// the clock, the event log and the end of the platform.

#include "platform/canvas.hpp"
#include "platform/size.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// VARDEL_DISPLAY: "none", "headless", "sdl" or "auto" (the default: sdl when
// DISPLAY or WAYLAND_DISPLAY is set, else none). Decided at the first call.
enum class Display { none, headless, sdl };
Display display();
// Tests: choose the backend in-process (re-reads the headless variables and
// resets window, canvas, log, clock and queue). Not for the sdl backend.
void setdisplay(Display d);
// Tests: forget the choice; the next call decides again from the environment.
void redecide();

// Prepares the window system (the first call starts the sdl UI thread) and
// returns the usable screen: the display bounds, or VARDEL_SCREEN (default
// 1280x1024) in headless mode; {0, 0} when no window can open.
Size screensize();

// Creates the window with a client area of w x h (title " VARDEL"), or
// resizes the existing one; the canvas is resized and cleared. Logs "open W H".
bool openwindow(int w, int h);
bool windowopen();

// The canvas the program draws on (program thread only).
Canvas& canvas();

// Hands a copy of the canvas to the window. publishdue() publishes when
// 30 ms have passed since the last publish (wall clock).
void publish();
void publishdue();
// Frames the UI thread has presented so far (sdl; tests wait on it).
long presented();
bool waitpresented(long count, int timeoutms);

// Window title (logged "title TEXT"), cursor ("cursor wait|arrow"),
// pointer ("pointer show|hide") and beep ("beep F MS").
void settitle(std::string_view title);
void setcursor(bool wait);
void showpointer(bool show);
void beep(int hz, int ms);

// Puts the window's frame back to the size of the canvas (logged "fit W H"),
// where the user resized it to a size the program does not take.
void fitframe();

// The clock in hundredths of a second: the virtual clock in headless mode
// (moved only by advanceclock), a monotonic clock otherwise.
long long now();
bool virtualclock();
void advanceclock(long long hundredths);
// Date and time of the virtual clock: VARDEL_CLOCK (default
// 2001-01-01T10:00:00.00) plus what it has advanced.
struct Datetime {
    int year = 2001, month = 1, day = 1, hour = 10, minute = 0, second = 0, hundredths = 0;
};
Datetime virtualtime();
// The system's local time now, hundredths from the milliseconds.
Datetime wallclock();

// Event log: one line per event, kept in memory and appended to VARDEL_LOG.
void logevent(std::string_view line);
const std::vector<std::string>& eventlog();
void clearlog();
bool logtexts(); // VARDEL_LOG_TEXT=1: every text of the window is logged

// Headless settings.
std::string snapdir();   // VARDEL_SNAPDIR, default "."
std::string goldendir(); // VARDEL_GOLDEN, default snapdir()

// Ends the platform at the end of the run: posts quit to the UI thread and
// joins it. Safe to call more than once and without a window.
void shutdown();

} // namespace platform
