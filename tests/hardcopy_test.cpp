// The hard-copy dialog reached by Ctrl-P at a wait: the name prompt and its
// proposal, the overwrite question, white and black backgrounds, and the
// failures.

#include "filehelp.hpp"
#include "guiharness.hpp"
#include "tmpdir.hpp"

#include "base/cmdfile.hpp"
#include "app/workflow.hpp"
#include "records/pattern.hpp"
#include "gui/crosshair.hpp"
#include "gui/gwin.hpp"
#include "gui/hardcopy.hpp"
#include "gui/events.hpp"
#include "gui/menus.hpp"
#include "gui/msgbox.hpp"
#include "platform/recio.hpp"
#include "gui/palette.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace guiharness;
namespace fs = std::filesystem;

namespace {

// Controls of the dialogs on their levels: the prompt's OK 3 and Cancel 4;
// the choice dialog's options 2 and 3, OK 4; the overwrite box's YES 2, NO 3,
// Cancel 4.
const std::string kOk = "ctl 3\n", kWhite = "key <Enter>\n", kBlack = "ctl 3\nctl 4\n";
// The box that names the file written, answered.
const std::string kSaved = "key <Enter>\n";
const std::string kClear = "key <End>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\n";

// Ctrl-P at a wait of the main window, then the script; the wait itself ends
// with a click outside every control.
void hardcopy(const std::string& script, void (*draw)() = nullptr)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    unsetenv("VARDEL_LOG_TEXT");
    if (draw) draw();
    jobfiles[9] = "t1.bmp";
    platform::clearlog();
    try {
        // The click after the dialogs reaches the wait: none is swallowed.
        const auto r = run("key <Ctrl-P>\n" + script + "click 700 470\n", 1);
        EXPECT_EQ(r[0].ctl, 0);
        EXPECT_EQ(r[0].x, 700);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << "stop: " << s.text;
    }
    EXPECT_EQ(winlevel, 1);
}

int count(const std::string& what)
{
    int n = 0;
    for (const std::string& l : platform::eventlog()) n += l.find(what) != std::string::npos;
    return n;
}

// A box said text; its lines are joined and blanks do not count, since a
// long file name may be broken anywhere.
bool boxsaid(const std::string& text)
{
    auto squeezed = [](std::string t) {
        std::erase_if(t, [](char c) { return c == ' ' || c == '|'; });
        return t;
    };
    for (const std::string& l : platform::eventlog())
        if (l.rfind("msgbox ", 0) == 0 && squeezed(l).find(squeezed(text)) != std::string::npos) return true;
    return false;
}

void drawblackline() { drawline(100, 100, 600, 300, 0); }

// The pixels of a 24-bit BMP as the format lays them out: a 54-byte header,
// rows from the bottom up, each pixel blue, green, red, each row padded to a
// multiple of four bytes. An empty picture when the header says otherwise.
platform::Rgb bmppixels(const std::string& b)
{
    auto word = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || word(10, 4) != 54 || word(14, 4) != 40 || word(28, 2) != 24)
        return {};
    const std::size_t w = word(18, 4), h = word(22, 4), row = (w * 3 + 3) / 4 * 4;
    if (word(2, 4) != b.size() || b.size() != 54 + row * h) return {};
    platform::Rgb img{static_cast<int>(w), static_cast<int>(h), {}};
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t at = 54 + (h - 1 - y) * row + 3 * x;
            img.px.insert(img.px.end(), {static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]),
                                         static_cast<std::uint8_t>(b[at])});
        }
    return img;
}

// The drawing area of the main level: the snapshot's first 460 rows.
platform::Rgb drawingarea(const platform::Rgb& whole)
{
    platform::Rgb part{whole.w, 460, {}};
    part.px.assign(whole.px.begin(), whole.px.begin() + static_cast<std::ptrdiff_t>(part.w) * part.h * 3);
    return part;
}

// The colour (0xRRGGBB) of pixel (x, y) of a picture.
int pixel(const platform::Rgb& img, int x, int y)
{
    const std::size_t k = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x));
    return img.px[k] * 65536 + img.px[k + 1] * 256 + img.px[k + 2];
}

struct Plotcall {
    int calls = 0, first = 0, last = 0;
    double tmin = 0, tmax = 0;
};
Plotcall plotcall;

// The pattern plot's double: a known white line.
void plotdouble(int, int& first, int& last, double tmin, double tmax, double&, int)
{
    plotcall = {plotcall.calls + 1, first, last, tmin, tmax};
    drawline(100, 100, 600, 300, 15);
}

} // namespace

// White: the screen as shown with its body background white; the box names
// the file, and the next click goes to the wait again.
TEST(Hardcopy, WhiteBackgroundSavesTheScreenOnWhite)
{
    tmpdir::Here here;
    openmain();
    drawblackline();
    platform::Rgb want = snap();
    const int body = winscheme[1][kBodyBack];
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (platform::canvas().pixel(x, y) == body)
                std::fill_n(want.px.begin() + 3 * (static_cast<std::ptrdiff_t>(y) * want.w + x), 3, 255);
    const platform::Rgb before = snap();
    hardcopy("key <Enter>\n" + kWhite + kSaved, drawblackline);
    EXPECT_EQ(count("\"Information needed \""), 0); // the title is drawn, not logged as a box
    EXPECT_GE(count("Enter File Name to save image"), 1);
    EXPECT_GE(count("\"t1.bmp\""), 1);
    EXPECT_GE(count("White background"), 1);
    EXPECT_TRUE(boxsaid("\"Information\" \"Image saved in file : " + (here.root / "t1.bmp").string()));
    ASSERT_TRUE(fs::exists("t1.bmp"));
    const platform::Rgb saved = bmppixels(filehelp::slurp("t1.bmp"));
    const platform::Rgb area = drawingarea(want);
    EXPECT_EQ(saved.w, area.w);
    EXPECT_EQ(saved.h, area.h);
    EXPECT_TRUE(saved.px == area.px);
    EXPECT_EQ(pixel(saved, 50, 400), 0xffffff);
    EXPECT_EQ(pixel(saved, 350, 200), 0);
    EXPECT_TRUE(snap().px == before.px);
}

TEST(Hardcopy, AnExistingFileIsProposedAnewAndAskedAbout)
{
    tmpdir::Here here;
    filehelp::writefile(here.root / "t1.bmp", "old");
    // NO prompts again with the same proposal; Cancel then saves nothing.
    hardcopy(kClear + "key \"t1.bmp\"\nkey <Enter>\nctl 3\nctl 4\n");
    EXPECT_EQ(count("Enter File Name to save image"), 2);
    EXPECT_GE(count("\"t101.bmp\""), 2);
    EXPECT_EQ(count("msgbox \"W A R N I N G  . . .\" \"File t1.bmp exists: overwrite ?\""), 1);
    EXPECT_EQ(filehelp::slurp("t1.bmp"), "old");
    EXPECT_FALSE(fs::exists("t101.bmp"));
    // YES overwrites.
    hardcopy(kClear + "key \"t1.bmp\"\nkey <Enter>\nctl 2\n" + kWhite + kSaved);
    EXPECT_NE(filehelp::slurp("t1.bmp"), "old");
}

TEST(Hardcopy, TypedNames)
{
    tmpdir::Here here;
    // An empty name beeps and asks again; blanks are squeezed out.
    hardcopy(kClear + "key <Enter>\n" + kClear + "key \"a b c.bmp\"\nkey <Enter>\n" + kWhite + kSaved);
    EXPECT_GE(count("beep 100 100"), 1);
    EXPECT_EQ(count("Enter File Name to save image"), 2);
    EXPECT_TRUE(fs::exists("abc.bmp"));
    // Only 20 characters are taken.
    hardcopy(kClear + "key \"abcdefghijklmnop.bmpXYZ\"\nkey <Enter>\n" + kWhite + kSaved);
    EXPECT_TRUE(fs::exists("abcdefghijklmnop.bmp"));
}

TEST(Hardcopy, BlackBackgroundRedrawsThePlotAndPutsEverythingBack)
{
    tmpdir::Here here;
    GuiServices saved = guisvc;
    guisvc.patplot = plotdouble;
    plotcall = {};
    tthrange = {5.0, 105.0, 0.02};
    obspattern.npts = 5001;
    imgredraw = {};
    imgredraw.tthmin = 10.0;
    imgredraw.tthmax = 20.0;
    openmain();
    const platform::Rgb before = snap();
    const std::uint32_t p0 = platform::canvas().paletteEntry(0), p1 = platform::canvas().paletteEntry(1);
    plotcolours[11] = 4;
    plotcolours[12] = 5;
    hardcopy("key <Enter>\n" + kBlack + kSaved);
    guisvc = saved;
    EXPECT_EQ(plotcall.calls, 1);
    EXPECT_EQ(plotcall.first, 251);
    EXPECT_EQ(plotcall.last, 751);
    EXPECT_EQ(plotcall.tmin, 10.0);
    EXPECT_EQ(plotcall.tmax, 20.0);
    ASSERT_TRUE(fs::exists("t1.bmp"));
    const platform::Rgb bmp = bmppixels(filehelp::slurp("t1.bmp"));
    EXPECT_EQ(pixel(bmp, 50, 400), 0);         // black paper
    EXPECT_EQ(pixel(bmp, 350, 200), 0xffffff); // the line
    EXPECT_EQ(platform::canvas().paletteEntry(0), p0);
    EXPECT_EQ(platform::canvas().paletteEntry(1), p1);
    EXPECT_EQ(plotcolours[11], 4);
    EXPECT_EQ(plotcolours[12], 5);
    EXPECT_EQ(curscheme, 1);
    EXPECT_EQ(clearinner, 0);
    EXPECT_TRUE(snap().px == before.px);
}

TEST(Hardcopy, Failures)
{
    tmpdir::Here here;
    // A file that cannot be written: the box says so, and nothing appears.
    hardcopy(kClear + "key \"nodir/t1.bmp\"\nkey <Enter>\n" + kWhite + "key <Enter>\n");
    EXPECT_EQ(count("msgbox \"W A R N I N G ...\" \" Cannot write file nodir/t1.bmp\""), 1);
    EXPECT_FALSE(fs::exists("nodir"));

    // Ctrl-P inside a message box: no slot to keep the screen, so only a
    // beep; the box stays and is answered.
    openmain();
    platform::clearlog();
    platform::loadscript("key <Ctrl-P>\nkey <Enter>\n");
    int result = 0;
    msgbox("Question", "Go on?", 0, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count("beep 100 100"), 2); // the box's own, and Ctrl-P's
    EXPECT_EQ(count("Enter File Name to save image"), 0);
}

TEST(Hardcopy, GoldenPrompt)
{
    tmpdir::Here here;
    hardcopy("snap hardcopy_prompt\nkey <Enter>\n" + std::string("snap hardcopy_choice\n") + kWhite + kSaved);
    for (const char* name : {"hardcopy_prompt", "hardcopy_choice"}) {
        platform::Rgb img;
        ASSERT_TRUE(platform::readpng(std::string(name) + ".png", img));
        const platform::Imagediff d = platform::compareimage(
            img, std::string(VARDEL_SOURCE_DIR) + "/tests/golden/" + name + ".png", ".", name);
        EXPECT_TRUE(d.same) << name << ": " << d.text;
    }
}

// Ctrl-P while the main bar tracks the pointer: the dialogs answer the mouse,
// and the bar goes on tracking afterwards.
TEST(Hardcopy, OverTheTrackingMenuBarTheDialogsTakeClicks)
{
    tmpdir::Here here;
    openmain();
    menusaved.fill(0);
    menustage = 5;
    menustate = Menustate{};
    jobfiles[9] = "t1.bmp";
    // The prompt's OK, then "White background" and OK of the choice, all by
    // the mouse; a click resumes; then a choice from the bar.
    platform::loadscript("key <Ctrl-P>\nctl 3\nctl 2\nctl 4\nkey <Enter>\nmenu \"File\" \"Exit\"\n");
    int item = 0;
    try {
        menubar(41, item);
    } catch (const recio::Stop& s) {
        ADD_FAILURE() << "stop: " << s.text;
    }
    EXPECT_EQ(item, 19);
    EXPECT_EQ(menutrack, 1);
    EXPECT_TRUE(fs::exists("t1.bmp"));
    menutrack = 0;
}

// A drawn crosshair keeps the window marked as being drawn: the dialog
// leaves that mark as it found it.
TEST(Hardcopy, TheCrosshairsMarkIsPutBack)
{
    struct Case {
        int state, waitafter;
    };
    for (const Case c : {Case{-1, 0}, Case{1, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.state);
        tmpdir::Here here;
        openmain();
        jobfiles[9] = "t1.bmp";
        plotcursor = Plotcursor{};
        plotcursor.state = c.state;
        waitflagoff();
        platform::loadscript("key <Enter>\n" + kWhite + kSaved);
        int status = 0;
        saveimage(status);
        EXPECT_TRUE(fs::exists("t1.bmp"));
        EXPECT_EQ(waitflag, c.waitafter);
        plotcursor = Plotcursor{};
    }
}
