// Screen save and restore, the crosshair over the plot, the status line and
// the BMP image of a screen rectangle, on a headless window opened by the
// window start-up.

#include "starthelp.hpp"

#include "gui/colours.hpp"
#include "gui/savebmp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

using starthelp::countlogged;
using starthelp::logged;
using starthelp::px;

namespace {

// Drives the drawing code on a headless canvas and judges it by the palette indices read back and
// by lines in the platform event log. Opened starts the window and then empties the log, so the
// counts in a test cover that test's own calls; the screen, crosshair, status line and picture
// fixtures build on it. Saved screens form a stack in scrstack: the crosshair occupies slots there
// while it is drawn, and keepimage works outside it. The status line tests also follow the message
// held in statmsg, and the picture tests compare RGB values looked up through the palette.
struct Opened : starthelp::Started {
    void SetUp() override
    {
        Started::SetUp();
        gwinstart();
        // A fatal failure in SetUp keeps googletest from running the test body, so no body runs
        // without an open window.
        ASSERT_EQ(grafopen, 1);
        platform::clearlog();
    }
};

// Returns a copy, so a result taken before a drawing call stays valid for comparison after it.
// These are palette indices, not colours: a palette change alone does not show up here.
std::vector<std::uint8_t> pixels() { return platform::canvas().indices(); }

// ---- screen save -------------------------------------------------------------------

struct ScreenSave : Opened {};

// Mode 1 of scrsave pushes a rectangle and mode 2 pops one. The stack holds four, so the fifth
// push and the fifth pop must both return false, print a message and beep. The pops pass zero
// coordinates and still bring back the full screen, so the rectangle comes from the stored image.
TEST_F(ScreenSave, FiveNestedSavesAndRestores)
{
    std::vector<std::vector<std::uint8_t>> screens;
    testing::internal::CaptureStdout();
    for (int level = 1; level <= 5; ++level) {
        screens.push_back(pixels());
        const bool stored = scrsave(0, 0, 719, 484, 1);
        EXPECT_EQ(stored, level <= 4) << level;
        // Dialog 5 is drawn although its store failed. The first restore therefore removes dialogs
        // 4 and 5 together.
        fillbox(50 * level, 40 * level, 50 * level + 200, 40 * level + 100, 0, level); // the dialog
    }
    EXPECT_EQ(countlogged("beep 300 300"), 1);
    const std::vector<std::uint8_t> fifth = pixels();
    // Closing the five: the fifth restore finds nothing.
    for (int level = 5; level >= 1; --level) {
        const bool restored = scrsave(0, 0, 0, 0, 2);
        EXPECT_EQ(restored, level >= 2) << level;
        // Restores bring back the screens under dialogs 4, 3, 2, 1 in turn.
        if (level >= 2) {
            // screens[k] was taken before dialog k + 1. At level 5 the pop returns the fourth
            // stored image, screens[3], which is the screen under dialog 4; at level 2 it returns
            // screens[0].
            EXPECT_TRUE(pixels() == screens[static_cast<std::size_t>(level - 2)]) << level;
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " no more buffers to store image\n no buffers to restore\n");
    EXPECT_EQ(countlogged("beep 300 300"), 2);
    (void)fifth;
}

// Slots count from 1. Two stores fill slots 1 and 2, the restore frees 2, and the next store must
// take 2 again instead of going on to 3.
TEST_F(ScreenSave, StoreStoreRestoreStoreTakesSlotTwo)
{
    ASSERT_TRUE(scrsave(0, 0, 10, 10, 1));
    ASSERT_TRUE(scrsave(0, 0, 10, 10, 1));
    ASSERT_TRUE(scrsave(0, 0, 0, 0, 2));
    EXPECT_TRUE(scrstack.full[1]);
    EXPECT_FALSE(scrstack.full[2]);
    ASSERT_TRUE(scrsave(0, 0, 10, 10, 1));
    EXPECT_TRUE(scrstack.full[2]);
    EXPECT_FALSE(scrstack.full[3]);
}

// keepimage has its own storage: mode 1 keeps a rectangle and mode 2 puts it back. It must work
// while a scrsave image is pending, without changing which slots are full.
TEST_F(ScreenSave, KeptImageLeavesTheStackAloneAndRestoresExactly)
{
    ASSERT_TRUE(scrsave(0, 0, 719, 484, 1));
    const auto stack = scrstack.full;
    fillbox(100, 100, 300, 200, 3, 9);
    const auto before = pixels();
    keepimage(90, 90, 310, 210, 1);
    fillbox(0, 0, 719, 484, 0, 5);
    keepimage(90, 90, 310, 210, 2);
    EXPECT_EQ(scrstack.full, stack);
    // The first two points are opposite corners of the kept rectangle, so both edges count as
    // inside. Rows are 720 pixels wide: point 90,90 is index 90 * 720 + 90 = 64890.
    for (auto [x, y] : {std::pair{90, 90}, {310, 210}, {200, 150}, {100, 100}})
        EXPECT_EQ(px(x, y), before[static_cast<std::size_t>(y * 720 + x)]) << x << "," << y;
    // One column outside the rectangle on either side must still show the overpainting in colour
    // 5, so the restore does not spill over.
    EXPECT_EQ(px(89, 90), 5);
    EXPECT_EQ(px(311, 210), 5);
}

// ---- crosshair ---------------------------------------------------------------------

struct Crosshair : Opened {
    // Static because recordinfo has no object to write to. It outlives a single test, so SetUp has
    // to clear it.
    static inline std::vector<std::array<int, 3>> infos;
    static void recordinfo(int x, int y, int ev) { infos.push_back({x, y, ev}); }
    void SetUp() override
    {
        Opened::SetUp();
        infos.clear();
        guisvc.pointinfo = recordinfo;
        // Something under the crosshair that it must give back.
        for (int k = 0; k < 20; ++k) drawline(0, 20 * k, 719, 20 * k + 30, k % 16);
        pickmode = 1;
        plotcursor.mode = 2;
        // State 1 means that no crosshair is on the screen; crosshair() turns it to -1 when it
        // draws and crosshairoff() turns it back to 1.
        plotcursor.state = 1;
    }
    // Sets the position first, because crosshair() takes it from plotcursor and gets just the
    // event as an argument. That event is handed on to the pointinfo service.
    static void moveto(int x, int y, int ev = 333)
    {
        plotcursor.x = x;
        plotcursor.y = y;
        crosshair(ev);
    }
};

TEST_F(Crosshair, MovesWithoutTraceAndErasesToTheScreenBefore)
{
    const auto before = pixels();
    const int fg = winscheme[1][5];
    // A row of winstack.inner runs left, top, right, bottom.
    const int yt = winstack.inner[1][1], yb = winstack.inner[1][3];
    const int xl = winstack.inner[1][0], xr = winstack.inner[1][2];
    const std::array<int, 2> places[] = {{300, 200}, {310, 250}, {500, 100}};
    for (auto [x, y] : places) {
        moveto(x, y);
        EXPECT_EQ(plotcursor.state, -1);
        EXPECT_TRUE(scrstack.full[1] && scrstack.full[2]);
        for (int yy = yt; yy <= yb - 14; ++yy) ASSERT_EQ(px(x, yy), fg) << x << "," << yy;
        // The canvas has columns 0 to 719, so the right end is capped at 720 in case the window's
        // inner edge lies beyond it.
        for (int xx = xl; xx < std::min(xr, 720); ++xx) ASSERT_EQ(px(xx, y), fg) << xx << "," << y;
    }
    // The pointer leaves the plot: the input routine erases the crosshair.
    crosshairoff();
    // Compared with the screen before the first move, so a trace left by any of the three
    // positions would show here.
    EXPECT_TRUE(pixels() == before);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(scrstack.full[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(plotcursor.mode, 2) << "the cursor mode stays";
    EXPECT_EQ(plotcursor.state, 1);
    const std::vector<std::array<int, 3>> want = {{300, 200, 333}, {310, 250, 333}, {500, 100, 333}};
    EXPECT_EQ(infos, want);
}

// A second call at the same place must not redraw, yet the new event, 3 instead of 1, still has to
// reach pointinfo.
TEST_F(Crosshair, SamePositionOnlyPassesThePointInformation)
{
    moveto(300, 200, 1);
    const auto drawn = pixels();
    moveto(300, 200, 3);
    EXPECT_TRUE(pixels() == drawn);
    EXPECT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos.back()[2], 3);
}

TEST_F(Crosshair, ClearsThePointInformationStrip)
{
    // A tool's level with a band above its drawing area, as the plot tools open.
    winlevel = 2;
    winstack.outer[2][0] = 0, winstack.outer[2][1] = 0, winstack.outer[2][2] = 719, winstack.outer[2][3] = 484;
    winstack.inner[2][0] = 0, winstack.inner[2][1] = 60, winstack.inner[2][2] = 719, winstack.inner[2][3] = 440;
    winstack.frametype[2] = 0;
    moveto(300, 200);
    fillbox(2, 34, 717, 57, 0, 14); // the information shown in the strip
    // Set by hand because recordinfo, standing in for the real service, draws nothing and leaves
    // this flag alone.
    infoshown = 1;
    crosshairoff();
    EXPECT_EQ(infoshown, 0);
    const int s = statusgeom.stripheight;
    // The strip sits just above the drawing area, whose top is 60. Its bottom row is 57, and its
    // top row follows from the strip height.
    const int y1 = 60 - s + 1, y2 = 60 - 3;
    EXPECT_EQ(px(2, y1), winscheme[1][3]) << "sunken: dark top";
    EXPECT_EQ(px(717, y2), winscheme[1][1]) << "sunken: light bottom";
    EXPECT_EQ(px(300, (y1 + y2) / 2), winscheme[1][2]) << "empty";
}

// ---- status line --------------------------------------------------------------------

struct StatusLine : Opened {};

// The arguments after the text are the count done and the total. With 5 of 10 the bar reaches
// column 617, and with 10 of 10 it reaches 708; the pixel after each end must stay free of the bar
// colour.
TEST_F(StatusLine, ProgressBarText)
{
    const int bar = winscheme[2][6];
    statusbar("Cycle 1", 0, 0);
    EXPECT_TRUE(logged("status1 Cycle 1"));
    statusbar("Cycle 5", 5, 10);
    EXPECT_EQ(px(617, 470), bar);
    EXPECT_NE(px(618, 470), bar);
    EXPECT_EQ(px(528, 470), bar);
    statusbar("Cycle 10", 10, 10);
    EXPECT_EQ(px(708, 470), bar);
    EXPECT_NE(px(709, 470), bar);
    EXPECT_EQ(statwidth, 716) << "narrowed for the text field only";
    starthelp::expectgolden("statusline_progress");
}

// A total of 0 gives no fraction to show, so a count of 3 must leave the strip exactly as the same
// text without a count left it.
TEST_F(StatusLine, NoBarWithoutACount)
{
    statusbar("Cycle 1", 0, 0);
    const auto before = pixels();
    statusbar("Cycle 1", 3, 0);
    EXPECT_TRUE(pixels() == before);
}

TEST_F(StatusLine, BlankTextRedrawsAnEmptyStripAndKeepsTheMessage)
{
    statusbar("Rp = 12.5", 0, -1);
    // A copy, so the comparison is with the message before the second call and not with the live
    // statmsg.
    const Statmsg kept = statmsg;
    statusbar("", 0, -1);
    EXPECT_EQ(statmsg.text, kept.text);
    EXPECT_EQ(statmsg.count, kept.count);
    EXPECT_EQ(px(300, 472), winscheme[1][2]) << "the text is gone";
}

// Two limits apply in turn: 100 characters are cut to the first 80 for storage, and the drawn text
// is then the end of those 80. If 60 fitted, the line would show characters 20 to 79, counted from
// 0.
TEST_F(StatusLine, LongMessagesKeepTheirFirst80Characters)
{
    std::string t;
    // The letters run through the alphabet, so a piece shifted by one character does not match.
    for (int k = 0; k < 100; ++k) t += static_cast<char>('a' + k % 26);
    Graphs(2, 44, "", 0, 0); // the fixed font, 8 pixels a character: 80 do not fit the text field
    statusbar(t, 0, 0);
    EXPECT_EQ(statmsg.count, 80);
    EXPECT_EQ(statmsg.text, t.substr(0, 80));
    const std::string& line = platform::eventlog().back();
    ASSERT_EQ(line.rfind("status1 ", 0), 0u) << line;
    const std::string shown = line.substr(8);
    EXPECT_LT(shown.size(), 80u);
    EXPECT_EQ(t.substr(80 - shown.size(), shown.size()), shown) << "the tail that fits";
}

// With winmode 0 neither call may draw, and the second text must not replace the stored one. The
// blank after "first" belongs to the padding of the stored text.
TEST_F(StatusLine, NothingWithoutWindowMode)
{
    statusbar("first", 0, -1);
    winmode = 0;
    const auto before = pixels();
    statusbar("second", 0, -1);
    statprompt();
    EXPECT_TRUE(pixels() == before);
    EXPECT_EQ(statmsg.text.substr(0, 6), "first ");
}

// The message is stored padded to 80 with its real length, 27, beside it. Drawing it uses up the
// show flag.
TEST_F(StatusLine, SecondStrip)
{
    statmsg.text = padto("Click the background points", 80);
    statmsg.count = 27;
    statmsg.show = 1;
    statprompt2();
    EXPECT_TRUE(logged("status2 Click the background points"));
    EXPECT_EQ(statmsg.show, 0);
}

// ---- palette entries, BMP images, the clock ----------------------------------------

struct Pictures : Opened {};

// A 24-bit BMP as RGB rows, top down (tests only: the layout the writer uses,
// bottom-up rows padded to 4 bytes, BGR).
platform::Rgb readbmp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // BMP numbers are little-endian. The top byte is made unsigned before the shift, since
    // shifting a value of 128 or more by 24 would not fit an int.
    auto u32 = [&](std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24; };
    platform::Rgb img;
    // 54 bytes are the file header of 14 and the info header of 40. Anything shorter, without the
    // BM mark or not 24-bit comes back with no pixels added.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 24) return img;
    const unsigned off = u32(10);
    img.w = static_cast<int>(u32(18));
    const auto h = static_cast<std::int32_t>(u32(22));
    img.h = h < 0 ? -h : h;
    // Rounds the row length up to a multiple of 4: width 101 needs 303 bytes and takes 304, while
    // the 100 used below needs exactly 300.
    const std::size_t stride = (static_cast<std::size_t>(img.w) * 3 + 3) / 4 * 4;
    for (int y = 0; y < img.h; ++y) {
        // A positive height means the bottom row comes first, so with 50 rows y = 0 is read from
        // row 49. A negative height means top down.
        const std::size_t row = h < 0 ? static_cast<std::size_t>(y) : static_cast<std::size_t>(img.h - 1 - y);
        for (int x = 0; x < img.w; ++x) {
            const std::size_t at = off + row * stride + static_cast<std::size_t>(x) * 3;
            img.px.push_back(b[at + 2]);
            img.px.push_back(b[at + 1]);
            img.px.push_back(b[at]);
        }
    }
    return img;
}

// Both corners belong to the rectangle: 10 to 109 is 100 columns and 10 to 59 is 50 rows. Image
// point x, y is therefore screen point x + 10, y + 10.
TEST_F(Pictures, SavedRectangleEqualsTheScreen)
{
    for (int k = 0; k < 12; ++k) drawline(0, 7 * k, 200, 7 * k + 40, k);
    const std::string file = (files.dir / "shot.bmp").string();
    ASSERT_TRUE(savebmp(file, 10, 10, 109, 59));
    EXPECT_TRUE(logged("bmp " + file));
    const platform::Rgb got = readbmp(file);
    ASSERT_EQ(got.w, 100);
    ASSERT_EQ(got.h, 50);
    const platform::Rgb whole = platform::canvas().snapshot();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(got.px[static_cast<std::size_t>((y * 100 + x) * 3 + c)],
                          whole.px[static_cast<std::size_t>(((y + 10) * whole.w + x + 10) * 3 + c)])
                    << x << "," << y;
    EXPECT_EQ(waitflag, 1);
}

// A failed save must return false and leave neither a file nor a log line behind.
TEST_F(Pictures, MissingDirectoryWritesNothing)
{
    const std::filesystem::path file = files.dir / "no" / "such" / "shot.bmp";
    EXPECT_FALSE(savebmp(file.string(), 10, 10, 109, 59));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(countlogged("bmp "), 0);
}

TEST_F(Pictures, PaletteEntryRecoloursWithoutARedraw)
{
    fillbox(10, 10, 50, 50, 1, 1);
    const auto indices = pixels();
    palentry(1, 0);
    // The canvas keeps indices and snapshot() looks up their colours, so the box turns black
    // without being drawn again.
    EXPECT_TRUE(pixels() == indices);
    const platform::Rgb shot = platform::canvas().snapshot();
    const std::size_t at = static_cast<std::size_t>((20 * shot.w + 20) * 3);
    EXPECT_EQ(shot.px[at] + shot.px[at + 1] + shot.px[at + 2], 0) << "index 1 shows black";
    palentry(65536 + 2, 0x3f); // the low 16 bits select entry 2
    EXPECT_EQ(platform::canvas().paletteEntry(2), 0x3fu);
}

// clock100 counts hundredths of a second within the hour: 59 min 59.99 s is 359999, and the hour
// 10 is left out. One more hundredth would make 360000, which wraps to 0.
TEST(Clock100, VirtualClockWithinTheHour)
{
    ::setenv("VARDEL_CLOCK", "2001-01-01T10:59:59.99", 1);
    platform::setdisplay(platform::Display::headless);
    setclocksource(nullptr);
    EXPECT_EQ(clock100(), 359999);
    delayhs(1);
    EXPECT_EQ(clock100(), 0);
    ::unsetenv("VARDEL_CLOCK");
    // The display mode is global, so it is put back for the tests that follow.
    platform::setdisplay(platform::Display::none);
    setclocksource(nullptr);
}

} // namespace
