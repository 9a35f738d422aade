/*
 * Keeps the chosen backend, window state, canvas, clock and log in one global state, and passes
 * window requests on to SDL when that backend has a window open. decide() settles the backend on
 * first need and reads the environment settings with it. Drawing collects on the canvas and
 * reaches the window when publish() hands over pixels and palette. Title, cursor, pointer, beep
 * and fit requests are logged whether or not a window exists, so a headless run can be checked by
 * its log.
 */
#include "platform/display.hpp"

#include "platform/hooks.hpp"
#include "platform/sdlbackend.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct State {
    bool decided = false;
    Display display = Display::none;
    // Either flag keeps screensize() from calling sdl::start() again; shutdown() clears the first.
    bool sdlstarted = false, sdlfailed = false;
    Size screen;
    bool open = false;
    Canvas canvas;
    long long clock = 0; // virtual hundredths since the base
    Datetime base;
    std::string snapdir = ".", golden, logpath;
    bool logtext = false;
    std::vector<std::string> log;
    std::FILE* logfile = nullptr;
    bool logstarted = false; // the log file was truncated once this run
    std::chrono::steady_clock::time_point lastpublish{};
};
State g;

// Installed by the pieces above at static initialisation: plain pointers,
// set before any dynamic initialiser can run.
Hook headlesshook = nullptr;
// The reset hooks, made on first use: the pieces install theirs from their
// own static initialisers, whose order the language leaves open.
std::vector<Hook>& resethooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

std::string envor(const char* name, const std::string& dflt)
{
    // A variable set to an empty text counts as unset.
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : dflt;
}

// Writes t after all six fields have parsed, so a malformed text leaves the caller's default
// untouched.
bool parseclock(const std::string& s, Datetime& t)
{
    Datetime r;
    double sec = 0;
    if (std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%lf", &r.year, &r.month, &r.day, &r.hour, &r.minute, &sec) != 6) return false;
    // Rounding the whole value before splitting it keeps the two parts consistent: 59.999 becomes
    // 6000, thus second 60 and hundredths 0, which virtualtime() carries into the next minute.
    const long long hs = std::llround(sec * 100.0);
    r.second = static_cast<int>(hs / 100);
    r.hundredths = static_cast<int>(hs % 100);
    t = r;
    return true;
}

void readsettings()
{
    g.snapdir = envor("VARDEL_SNAPDIR", ".");
    g.golden = envor("VARDEL_GOLDEN", "");
    g.logpath = envor("VARDEL_LOG", "");
    g.logtext = envor("VARDEL_LOG_TEXT", "") == "1";
    g.screen = {1280, 1024};
    const std::string scr = envor("VARDEL_SCREEN", "");
    int w = 0, h = 0;
    // Both numbers must parse and be positive: "800x600" is taken, while "800" or "0x600" leaves
    // the default set above.
    if (!scr.empty() && std::sscanf(scr.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) g.screen = {w, h};
    g.base = Datetime{};
    const std::string clk = envor("VARDEL_CLOCK", "");
    if (!clk.empty() && !parseclock(clk, g.base)) std::fprintf(stderr, "vardel: VARDEL_CLOCK \"%s\" is not YYYY-MM-DDTHH:MM:SS.hh\n", clk.c_str());
}

void decide()
{
    if (g.decided) return;
    // Set before the hook below runs, so that a call from the hook back into decide() returns at
    // once instead of recursing.
    g.decided = true;
    const std::string v = envor("VARDEL_DISPLAY", "auto");
    if (v == "none") {
        g.display = Display::none;
    } else if (v == "headless") {
        g.display = Display::headless;
    } else if (v == "sdl") {
        g.display = Display::sdl;
    } else {
        // Any unrecognised value ends up here too and is treated like "auto".
        const bool desk = !envor("DISPLAY", "").empty() || !envor("WAYLAND_DISPLAY", "").empty();
        g.display = desk ? Display::sdl : Display::none;
    }
    readsettings();
    // Runs last, so the hook finds the screen, clock base and paths already read.
    if (g.display == Display::headless && headlesshook) headlesshook();
}

} // namespace

void onheadless(Hook h) { headlesshook = h; }

void ondisplayreset(Hook h)
{
    resethooks().push_back(h);
}

Display display()
{
    decide();
    return g.display;
}

// The old log file is closed before the settings are read again, because the path may change; the
// next logged line then starts its file afresh. The reset hooks come last and see the new state
// complete. The headless hook is left to decide().
void setdisplay(Display d)
{
    if (g.logfile) std::fclose(g.logfile);
    g.log.clear();
    g.logfile = nullptr;
    g.logstarted = false;
    g.decided = true;
    g.display = d;
    g.open = false;
    g.canvas = Canvas{};
    g.clock = 0;
    readsettings();
    for (Hook hook : resethooks()) hook();
}

void redecide()
{
    setdisplay(Display::none);
    // Must follow setdisplay(), which marks the choice as made.
    g.decided = false;
}

Size screensize()
{
    decide();
    switch (g.display) {
    case Display::none:
        return {};
    case Display::headless:
        return g.screen;
    case Display::sdl:
        // One failed start is remembered, so later calls answer {0, 0} without trying again. On
        // success the bounds SDL reports replace the size from VARDEL_SCREEN.
        if (!g.sdlstarted && !g.sdlfailed) {
            Size b;
            g.sdlstarted = sdl::start(b);
            g.sdlfailed = !g.sdlstarted;
            if (g.sdlstarted) g.screen = b;
        }
        return g.sdlstarted ? g.screen : Size{};
    }
    return {};
}

bool openwindow(int w, int h)
{
    decide();
    if (w <= 0 || h <= 0) return false;
    if (g.display == Display::none) return false;
    if (g.display == Display::sdl) {
        // screensize() is what starts SDL, so it has to come before sdl::open().
        if (screensize().w == 0) return false;
        if (!sdl::open(w, h, " VARDEL")) return false;
    }
    // Taken before the flag is set: the title is logged for a new window, while a resize logs just
    // the "open" line.
    const bool first = !g.open;
    g.open = true;
    g.canvas.resize(w, h);
    if (first) logevent("title  VARDEL");
    logevent("open " + std::to_string(w) + " " + std::to_string(h));
    publish();
    return true;
}

bool windowopen() { return g.open; }

Canvas& canvas() { return g.canvas; }

void publish()
{
    // Stamped even when no window is there to present to, so publishdue() measures from the last
    // request.
    g.lastpublish = std::chrono::steady_clock::now();
    if (g.open && g.display == Display::sdl) sdl::present(g.canvas.indices(), g.canvas.palette(), g.canvas.width(), g.canvas.height());
}

void publishdue()
{
    if (g.display != Display::sdl || !g.open) return;
    // Limits a busy caller to about 33 frames a second: 20 ms after a publish nothing happens, at
    // 30 ms the canvas goes out. Skipped drawing stays on the canvas for the next publish.
    if (std::chrono::steady_clock::now() - g.lastpublish >= std::chrono::milliseconds(30)) publish();
}

long presented() { return g.display == Display::sdl ? sdl::presented() : 0; }
bool waitpresented(long count, int timeoutms) { return g.display == Display::sdl && sdl::waitpresented(count, timeoutms); }

void settitle(std::string_view title)
{
    logevent("title " + std::string(title));
    if (g.open && g.display == Display::sdl) sdl::title(title);
}

void setcursor(bool wait)
{
    logevent(wait ? "cursor wait" : "cursor arrow");
    if (g.open && g.display == Display::sdl) sdl::cursor(wait);
}

void showpointer(bool show)
{
    logevent(show ? "pointer show" : "pointer hide");
    if (g.open && g.display == Display::sdl) sdl::pointer(show);
}

void beep(int hz, int ms)
{
    logevent("beep " + std::to_string(hz) + " " + std::to_string(ms));
    if (g.open && g.display == Display::sdl) sdl::beep();
}

void fitframe()
{
    logevent("fit " + std::to_string(g.canvas.width()) + " " + std::to_string(g.canvas.height()));
    if (g.open && g.display == Display::sdl) sdl::fit(g.canvas.width(), g.canvas.height());
}

long long now()
{
    decide();
    if (g.display == Display::headless) return g.clock;
    using namespace std::chrono;
    // Milliseconds are cut to hundredths, 1239 ms giving 123. The starting point of a steady clock
    // is arbitrary, so just differences between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

bool virtualclock() { return display() == Display::headless; }

void advanceclock(long long hundredths)
{
    // Zero and negative steps are ignored, so the virtual clock cannot be moved backwards here.
    if (hundredths > 0 && virtualclock()) g.clock += hundredths;
}

Datetime virtualtime()
{
    decide();
    using namespace std::chrono;
    const sys_days day0 = year_month_day{year{g.base.year}, month{static_cast<unsigned>(g.base.month)}, std::chrono::day{static_cast<unsigned>(g.base.day)}};
    // Hundredths since midnight of the base day. With the base at 10:00 this is 3600000; a clock
    // advanced by 14 hours adds 5040000, making 8640000, exactly one day. So days is 1, rest is 0
    // and the result is midnight of the following day. Going through sys_days leaves month lengths
    // and leap years to chrono.
    const long long hs0 = ((g.base.hour * 60LL + g.base.minute) * 60 + g.base.second) * 100 + g.base.hundredths;
    const long long hs = hs0 + g.clock;
    const long long days = hs / 8640000, rest = hs % 8640000;
    const year_month_day ymd{day0 + std::chrono::days{days}};
    Datetime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(rest / 360000);
    t.minute = static_cast<int>(rest / 6000 % 60);
    t.second = static_cast<int>(rest / 100 % 60);
    t.hundredths = static_cast<int>(rest % 100);
    return t;
}

// The opener's reaper thread logs too.
static std::mutex logmutex;

void logevent(std::string_view line)
{
    // Comes before the lock because decide() can run the headless hook, and a hook that logs would
    // block on a mutex this thread already holds.
    decide();
    const std::lock_guard<std::mutex> lock(logmutex);
    g.log.emplace_back(line);
    if (!g.logpath.empty()) {
        if (!g.logfile) {
            // The first opening after a reset truncates; if shutdown() has closed the file since,
            // a later line reopens it for appending and keeps what was written.
            g.logfile = std::fopen(g.logpath.c_str(), g.logstarted ? "a" : "w");
            g.logstarted = true;
        }
        if (g.logfile) {
            std::fwrite(line.data(), 1, line.size(), g.logfile);
            std::fputc('\n', g.logfile);
            // Flushed line by line, so the file is current even when the run ends abruptly.
            std::fflush(g.logfile);
        }
    }
}

const std::vector<std::string>& eventlog() { return g.log; }
void clearlog()
{
    // Empties the list in memory; lines already in the log file stay there.
    const std::lock_guard<std::mutex> lock(logmutex);
    g.log.clear();
}
bool logtexts()
{
    decide();
    return g.logtext;
}

std::string snapdir()
{
    decide();
    return g.snapdir;
}

std::string goldendir()
{
    decide();
    return g.golden.empty() ? g.snapdir : g.golden;
}

// Each resource is released under its own flag or pointer, which is then cleared, so a second call
// finds nothing to do. logstarted stays set on purpose of the append rule in logevent().
void shutdown()
{
    if (g.sdlstarted) {
        sdl::stop();
        g.sdlstarted = false;
    }
    g.open = false;
    if (g.logfile) {
        std::fclose(g.logfile);
        g.logfile = nullptr;
    }
}

} // namespace platform
