// The sdl backend: one UI thread, started at the first window preparation,
// makes every SDL call (checked by an assertion in debug builds); the only
// call from the program thread is SDL_PushEvent, which wakes it.
//
// Sections: shared state; UI-thread work (window, frames, cursor, beep,
// events); the program thread's side.

#include "platform/sdlbackend.hpp"

#include "platform/display.hpp"

#ifdef VARDEL_HAVE_SDL

#include "platform/canvas.hpp"
#include "platform/input.hpp"
#include "platform/sdlevents.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef VARDEL_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform::sdl {

namespace {

// ---- shared state ----------------------------------------------------------

struct Frame {
    std::vector<std::uint8_t> indices;
    std::array<std::uint32_t, 256> palette{};
    int w = 0, h = 0;
};

struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> work; // run on the UI thread
    Frame frame;                            // the last published frame
    bool framenew = false;
    long presented = 0;
    bool quit = false;
    bool lost = false; // the window system went away; the UI thread is parked
};
Shared sh;

std::thread g_thread;
std::thread::id g_uiid;
Uint32 g_wake = 0; // user event type that wakes the UI thread

void uionly()
{
    assert(std::this_thread::get_id() == g_uiid && "SDL called off the UI thread");
}

// ---- UI-thread work --------------------------------------------------------

struct Ui {
    SDL_Window* win = nullptr;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* wait = nullptr;
    int askw = 0, askh = 0; // the client size last asked of the frame
    Frame shown;
};
Ui ui;

void draw()
{
    uionly();
    if (!ui.win || ui.shown.w <= 0) return;
    SDL_Surface* s = SDL_GetWindowSurface(ui.win);
    if (!s) return;
    Uint32 lut[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t v = ui.shown.palette[static_cast<std::size_t>(i)];
        lut[i] = SDL_MapRGB(s->format, sixtoeight(v), sixtoeight(v >> 8), sixtoeight(v >> 16));
    }
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const int w = std::min(s->w, ui.shown.w), h = std::min(s->h, ui.shown.h);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        const std::uint8_t* src = ui.shown.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ui.shown.w);
        if (bpp == 4) {
            auto* out = reinterpret_cast<Uint32*>(row);
            for (int x = 0; x < w; ++x) out[x] = lut[src[x]];
        } else {
            for (int x = 0; x < w; ++x) {
                const Uint32 v = lut[src[x]];
                std::memcpy(row + static_cast<std::ptrdiff_t>(x) * bpp, &v, static_cast<std::size_t>(bpp)); // little-endian
            }
        }
    }
    // A frame larger than the image (a size the window manager forced)
    // shows black beyond it, never what the surface held before.
    const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    SDL_Rect right{w, 0, s->w - w, s->h}, below{0, h, w, s->h - h};
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (right.w > 0) SDL_FillRect(s, &right, black);
    if (below.h > 0) SDL_FillRect(s, &below, black);
    SDL_UpdateWindowSurface(ui.win);
}

void takeframe()
{
    {
        std::lock_guard lock(sh.m);
        if (!sh.framenew) return;
        ui.shown = sh.frame;
        sh.framenew = false;
    }
    draw();
    {
        std::lock_guard lock(sh.m);
        ++sh.presented;
    }
    sh.cv.notify_all();
}

void openui(int w, int h, const std::string& title)
{
    uionly();
    ui.askw = w;
    ui.askh = h;
    if (!ui.win) {
        ui.win = SDL_CreateWindow(title.c_str(), 0, 0, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        if (!ui.win) {
            std::fprintf(stderr, "vardel: cannot open the window: %s\n", SDL_GetError());
            return;
        }
        ui.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        ui.wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        if (ui.arrow) SDL_SetCursor(ui.arrow);
        SDL_StartTextInput();
    } else {
        SDL_SetWindowSize(ui.win, w, h);
    }
}

// The window system's bell: SDL's audio is never started (a machine
// without sound would fill standard error at every window start).
void beepui()
{
    uionly();
#ifdef VARDEL_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (ui.win && SDL_GetWindowWMInfo(ui.win, &info) && info.subsystem == SDL_SYSWM_X11) {
        XBell(info.info.x11.display, 0);
        XFlush(info.info.x11.display);
    }
#endif
}

// A user's resize of the frame goes to the program, which opens its window
// again at a size within its limits (or puts the frame back); the sizes the
// program asked for itself come back as size changes too and are dropped.
void framesized(const SDL_WindowEvent& e)
{
    draw();
    if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED || (e.data1 == ui.askw && e.data2 == ui.askh)) return;
    pushinput({RawEvent::Resize, 0, e.data1, e.data2});
}

void closeui()
{
    uionly();
    if (ui.arrow) SDL_FreeCursor(ui.arrow);
    if (ui.wait) SDL_FreeCursor(ui.wait);
    if (ui.win) SDL_DestroyWindow(ui.win);
    ui = Ui{};
    SDL_Quit();
}

void parklost()
{
    {
        std::lock_guard lock(sh.m);
        sh.lost = true;
    }
    sh.cv.notify_all();
}

#ifdef VARDEL_HAVE_X11
// Xlib's connection to the server broke: it must not return (Xlib would end
// the process). The program thread is told as by the close button and ends
// the run; this thread stays parked until the process ends.
int xlost(::Display*)
{
    parklost();
    displaylost("the connection to the window system was lost");
    for (;;) ::pause();
}
#endif

void uiloop(std::promise<bool>* started, Size* bounds)
{
    g_uiid = std::this_thread::get_id();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    // The window surface is the X server's own image, never an accelerated texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "vardel: no window (SDL: %s); running without window\n", SDL_GetError());
        started->set_value(false);
        return;
    }
#ifdef VARDEL_HAVE_X11
    XSetIOErrorHandler(xlost);
#endif
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    *bounds = {r.w, r.h};
    g_wake = SDL_RegisterEvents(1);
    started->set_value(true);
    bool running = true;
    while (running) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) continue;
        do {
            if (e.type == g_wake) continue;
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) framesized(e.window);
            for (const RawEvent& r : translate(e)) pushinput(r);
        } while (SDL_PollEvent(&e));
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(sh.m);
            work.swap(sh.work);
            running = !sh.quit;
        }
        for (auto& job : work) job();
        takeframe();
    }
    closeui();
}

// ---- the program thread's side ------------------------------------------------

void wake()
{
    {
        std::lock_guard lock(sh.m);
        if (sh.lost) return;
    }
    SDL_Event e{};
    e.type = g_wake;
    SDL_PushEvent(&e);
}

void post(std::function<void()> job)
{
    {
        std::lock_guard lock(sh.m);
        sh.work.push_back(std::move(job));
    }
    wake();
}

// Runs job on the UI thread and waits for it, or until the window system
// is lost (the job then never runs or never ends).
void call(std::function<void()> job)
{
    bool done = false;
    post([&] {
        job();
        {
            std::lock_guard lock(sh.m);
            done = true;
        }
        sh.cv.notify_all();
    });
    std::unique_lock lock(sh.m);
    sh.cv.wait(lock, [&] { return done || sh.lost; });
}

} // namespace

bool start(Size& bounds)
{
    std::promise<bool> started;
    std::future<bool> ok = started.get_future();
    sh.quit = false;
    g_thread = std::thread(uiloop, &started, &bounds);
    if (!ok.get()) {
        g_thread.join();
        return false;
    }
    return true;
}

bool open(int w, int h, std::string_view title)
{
    bool ok = false;
    const std::string t(title);
    call([&] {
        openui(w, h, t);
        ok = ui.win != nullptr;
    });
    return ok;
}

void present(const std::vector<std::uint8_t>& indices, const std::array<std::uint32_t, 256>& palette, int w, int h)
{
    {
        std::lock_guard lock(sh.m);
        sh.frame.indices = indices;
        sh.frame.palette = palette;
        sh.frame.w = w;
        sh.frame.h = h;
        sh.framenew = true;
    }
    wake();
}

void title(std::string_view text)
{
    post([t = std::string(text)] {
        if (ui.win) SDL_SetWindowTitle(ui.win, t.c_str());
    });
}

void cursor(bool wait)
{
    post([wait] {
        SDL_Cursor* c = wait ? ui.wait : ui.arrow;
        if (c) SDL_SetCursor(c);
    });
}

void pointer(bool show)
{
    post([show] { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); });
}

void beep() { post(beepui); }

void fit(int w, int h)
{
    post([w, h] {
        if (!ui.win) return;
        ui.askw = w;
        ui.askh = h;
        SDL_SetWindowSize(ui.win, w, h);
    });
}

long presented()
{
    std::lock_guard lock(sh.m);
    return sh.presented;
}

bool waitpresented(long count, int timeoutms)
{
    std::unique_lock lock(sh.m);
    return sh.cv.wait_for(lock, std::chrono::milliseconds(timeoutms), [&] { return sh.presented >= count; });
}

void stop()
{
    if (!g_thread.joinable()) return;
    {
        std::lock_guard lock(sh.m);
        sh.quit = true;
        if (sh.lost) {
            g_thread.detach(); // parked for good
            return;
        }
    }
    wake();
    g_thread.join();
}

} // namespace platform::sdl

#endif
