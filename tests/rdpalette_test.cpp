// The palette file reader on copies of the shipped palette file: the write
// test line, read-only files, the window closed, channels above 63, a
// missing file, short lines and damaged files.

#include "starthelp.hpp"

#include "filehelp.hpp"
#include "gui/colours.hpp"
#include "base/listing.hpp"
#include "listcapture.hpp"

#include <gtest/gtest.h>

using filehelp::linesof;
using filehelp::slurp;

namespace {

// Fixture for the palette reader tests. Each test starts with the shipped file's lines in
// `shipped`, edits a copy and puts it back with writelines() before calling rdpalette(), then
// checks the globals the call fills.
struct Rdpalette : starthelp::Started {
    std::vector<std::string> shipped;
    void SetUp() override
    {
        // The base set-up has to run first, since the next line reads through instpaths.palfile.
        Started::SetUp();
        shipped = linesof(instpaths.palfile);
        // The tests edit lines by fixed index and expect 90 lines after one append, so a palette
        // file of another length stops the test here.
        ASSERT_EQ(shipped.size(), 89u);
    }
    void writelines(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        filehelp::writefile(instpaths.palfile, text);
    }
};

TEST_F(Rdpalette, WriteTestLineAppendedOnce)
{
    // Starting at 1 makes the later check for 0 prove that rdpalette() set the status itself.
    int status = 1;
    rdpalette(status);
    EXPECT_EQ(status, 0);
    auto lines = linesof(instpaths.palfile);
    ASSERT_EQ(lines.size(), 90u);
    EXPECT_EQ(lines.back(), "  1");
    EXPECT_EQ(palwritable, 1);
    // The second call meets a file that already ends in the test line, so the count must stay at
    // 89 + 1 = 90.
    rdpalette(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(linesof(instpaths.palfile).size(), 90u);
}

TEST_F(Rdpalette, ReadOnlyFileIsNotWritable)
{
    const std::string bytes = slurp(instpaths.palfile);
    recio::denywrite(instpaths.palfile);
    int status = 1;
    rdpalette(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(palwritable, 0);
    EXPECT_EQ(slurp(instpaths.palfile), bytes);
    recio::denywrite("");
    rdpalette(status);
    EXPECT_EQ(palwritable, 0) << "once read only, the run never writes it";
}

TEST_F(Rdpalette, WindowClosedFillsSchemesOneAndTwoOnly)
{
    // Set 3 in use, so that the values read differ from the built-in set 1.
    auto lines = shipped;
    lines[0] = "  3";
    writelines(lines);
    // 99 marks schemes 3 and 4, so that any write to them by rdpalette() shows up below.
    for (std::size_t e = 1; e <= 11; ++e) winscheme[3][e] = winscheme[4][e] = 99;
    const auto palette = platform::canvas().palette();
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(colset, 3);
    const auto& set = colschemes.set[3];
    for (std::size_t e = 1; e <= 11; ++e) {
        EXPECT_EQ(winscheme[1][e], set.curmain[e]) << e;
        EXPECT_EQ(winscheme[2][e], set.curdialog[e]) << e;
        EXPECT_EQ(winscheme[3][e], 99) << e;
        EXPECT_EQ(winscheme[4][e], 99) << e;
    }
    EXPECT_EQ(winscheme[2][5], 11) << "set 3's dialog Body Foreground";
    EXPECT_EQ(platform::canvas().palette(), palette);
    EXPECT_TRUE(std::all_of(plotcolours.begin(), plotcolours.end(), [](int c) { return c == 0; }))
        << "the drawing colours in use are the window start's to copy";
}

TEST_F(Rdpalette, WindowOpenShadesThePalette)
{
    // The open window is what lets the colours reach the canvas; with it closed, the test above
    // expects the palette unchanged.
    grafopen = 1;
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(platform::canvas().paletteEntry(2), 0x242424u);
    EXPECT_EQ(platform::canvas().paletteEntry(18), 0x111111u);
    EXPECT_EQ(platform::canvas().paletteEntry(240), 0x3f3f3fu);
}

TEST_F(Rdpalette, ChannelAboveSixtyThreeStaysInTheSet)
{
    auto lines = shipped;
    // The fourth number is the current red, the first three being the defaults.
    lines[8] = " 63 63 63 70 63 63"; // set 1, base colour 1: current red 70
    writelines(lines);
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    const int v = colschemes.set[1].curpal[1];
    // The stored value keeps the full 70 in its low byte, while rgbunpack() gives 70 - 64 = 6.
    EXPECT_EQ(v & 255, 70);
    int r = 0, g = 0, b = 0;
    rgbunpack(v, r, g, b);
    EXPECT_EQ(r, 6);
}

TEST_F(Rdpalette, ShortLineReadsMissingValuesAsZero)
{
    auto lines = shipped;
    // Values land from index 1 up, so the third, 4, is m[3] and the fifth, 0, is m[5]; m[6] to
    // m[11] have no number in the line and must come out as 0.
    lines[3] = "  1  2  4  2  0"; // set 1, default main-window colours: 5 of 11
    writelines(lines);
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    const auto& m = colschemes.set[1].defmain;
    EXPECT_EQ(m[5], 0);
    EXPECT_EQ(m[3], 4);
    for (std::size_t e = 6; e <= 11; ++e) EXPECT_EQ(m[e], 0) << e;
}

TEST_F(Rdpalette, MissingFile)
{
    instpaths.palfile = (files.dir / "NoSuch.pal").string();
    ListCapture cap;
    // Here the start value is 0, so that a negative status can only come from the call.
    int status = 0;
    rdpalette(status);
    EXPECT_LT(status, 0);
    EXPECT_EQ(winmode, 0);
    const auto out = cap.lines();
    ASSERT_EQ(out.size(), 1u);
    // rfind() with position 0 is a prefix test; the code number that follows is left unchecked.
    EXPECT_EQ(out[0].rfind(" *** error ***  open error, code =", 0), 0u) << out[0];
    EXPECT_NE(out[0].find(" file is " + instpaths.palfile), std::string::npos) << out[0];
}

TEST_F(Rdpalette, DamagedFilesChangeNothing)
{
    struct Case {
        const char* what;
        int badline;
        void (*edit)(std::vector<std::string>&);
    } cases[] = {
        {"a field that is no number", 30, [](std::vector<std::string>& l) { l[29] = " 48 4x 52 48 48 52"; }},
        {"the file ends at line 40", 41, [](std::vector<std::string>& l) { l.resize(40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // Marks set after restart() and before the copies below, so that a reader storing values
        // before it has met the bad line would be caught.
        winscheme[1][4] = 77;
        plotcolours[3] = 55;
        colschemes.set[2].curmain[1] = 66;
        const Colschemes schemes = colschemes;
        const auto winschemes = winscheme;
        const auto plots = plotcolours;
        // Each case edits a new copy of the shipped lines, so the first case's damage does not
        // carry into the second.
        auto lines = shipped;
        c.edit(lines);
        writelines(lines);
        const std::string bytes = slurp(instpaths.palfile);

        ListCapture cap;
        int status = 0;
        rdpalette(status);
        EXPECT_EQ(status, -3);
        EXPECT_EQ(winmode, 1);
        EXPECT_EQ(colset, builtincolset());
        EXPECT_TRUE(colschemes.set == schemes.set);
        EXPECT_EQ(winscheme, winschemes);
        EXPECT_EQ(plotcolours, plots);
        // No write test line is added after a failed read, although palwritable is 1.
        EXPECT_EQ(slurp(instpaths.palfile), bytes);
        EXPECT_EQ(palwritable, 1);
        // The unit must be released on the error path too.
        EXPECT_FALSE(recio::isconnected(unitnos.aux));
        const auto out = cap.lines();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], " *** error ***  read error in line" + fmti(c.badline, 3) + " of file is " + instpaths.palfile);
    }
}

TEST_F(Rdpalette, ShippedFileMatchesTheBuiltInSets)
{
    int status = 1;
    rdpalette(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(colset, builtincolset());
    EXPECT_TRUE(colschemes.set == builtinschemes().set) << "tools/make-palette-file.py writes both";
}

} // namespace
