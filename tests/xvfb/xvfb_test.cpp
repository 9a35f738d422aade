// The real window under Xvfb (label xvfb): the reference scene drawn through
// Graphs and grabbed from the X server equals the headless golden; titles,
// palette changes and input from xdotool reach the window and the queue;
// the run ends through stopwith with the UI thread joined; a beep starts no
// audio; the program on the bundled example under an X server of its own
// keeps its smallest window and ends with status 1 when that server stops.
// Run as: xvfb-run -a -s "-screen 0 1280x1024x24" ctest -L xvfb

#include "../filehelp.hpp"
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
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The window is checked from outside the platform layer. A test draws and publishes through the
// platform calls, then opens its own connection to the same X server to find the window by its
// client size and read its pixels or title, or to aim xdotool at it. The RealWindow tests share
// one 720 by 490 window, with its canvas and palette, for the whole suite. The last test instead
// forks the program on an X server it started, follows it through its event log and then stops
// that server. Server, UI thread and program run on their own time, so results are polled with a
// limit.
extern char** environ;

using platform::RawEvent;

namespace {

// A null dpy means no connection and a zero win means no window was found. The struct does not
// close dpy; the tests that take one call XCloseDisplay.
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
        // IsViewable requires the ancestors to be mapped too. A window that does not match is
        // searched in turn, so the client window is also found when a window manager has put it
        // inside a frame.
        if (XGetWindowAttributes(dpy, kids[k], &a) && a.map_state == IsViewable && a.width == w && a.height == h)
            found = kids[k];
        else
            found = findwindow(dpy, kids[k], w, h);
    }
    if (kids) XFree(kids);
    return found;
}

// Polls up to 100 times with 20 ms pauses, about two seconds, because the window may not be mapped
// yet. On failure win stays 0, which the callers assert on.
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
    // The window's own corner (0, 0) in root coordinates is the offset that the input test adds,
    // since xdotool's mousemove takes screen positions.
    if (x.win) XTranslateCoordinates(x.dpy, x.win, DefaultRootWindow(x.dpy), 0, 0, &x.x, &x.y, &child);
    return x;
}

// Copies the client area into packed RGB bytes, row by row from the top. The result has no pixels
// when the X server refuses the image.
platform::Rgb grab(const Xwin& x, int w, int h)
{
    platform::Rgb out;
    // This only settles requests made on this connection. Drawing that arrives over the window's
    // own connection may still be on its way, so callers grab again until the image fits.
    XSync(x.dpy, False);
    XImage* img = XGetImage(x.dpy, x.win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return out;
    out.w = w;
    out.h = h;
    out.px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    // Moves the mask down to bit 0 and scales the value to 0..255, so any visual depth compares
    // with the golden. With mask 0xF800 the shift is 11 and the mask becomes 31: a stored 31 gives
    // 255 and 16 gives 16 * 255 / 31 = 131. A zero mask gives 0, with 1 as the divisor.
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

// Returns the UTF-8 title as n bytes, or an empty string when the property is not there. The
// length 1024 is in 32-bit units, so up to 4096 bytes are read.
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
    // The count is taken before publishing. Taken afterwards, it could already include the new
    // frame, and the wait would then be for one more that nobody publishes.
    const long n = platform::presented();
    platform::publish();
    ASSERT_TRUE(platform::waitpresented(n + 1, 5000));
}

void xdotool(const std::vector<std::string>& args, const std::string& display = "")
{
    std::vector<char*> argv;
    // The list is complete before pointers into it are taken, because a later push_back could move
    // the strings and leave argv dangling. The same holds for env and envp.
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // An inherited DISPLAY is dropped when another one is given, so the child sees just one entry.
    // With an empty display the environment passes unchanged.
    for (char** e = environ; *e; ++e)
        if (display.empty() || std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()), 0) << "xdotool is missing";
    int status = 0;
    // Waiting for xdotool to finish keeps successive calls in order.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Gathers events as text until there are want of them or five seconds have passed. A timeout
// returns a shorter list, so the caller's comparison shows what did arrive.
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
        // Equal neighbours count once: two "move 100 120" in a row become one entry, so repeated
        // motion reports do not use up want.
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
    // Twenty tries 100 ms apart give the server about two seconds; after that the last difference
    // is reported.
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
    // The window outlives this test, so the palette is set again for the tests that follow.
    windowhelp::setpalette();
}

TEST_F(RealWindow, TitleAndPaletteChanges)
{
    const Xwin x = xwindow(720, 490);
    ASSERT_TRUE(x.win);
    // The title goes in with a trailing blank and is expected back without it. No frame is
    // published before the poll, so the title must arrive by itself.
    Graphs(15, 81, "Quartz and Talc ", 0, 0);
    std::string t;
    for (int tries = 0; tries < 50 && t != "Quartz and Talc"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        t = title(x);
    }
    EXPECT_EQ(t, "Quartz and Talc");

    windowhelp::setpalette();
    // The corners span 600..650 by 150..200, so the pixel tested below, (625, 175), is the middle
    // of the box. Its byte offset is (175 * 720 + 625) * 3 = 379875.
    graphx[1] = 600, graphy[1] = 150, graphx[2] = 650, graphy[2] = 200;
    Graphs(0, 17, "", 13, 13);
    show();
    // The box has already been shown in its old colour and is not drawn again. Only the palette
    // entry changes, so a red pixel proves that colours are looked up anew for a published frame.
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
    // Drops events queued before the click, such as earlier pointer motion, which would otherwise
    // take places in collect(3).
    platform::clearinput();
    xdotool({"mousemove", std::to_string(x.x + 100), std::to_string(x.y + 120), "click", "1"});
    std::vector<std::string> mouse = collect(3);
    EXPECT_EQ(mouse, (std::vector<std::string>{"move 100 120", "press 100 120 b1", "release 100 120 b1"}));
    // One xdotool run chains both commands, so Return (13) comes before the letter a (97).
    xdotool({"key", "Return", "type", "a"});
    EXPECT_EQ(collect(2), (std::vector<std::string>{"char 13", "char 97"}));
    XCloseDisplay(x.dpy);
}

TEST(RealWindowDeathTest, RunEndsThroughStopWithTheThreadJoined)
{
    // The threadsafe style starts the test binary afresh for the child instead of going on from a
    // bare fork, which would carry over locks but not the threads holding them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        asmain([] {
            windowhelp::openwindow(320, 200, platform::Display::sdl);
            // Status 3 makes a window that did not open fail the expected status 0, so the test
            // cannot pass without one.
            if (!platform::windowopen()) std::exit(3);
            scenes::basic();
            platform::publish();
            recio::stopwith("OK");
        }),
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RealWindow, BeepStartsNoAudio)
{
    // The dummy driver initialises without a sound device. Without it, a failed start on a machine
    // with no audio could look the same as no start at all.
    setenv("SDL_AUDIODRIVER", "dummy", 1); // audio that would start if asked
    platform::beep(400, 50);
    show();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    unsetenv("SDL_AUDIODRIVER");
}

namespace {

namespace fs = std::filesystem;

// An X server of the test's own, which the test stops.
struct Xserver {
    pid_t pid = 0;
    std::string name; // ":N", empty when Xvfb cannot start

    // With -displayfd the server picks a free display number itself and writes it, with a newline,
    // once it is ready. Reading "57" therefore gives the name ":57" and also serves as the wait
    // for start-up.
    Xserver()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool started = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) == 0;
        // The parent's copy of the write end must be closed, or the read below would block forever
        // if Xvfb ended without writing a number.
        close(fds[1]);
        std::string number;
        char c = 0;
        while (started && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    void stop()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // Clearing pid makes a second stop harmless, so the destructor may follow an explicit
        // call.
        pid = 0;
    }
    ~Xserver() { stop(); }
};

// The bundled example with the window, in a scratch folder with a copy of
// the shipped data as home.
struct Example {
    fs::path root, work;
    Example()
    {
        std::string tmpl = (fs::temp_directory_path() / "vardel-xvfb-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        work = root / "work";
        fs::create_directories(work);
        fs::copy(fs::path(VARDEL_SOURCE_DIR) / "data", root / "home");
        for (const auto& e : fs::directory_iterator(fs::path(VARDEL_SOURCE_DIR) / "examples/cfz"))
            fs::copy_file(e.path(), work / e.path().filename());
        std::string text = filehelp::slurp(work / "cfz.vdl");
        // Erases up to and including the first newline, so the program opens its window. For
        // "%nowindow" the newline is at 9 and ten characters go.
        text.erase(0, text.find('\n') + 1); // "%nowindow"
        filehelp::writefile(work / "cfz.vdl", text);
    }
    ~Example()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The parent returns at once with the child's pid, which the caller must reap. The child
    // redirects its output, sets its environment and becomes the program; statuses 97 and 99 mark
    // a failed chdir or exec.
    pid_t start(const std::string& display) const
    {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        const int out = ::open((root / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(work.c_str()) != 0) _exit(97);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("VARDEL_DISPLAY", "sdl", 1);
        setenv("VARDEL_FONT", "cell", 1);
        setenv("VARDEL_HOME", (root / "home").c_str(), 1);
        setenv("VARDEL_LOG", (root / "events.log").c_str(), 1);
        setenv("VARDEL_LOG_TEXT", "1", 1);
        // The inherited file belongs to the outer server that xvfb-run started, not to this one.
        unsetenv("XAUTHORITY");
        setenv("LSAN_OPTIONS", "suppressions=" VARDEL_SOURCE_DIR "/tools/lsan.supp", 1);
        execl(VARDEL_BINARY, VARDEL_BINARY, "cfz", static_cast<char*>(nullptr));
        _exit(99);
    }
    // Waits until count lines of the event log begin with head.
    bool waitlog(const std::string& head, int count, int seconds) const
    {
        // The whole log is read again on each pass, so count is a total since the program started:
        // a prompt that has come back needs 2, not 1.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int n = 0;
            for (const auto& l : filehelp::linesof(root / "events.log")) n += l.rfind(head, 0) == 0;
            if (n >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

// The program's process: killed when the test leaves it running.
struct Child {
    pid_t pid = 0;
    ~Child()
    {
        // A failed fork leaves -1 here, and kill with 0 or -1 would signal whole groups of
        // processes.
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The exit status, or -1 when it has not ended within seconds.
    int exitwithin(int seconds)
    {
        for (int k = 0; k < seconds * 10; ++k) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // The process is reaped now and its number may be reused, so the destructor must
                // not signal it.
                pid = 0;
                // Death by a signal is reported above 128, for example 137 for SIGKILL, and so
                // cannot be mistaken for the expected status 1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
};

} // namespace

// Tools > Presentation > Window Size, then OK, in window pixels.
const std::vector<std::pair<int, int>> kToMinimize{{155, 12}, {170, 78}, {270, 190}, {272, 235}};

// Window Size > OK with the preselected Minimize keeps the start-up window
// and the program answers; the X server stopped while the program waits at
// the prompt ends the run with status 1 and the listing written to the end.
TEST(RealProgram, MinimizeThenTheServerStops)
{
    // Destruction runs in reverse: the program is killed first, then its folder is removed, and
    // the server stops last.
    Xserver x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    const Example ex;
    Child program{ex.start(x.name)};
    const std::string prompt = "status1 Press";
    ASSERT_TRUE(ex.waitlog(prompt, 1, 120)) << "no prompt";
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the window takes input once mapped
    // Tools > Presentation > Window Size, then OK.
    for (const auto& [px, py] : kToMinimize) {
        // The window pixels are used as screen positions with no origin added, so the window has
        // to sit at the screen's top left corner.
        xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"}, x.name);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(ex.waitlog("text 190 125 0 \"Minimize\"", 1, 20)) << "no Window Size dialog";
    ASSERT_TRUE(ex.waitlog(prompt, 2, 20)) << "the prompt did not come back after OK";
    // stop returns only after the server has ended, so the sixty seconds below are all for the
    // program's reaction.
    x.stop();
    EXPECT_EQ(program.exitwithin(60), 1);
    const auto err = filehelp::linesof(ex.root / "stderr.txt");
    EXPECT_NE(std::find(err.begin(), err.end(), "vardel: the connection to the window system was lost; the run ends"), err.end());
    int opens = 0;
    for (const auto& l : filehelp::linesof(ex.root / "events.log"))
        if (l.rfind("open ", 0) == 0) {
            ++opens;
            EXPECT_EQ(l, "open 720 490");
        }
    // A second "open" line would mean that OK had opened the window anew instead of keeping it.
    EXPECT_EQ(opens, 1);
    // The listing ends as the data step left it at the prompt.
    auto listing = filehelp::linesof(ex.work / "cfz.out");
    while (!listing.empty() && listing.back().empty()) listing.pop_back();
    // Guards the size() - 2 index below, which would wrap around on a shorter listing.
    ASSERT_GE(listing.size(), 2u);
    EXPECT_EQ(listing[listing.size() - 2], "                      Ncounts        =    7251");
    EXPECT_EQ(listing.back(), "                     ---------------------------");
}
