// The real window under Xvfb (label xvfb): the reference scene drawn through
// Graphs and grabbed from the X server equals the headless golden; titles,
// palette changes and input from xdotool reach the window and the queue;
// the run ends through stopwith with the UI thread joined.
// Run as: xvfb-run -a -s "-screen 0 1280x1024x24" ctest -L xvfb

#include "../guiharness.hpp"
#include "../plotfixture.hpp"
#include "../scenes.hpp"
#include "../stophelp.hpp"
#include "../windowhelp.hpp"
#include "platform/platform.hpp"
#include "platform/recio.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using platform::RawEvent;

namespace {

struct Xwin {
    Display* dpy = nullptr;
    Window win = 0;
    int x = 0, y = 0; // client origin on the screen
};

// The mapped top-level window of the given client size.
Window findwindow(Display* dpy, Window parent, int w, int h)
{
    Window root, par, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, parent, &root, &par, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned k = 0; k < n && !found; ++k) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, kids[k], &a) && a.map_state == IsViewable && a.width == w && a.height == h)
            found = kids[k];
        else
            found = findwindow(dpy, kids[k], w, h);
    }
    if (kids) XFree(kids);
    return found;
}

Xwin xwindow(int w, int h)
{
    Xwin x;
    x.dpy = XOpenDisplay(nullptr);
    if (!x.dpy) return x;
    for (int tries = 0; tries < 100 && !x.win; ++tries) {
        x.win = findwindow(x.dpy, DefaultRootWindow(x.dpy), w, h);
        if (!x.win) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Window child;
    if (x.win) XTranslateCoordinates(x.dpy, x.win, DefaultRootWindow(x.dpy), 0, 0, &x.x, &x.y, &child);
    return x;
}

platform::Rgb grab(const Xwin& x, int w, int h)
{
    platform::Rgb out;
    XSync(x.dpy, False);
    XImage* img = XGetImage(x.dpy, x.win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return out;
    out.w = w;
    out.h = h;
    out.px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    auto channel = [](unsigned long v, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            const unsigned long v = XGetPixel(img, xx, yy);
            const std::size_t k = (static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)) * 3;
            out.px[k] = channel(v, img->red_mask);
            out.px[k + 1] = channel(v, img->green_mask);
            out.px[k + 2] = channel(v, img->blue_mask);
        }
    XDestroyImage(img);
    return out;
}

std::string title(const Xwin& x)
{
    Atom name = XInternAtom(x.dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(x.dpy, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string t;
    if (XGetWindowProperty(x.dpy, x.win, name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        t.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return t;
}

// Publishes the canvas and waits until the window has shown it.
void show()
{
    const long n = platform::presented();
    platform::publish();
    ASSERT_TRUE(platform::waitpresented(n + 1, 5000));
}

void xdotool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0) << "xdotool is missing";
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::vector<std::string> collect(std::size_t want)
{
    std::vector<std::string> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
        RawEvent e;
        if (!platform::waitinput(5) || !platform::poll(e)) continue;
        std::string s;
        switch (e.kind) {
        case RawEvent::Move: s = "move " + std::to_string(e.x) + " " + std::to_string(e.y); break;
        case RawEvent::Press: s = "press " + std::to_string(e.x) + " " + std::to_string(e.y) + " b" + std::to_string(e.button); break;
        case RawEvent::Release: s = "release " + std::to_string(e.x) + " " + std::to_string(e.y) + " b" + std::to_string(e.button); break;
        case RawEvent::Char: s = "char " + std::to_string(e.code); break;
        default: continue;
        }
        if (!out.empty() && out.back() == s) continue;
        out.push_back(s);
    }
    return out;
}

struct RealWindow : ::testing::Test {
    static void SetUpTestSuite()
    {
        windowhelp::openwindow(720, 490, platform::Display::sdl);
        ASSERT_TRUE(platform::windowopen()) << "no window: is DISPLAY set (xvfb-run)?";
    }
    static void TearDownTestSuite() { platform::shutdown(); }
};

} // namespace

TEST_F(RealWindow, SceneEqualsTheHeadlessGolden)
{
    windowhelp::setpalette();
    scenes::basic();
    show();
    const Xwin x = xwindow(720, 490);
    ASSERT_TRUE(x.win);
    platform::Rgb want;
    ASSERT_TRUE(platform::readpng(std::string(VARDEL_SOURCE_DIR) + "/tests/golden/scene_basic.png", want));
    platform::Imagediff d;
    for (int tries = 0; tries < 20; ++tries) { // the X server may lag behind the present
        d = platform::compareimage(grab(x, 720, 490), std::string(VARDEL_SOURCE_DIR) + "/tests/golden/scene_basic.png", ".", "xvfb_scene_basic");
        if (d.same) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(d.same) << d.text;
    EXPECT_EQ(title(x), " VARDEL");
    XCloseDisplay(x.dpy);
}

TEST_F(RealWindow, PatternPlotEqualsTheHeadlessGolden)
{
    guiharness::mainlevel();
    plotfixture::goldenstate();
    plotfixture::draw(20.0, 35.0);
    show();
    const Xwin x = xwindow(720, 490);
    ASSERT_TRUE(x.win);
    const std::string golden = std::string(VARDEL_SOURCE_DIR) + "/tests/golden/patplot_full.png";
    platform::Imagediff d;
    for (int tries = 0; tries < 20; ++tries) {
        d = platform::compareimage(grab(x, 720, 490), golden, ".", "xvfb_patplot_full");
        if (d.same) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(d.same) << d.text;
    XCloseDisplay(x.dpy);
    windowhelp::setpalette();
}

TEST_F(RealWindow, TitleAndPaletteChanges)
{
    const Xwin x = xwindow(720, 490);
    ASSERT_TRUE(x.win);
    Graphs(15, 81, "Quartz and Talc ", 0, 0);
    std::string t;
    for (int tries = 0; tries < 50 && t != "Quartz and Talc"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        t = title(x);
    }
    EXPECT_EQ(t, "Quartz and Talc");

    windowhelp::setpalette();
    graphx[1] = 600, graphy[1] = 150, graphx[2] = 650, graphy[2] = 200;
    Graphs(0, 17, "", 13, 13);
    show();
    platform::canvas().setPaletteEntry(13, 63); // pure red
    show();
    platform::Rgb img;
    for (int tries = 0; tries < 20; ++tries) {
        img = grab(x, 720, 490);
        const std::size_t k = (175 * 720 + 625) * 3;
        if (img.px[k] == 255 && img.px[k + 1] == 0 && img.px[k + 2] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::size_t k = (175 * 720 + 625) * 3;
    EXPECT_EQ(img.px[k], 255);
    EXPECT_EQ(img.px[k + 1], 0);
    EXPECT_EQ(img.px[k + 2], 0);
    XCloseDisplay(x.dpy);
}

TEST_F(RealWindow, InputFromTheXServer)
{
    const Xwin x = xwindow(720, 490);
    ASSERT_TRUE(x.win);
    show();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the window takes input once mapped
    platform::clearinput();
    xdotool({"mousemove", std::to_string(x.x + 100), std::to_string(x.y + 120), "click", "1"});
    std::vector<std::string> mouse = collect(3);
    EXPECT_EQ(mouse, (std::vector<std::string>{"move 100 120", "press 100 120 b1", "release 100 120 b1"}));
    xdotool({"key", "Return", "type", "a"});
    EXPECT_EQ(collect(2), (std::vector<std::string>{"char 13", "char 97"}));
    XCloseDisplay(x.dpy);
}

TEST(RealWindowDeathTest, RunEndsThroughStopWithTheThreadJoined)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        asmain([] {
            windowhelp::openwindow(320, 200, platform::Display::sdl);
            if (!platform::windowopen()) std::exit(3);
            scenes::basic();
            platform::publish();
            recio::stopwith("OK");
        }),
        ::testing::ExitedWithCode(0), "");
}
