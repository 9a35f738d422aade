// Start-up of the graphics window and the start panel of a project, the
// busy/idle switch and the drawing target, on a headless display.

#include "gui/winbusy.hpp"
#include "starthelp.hpp"

#include "base/fileopen.hpp"
#include "filehelp.hpp"
#include "runhelp.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using starthelp::countlogged;
using starthelp::logged;
using starthelp::px;

namespace {

// Adds nothing to Started but a suite name. The tests change graphwin, winflag, the display or the
// palette file first and then call gwinstart(), which reads them while opening.
struct WinStart : starthelp::Started {};

TEST_F(WinStart, DefaultSizeFromTheCommandLine)
{
    gwinstart();
    EXPECT_EQ(grafopen, 1);
    EXPECT_EQ(winmode, 1);
    EXPECT_TRUE(logged("open 720 490"));
    EXPECT_EQ(graphwin.width, 720);
    // The window is opened 490 high, and gwinstart() leaves five pixels less in graphwin.height.
    // The level geometry below is built on the reduced height.
    EXPECT_EQ(graphwin.height, 485);
    EXPECT_EQ(fontcell.width, 6);
    EXPECT_EQ(fontcell.height, 15);
    EXPECT_EQ(fonttable.face[0], "Courier");
    EXPECT_EQ(fonttable.fixh, 16);
    EXPECT_EQ(fonttable.fixw, 8);
    EXPECT_EQ(lineheight, 20);
    EXPECT_EQ(statusgeom.stripheight, 26);
    EXPECT_EQ(statusgeom.colwidth, 88);
    EXPECT_EQ(btndepth, 2);
    EXPECT_EQ(statwidth, 716);
    // 1.4 times the font height of 15, cut to a whole number.
    EXPECT_EQ(linepitch, 21);
    // Corners in the order left, top, right, bottom. The inner area ends at 459, which is 485 less
    // the status strip of 26.
    const int outer[4] = {0, 0, 720, 485}, inner[4] = {0, 0, 720, 459};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(winstack.outer[1][i], outer[i]) << i;
        EXPECT_EQ(winstack.inner[1][i], inner[i]) << i;
    }
    EXPECT_EQ(winstack.titleheight[1], 0);
    EXPECT_EQ(winstack.titleheight[2], 20);
    EXPECT_EQ(winstack.border[5], 5);
    EXPECT_EQ(plotcursor.x, 404);
    EXPECT_EQ(plotcursor.y, 242);
    EXPECT_EQ(winlimits.maxw, 1280);
    EXPECT_EQ(winlimits.maxh, 987);
    // The colours of the set in use: schemes 1 and 2, drawing colours, and
    // the shaded palette (entry 16 is shade 1 of base colour 0).
    const auto& set = colschemes.set[static_cast<std::size_t>(colset)];
    // Scheme 1 takes the main window colours of the set and scheme 2 its dialog colours; element 4
    // is the Body Background.
    EXPECT_EQ(winscheme[1][4], set.curmain[4]);
    EXPECT_EQ(winscheme[2][4], set.curdialog[4]);
    for (std::size_t i = 1; i <= 20; ++i) EXPECT_EQ(plotcolours[i], set.curdraw[i]) << i;
    EXPECT_EQ(platform::canvas().paletteEntry(2), static_cast<std::uint32_t>(set.curpal[2]));
    // Entry 18 is shade 1 of base colour 2. The product becomes 17, which is 0x11, in each of the
    // three components.
    EXPECT_EQ(platform::canvas().paletteEntry(18), 0x111111u); // 0.475 x 36 = 17.1
    EXPECT_EQ(platform::canvas().paletteEntry(255), 0x3f3f3fu);
    // The point lies below 459, in the status strip, so the clearing covers the strip as well as
    // the drawing area.
    EXPECT_EQ(px(700, 470), winscheme[1][4]) << "cleared to Body Background";
    starthelp::expectgolden("winstart_empty");
}

TEST_F(WinStart, ReopeningAtTheSameSizeKeepsItAndTheShades)
{
    gwinstart();
    // A marker in one of the shaded entries, which start at 16. Shading again on the second
    // opening would overwrite it.
    platform::canvas().setPaletteEntry(40, 0x010203);
    // As if dialogs were still open; the reopening has to go back to the main window's level.
    winlevel = 3;
    // graphwin.height holds the reduced 485 by now. An unchanged size must open at 490 again and
    // give 485, not lose another five pixels.
    gwinstart();
    EXPECT_EQ(graphwin.width, 720);
    EXPECT_EQ(graphwin.height, 485);
    EXPECT_EQ(countlogged("open 720 490"), 2);
    EXPECT_EQ(platform::canvas().paletteEntry(40), 0x010203u) << "shaded on the first opening only";
    EXPECT_EQ(winlevel, 1);
}

TEST_F(WinStart, NewSizeFreesTheSavedScreens)
{
    gwinstart();
    // The full window, with inclusive corners: 719 and 484 for 720 x 485. Both saves are asserted,
    // because the final check would also hold if nothing had ever been saved.
    ASSERT_TRUE(scrsave(0, 0, 719, 484, 1));
    ASSERT_TRUE(scrsave(0, 0, 100, 100, 1));
    // A new size is requested by writing it to graphwin before the call. Unlike a repeated size it
    // counts as the full height, so 600 becomes 595.
    graphwin.width = 800;
    graphwin.height = 600;
    gwinstart();
    EXPECT_EQ(graphwin.height, 595);
    // The saved screens were taken at the old size, so no slot may remain in use.
    EXPECT_TRUE(std::none_of(scrstack.full.begin(), scrstack.full.end(), [](bool f) { return f; }));
}

TEST_F(WinStart, SmallWindow)
{
    // Below the default height the rows get tighter: line height 18 instead of 20 and a strip of
    // 24 instead of 26, which puts the bottom of the drawing area at 445 - 24 = 421.
    graphwin.height = 450;
    gwinstart();
    EXPECT_EQ(graphwin.height, 445);
    EXPECT_EQ(lineheight, 18);
    EXPECT_EQ(statusgeom.stripheight, 24);
    EXPECT_EQ(winstack.titleheight[1], -2);
    EXPECT_EQ(winstack.inner[1][3], 445 - 24);
}

TEST_F(WinStart, FontLinesOfTheConfigurationOnAnInteractiveStart)
{
    // line5 holds the font height, then the width, in three columns each, and the face name
    // straight after, so " 16  8Courier" is 16 high and 8 wide. An unknown face, zero sizes or no
    // file give the default 15 by 6. pitch is 1.4 times the height cut to a whole number: 17 gives
    // 23.8, so 23.
    struct Case {
        const char* line5; // "" for no configuration file
        int winflag;
        int w, h, pitch;
    } cases[] = {
        {" 16  8Courier", 1, 8, 16, 22},
        // What Load writes after a start with the defaults: the same font again.
        {" 15  6Arial", 1, 6, 15, 21},
        {" 17  7Arial", 1, 7, 17, 23},
        {" 12  5Courier", 1, 5, 12, 16},
        {" 15  6Nosuchface", 1, 6, 15, 21},
        {"  0  0*", 1, 6, 15, 21},
        {"", 1, 6, 15, 21},
        {" 16  8Courier", -1, 6, 15, 21}, // a project on the command line: not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line5) + " winflag " + std::to_string(c.winflag));
        // The cases share one test body, so each starts again from a fresh state. The display, the
        // configuration file and winflag are set after this and before gwinstart().
        restart();
        platform::setdisplay(platform::Display::headless);
        // Removed in every case, so that the case with an empty line5 runs without a file and no
        // case reads the one before it.
        std::filesystem::remove(instpaths.cfgpath);
        if (*c.line5 != '\0')
            filehelp::writefile(instpaths.cfgpath, "h\nw\n*.vdl \n \n" + std::string(c.line5) + "\n  0  0*\n");
        winflag = c.winflag;
        gwinstart();
        EXPECT_EQ(fontcell.width, c.w);
        EXPECT_EQ(fontcell.height, c.h);
        EXPECT_EQ(linepitch, c.pitch);
        // The unit must be free again whether the file was read, missing or passed over.
        EXPECT_FALSE(recio::isconnected(unitnos.aux));
    }
}

TEST_F(WinStart, BackingStoreOffComesBackAndShowsTheBoxOnce)
{
    // The box closes by itself after the default 300 hundredths.
    platform::loadscript("wait 300\n");
    // Switched off before the opening. The setting must still be 0 afterwards, and the user is
    // told by one message box.
    graphwin.backstore = 0;
    gwinstart();
    EXPECT_EQ(graphwin.backstore, 0);
    const auto& log = platform::eventlog();
    // Compares the start of the line only, as the text of the box follows its title in the log.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("msgbox \"Backing Store not active !!!\"", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("backstore", 0) == 0; }), 0);
    EXPECT_EQ(autocont.word, 0) << "the time-out is disarmed after the box";
}

TEST_F(WinStart, DamagedPaletteFileStartsWithTheBuiltInSets)
{
    auto lines = filehelp::linesof(instpaths.palfile);
    lines[29][4] = 'x';
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    filehelp::writefile(instpaths.palfile, text);
    // The message goes to standard output, so the capture encloses the opening and is closed
    // before the checks.
    testing::internal::CaptureStdout();
    gwinstart();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" *** error ***  read error in line 30 of file is "), std::string::npos) << out;
    EXPECT_EQ(grafopen, 1);
    EXPECT_EQ(winmode, 1);
    // The expected colours come from the built-in sets and their own set number, not from
    // colschemes, so the test does not depend on what the failed read left there.
    const Colschemes builtin = builtinschemes();
    const auto& set = builtin.set[static_cast<std::size_t>(builtincolset())];
    EXPECT_EQ(winscheme[1][4], set.curmain[4]);
    EXPECT_EQ(plotcolours[1], set.curdraw[1]);
    EXPECT_EQ(platform::canvas().paletteEntry(5), static_cast<std::uint32_t>(set.curpal[5]));
}

// Without a display gwinstart() returns normally and leaves both flags at 0, so a caller can tell
// from winmode that there is no window.
TEST_F(WinStart, NoDisplayLeavesTheWindowClosed)
{
    platform::setdisplay(platform::Display::none);
    gwinstart();
    EXPECT_EQ(winmode, 0);
    EXPECT_EQ(grafopen, 0);
}

// Runs the program itself on a project that asks for a window with %window. Exit code 0 and the OK
// in the output show that it gets to its end with no display and nobody to answer.
TEST(WinStartRun, WindowProjectRunsUnattendedWithoutADisplay)
{
    runhelp::Sandbox box;
    box.project("w.vdl", {"%window", "%job start-up without display", "%mixture w", "%end"});
    ::setenv("VARDEL_DISPLAY", "none", 1);
    const runhelp::Outcome o = box.run({"w.vdl"});
    EXPECT_EQ(o.exitcode, 0) << o.out;
    EXPECT_TRUE(runhelp::contains(o.outlines, "OK")) << o.out;
}

// ---- the start panel ----------------------------------------------------------

struct WinTitle : starthelp::Started {
    // The base set-up comes first so that it cannot undo the values set here; TearDown goes the
    // other way round and clears them before the base does. Text logging is needed because the
    // tests read the panel back from the "text" lines of the event log.
    void SetUp() override
    {
        Started::SetUp();
        ::setenv("VARDEL_LOG_TEXT", "1", 1);
        platform::setdisplay(platform::Display::headless);
        // The two leading blanks and the padding to 80 are there to be dropped: the window title
        // shows the job title without them.
        jobtitle = padto("  Quartz and corundum", 80);
        jobfiles[1] = "t1.bin";
    }
    void TearDown() override
    {
        ::unsetenv("VARDEL_LOG_TEXT");
        cmdlist = Cmdlist{};
        jobtitle = std::string(80, ' ');
        jobfiles[1].clear();
        Started::TearDown();
    }
    // Fills entries 1 to n by going round three codes, so entry 4 is cmd_data again. Neighbouring
    // entries always differ, and a list shown shifted by one would be noticed.
    static void commands(int n)
    {
        cmdlist = Cmdlist{};
        const int codes[] = {cmd_data, cmd_prelim, cmd_rietveld};
        for (int i = 1; i <= n; ++i) cmdlist.code(i) = codes[(i - 1) % 3];
        cmdlist.count = n;
    }
    // The "text" lines of the command words, in order.
    static std::vector<std::string> wordlines()
    {
        std::vector<std::string> out;
        // The words are drawn at x = 88 and the heading at x = 66, so the start of the line is
        // enough to pick them out.
        for (const std::string& l : platform::eventlog())
            if (l.rfind("text 88 ", 0) == 0) out.push_back(l);
        return out;
    }
};

// The word as the panel draws it, padded with blanks to the full word length; the tests compare it
// with its closing quote.
std::string word(int code) { return padto(cmdtable.word(code), Cmdtable::kWordLen); }

TEST_F(WinTitle, TitlePanelTextAndCommands)
{
    commands(3);
    gwinstart();
    // Drops what the opening logged, so the lines checked below come from gwintitle() alone.
    platform::clearlog();
    gwintitle();
    EXPECT_TRUE(logged("title  Vardel: Quartz and corundum"));
    EXPECT_TRUE(logged("text 66 100 14 \"At 10: 0: 0    VARDEL  runs on: t1.\""));
    // One line pitch of 21 apart, beginning one pitch below the heading at 100.
    const std::vector<std::string> want = {
        "text 88 121 14 \"" + word(cmd_data) + "\"",
        "text 88 142 14 \"" + word(cmd_prelim) + "\"",
        "text 88 163 14 \"" + word(cmd_rietveld) + "\"",
    };
    EXPECT_EQ(wordlines(), want);
    // The largest rectangle's outline in colour 10, its inside Body Background.
    for (auto [x, y] : {std::pair{40, 79}, {680, 379}, {40, 379}, {680, 79}, {360, 79}, {40, 200}})
        EXPECT_EQ(px(x, y), 10) << x << "," << y;
    // One pixel left of the outline is still background, which fixes the left edge at 40.
    EXPECT_EQ(px(39, 79), winscheme[1][4]);
    EXPECT_EQ(px(600, 300), winscheme[1][4]);
    EXPECT_EQ(hilite, 1);
    EXPECT_EQ(waitflag, 1);
    starthelp::expectgolden("winstart_panel");
}

TEST_F(WinTitle, ManyCommandsInASmallWindowShowTheLastOnes)
{
    commands(40);
    graphwin.height = 450;
    gwinstart();
    platform::clearlog();
    gwintitle();
    const std::vector<std::string> lines = wordlines();
    // Both bounds matter: something must be shown, and fewer than 40 lines, or the panel would not
    // have had to choose.
    ASSERT_FALSE(lines.empty());
    ASSERT_LT(lines.size(), 40u);
    // Entry number of the first line shown if the panel holds the end of the list: with 10 lines
    // it would be 40 - 10 + 1 = 31.
    const int first = 40 - static_cast<int>(lines.size()) + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int code = cmdlist.code(first + static_cast<int>(i));
        EXPECT_NE(lines[i].find("\"" + word(code) + "\""), std::string::npos) << lines[i];
    }
    // The last word still lies above the panel's bottom less one line.
    const int lasty = std::stoi(lines.back().substr(8));
    EXPECT_LE(lasty, panelgeom.bottom - linepitch);
}

// ---- busy/idle switch and drawing target ------------------------------------------

struct Selwindow : starthelp::Started {};

// Pixels of the window that differ from before, as a bounding box.
struct Changed {
    // Starts inside out, so the first differing pixel sets all four sides. If nothing differs, x2
    // and y2 stay -1.
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
// before must be a copy of the canvas indices taken at the present size, because both are
// addressed as y times width plus x.
Changed changes(const std::vector<std::uint8_t>& before)
{
    const platform::Canvas& cv = platform::canvas();
    Changed c;
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x)
            if (cv.indices()[static_cast<std::size_t>(y * cv.width() + x)] != before[static_cast<std::size_t>(y * cv.width() + x)]) {
                c.x1 = std::min(c.x1, x), c.y1 = std::min(c.y1, y), c.x2 = std::max(c.x2, x), c.y2 = std::max(c.y2, y);
            }
    return c;
}

TEST_F(Selwindow, CursorWaitFlagAndTheCallersClip)
{
    gwinstart();
    platform::clearlog();
    selwindow(1);
    EXPECT_TRUE(logged("cursor wait"));
    EXPECT_EQ(waitflag, 0);
    platform::clearlog();
    // selwindow() remembers its state: 1 is busy, with the wait cursor and waitflag 0, and 0 is
    // idle, with the arrow and waitflag 1. Only a change reaches the display.
    selwindow(1);
    EXPECT_TRUE(platform::eventlog().empty()) << "the same state again logs nothing";
    selwindow(0);
    EXPECT_TRUE(logged("cursor arrow"));
    EXPECT_EQ(waitflag, 1);

    setclip(100, 100, 200, 150);
    // The state was idle, so this is a real switch, and the clip rectangle set by the caller has
    // to survive it.
    selwindow(1);
    EXPECT_EQ(cliprect, (std::array<int, 4>{100, 100, 200, 150}));
    const auto before = platform::canvas().indices();
    // Drawn across the whole width. The changed pixels run from 100 to 200, so both edges of the
    // clip belong to the area that can be drawn.
    drawline(0, 120, 719, 120, 14);
    const Changed c = changes(before);
    EXPECT_EQ(c.x1, 100);
    EXPECT_EQ(c.x2, 200);
    EXPECT_EQ(c.y1, 120);
}

TEST_F(Selwindow, DrawTargetClipsToTheMainDrawingArea)
{
    gwinstart();
    drawtarget(1);
    auto before = platform::canvas().indices();
    // A diagonal and a vertical line that both run into the status strip, so that a missing clip
    // would show at the bottom.
    drawline(0, 0, 719, 484, 14);
    drawline(5, 484, 5, 0, 14);
    Changed c = changes(before);
    EXPECT_GE(c.x1, winstack.inner[1][0]);
    EXPECT_LE(c.x2, winstack.inner[1][2]);
    EXPECT_GE(c.y1, winstack.inner[1][1]);
    // Strictly less: the row at the inner bottom, 459, already belongs to the strip.
    EXPECT_LT(c.y2, winstack.inner[1][3]) << "the status strip stays untouched";
    drawtarget(0);
    // Taken again so that only the next line counts. Its upper part is already in colour 14 from
    // before; what changes is the part in the strip, down to the last row, 484.
    before = platform::canvas().indices();
    drawline(5, 484, 5, 0, 14);
    c = changes(before);
    EXPECT_EQ(c.y2, 484);
}

} // namespace
