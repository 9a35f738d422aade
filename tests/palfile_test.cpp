// The palette file written back and read again with the window open: what a
// read leaves in memory and in the file, the byte-exact write, the masking
// of channels, a file found read only, damaged files and a lost file.

#include "colourhelp.hpp"

#include "gui/palfile.hpp"
#include "listcapture.hpp"

#include <gtest/gtest.h>

using colourhelp::baseline;
using colourhelp::writelines;
using filehelp::linesof;
using filehelp::slurp;

namespace {

// Checks the palette reader and writer against a fixture file whose field values follow from their
// position, so that a misplaced field shows up as a wrong number. Tests that need a bad file edit
// a copy of pal and write it out, then call rdpalette, palreread or wrpalette and compare the
// status, colschemes, the window tables and the bytes on disk. What a read finds also governs a
// later write, so the order of the calls matters. Scripted Enter keys answer the warning boxes.
struct Palfile : colourhelp::Colours {};

TEST_F(Palfile, ReadFillsTheSetsAndLeavesTheDrawingColours)
{
    openwindow();
    // Set 2, the one in use, holds 87 and 107 at index 3, so 55 can survive only if the read
    // leaves plotcolours alone.
    plotcolours[3] = 55;
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(colset, 2);
    for (int s = 1; s <= 4; ++s) {
        const auto& set = colschemes.set[static_cast<std::size_t>(s)];
        // A set has 20 + 20 + 4 * 11 = 84 fields before its base colours, counted on from set to
        // set: the first current drawing colour of set 2 is field 84 + 20 + 1 = 105.
        const int f0 = (s - 1) * 84;
        for (std::size_t i = 1; i <= 20; ++i) {
            // The modulo first matters in set 4, where f0 is 252 and field 256 is stored as 0.
            EXPECT_EQ(set.defdraw[i], (f0 + static_cast<int>(i)) % 256);
            EXPECT_EQ(set.curdraw[i], (f0 + 20 + static_cast<int>(i)) % 256);
        }
        for (std::size_t e = 1; e <= 11; ++e) {
            const int f = f0 + 40 + static_cast<int>(e);
            EXPECT_EQ(set.defmain[e], f % 256);
            EXPECT_EQ(set.defdialog[e], (f + 11) % 256);
            EXPECT_EQ(set.curmain[e], (f + 22) % 256);
            EXPECT_EQ(set.curdialog[e], (f + 33) % 256);
        }
        for (int k = 1; k <= 16; ++k) {
            // The modulo keeps a at 57 or less, so the highest channel, a + 5, is 62 and masking
            // to six bits cannot alter the fixture. Set 4, colour 16 gives 100 % 58 = 42.
            const int a = (13 * s + 3 * k) % 58;
            EXPECT_EQ(set.defpal[static_cast<std::size_t>(k - 1)], rgbpack(a, a + 1, a + 2)) << s << " " << k;
            EXPECT_EQ(set.curpal[static_cast<std::size_t>(k - 1)], rgbpack(a + 3, a + 4, a + 5)) << s << " " << k;
        }
    }
    // The window tables and the canvas must take the current colours, not the defaults, of the set
    // that colset names.
    const auto& inuse = colschemes.set[2];
    for (std::size_t e = 1; e <= 11; ++e) {
        EXPECT_EQ(winscheme[1][e], inuse.curmain[e]);
        EXPECT_EQ(winscheme[2][e], inuse.curdialog[e]);
    }
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(platform::canvas().paletteEntry(k), static_cast<std::uint32_t>(inuse.curpal[static_cast<std::size_t>(k)]));
    EXPECT_EQ(plotcolours[3], 55);

    // The layout has 89 lines; the read leaves a 90th that repeats the set number, and a second
    // read must not add another.
    auto lines = palnow();
    ASSERT_EQ(lines.size(), 90u);
    EXPECT_EQ(lines[89], "  2");
    rdpalette(status);
    EXPECT_EQ(palnow().size(), 90u);
}

TEST_F(Palfile, WriteGivesBackTheLinesRead)
{
    struct Case {
        const char* what;
        bool shipped;
    } cases[] = {{"fixture", false}, {"shipped file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shipped)
            std::filesystem::copy_file(std::filesystem::path(VARDEL_SOURCE_DIR) / "data" / "BelvoroV.pal", instpaths.palfile,
                                       std::filesystem::copy_options::overwrite_existing);
        // Taken before the read, because the read itself lengthens the file; the write has to drop
        // that extra line for the bytes to match.
        const std::string original = slurp(instpaths.palfile);
        int status = 1;
        rdpalette(status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(palnow().size(), 90u);
        wrpalette(status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(slurp(instpaths.palfile), original);
        EXPECT_FALSE(recio::isconnected(unitnos.aux));
    }
}

TEST_F(Palfile, ChannelAboveSixtyThreeIsWrittenAsItsLowBits)
{
    auto lines = pal;
    // Fields 1 to 3 are the default channels and 4 to 6 the current ones; only the 19 in field 4
    // is replaced.
    lines[baseline(1, 1)] = " 16 17 18 70 20 21";
    writelines(instpaths.palfile, lines);
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(colschemes.set[1].curpal[0] & 255, 70) << "unmasked in the palette";
    wrpalette(status);
    ASSERT_EQ(status, 0);
    // 70 & 63 is 6, still written three columns wide.
    EXPECT_EQ(palnow()[baseline(1, 1)], " 16 17 18  6 20 21");
}

TEST_F(Palfile, ReadOnlyFileIsNeverWritten)
{
    openwindow();
    recio::denywrite(instpaths.palfile);
    int status = 1;
    rdpalette(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(palwritable, 0);
    // The denial is lifted before the write, so the refusal can come only from palwritable as the
    // read left it.
    recio::denywrite("");
    const std::string bytes = slurp(instpaths.palfile);
    // Memory now differs from the file, so an unwanted write would change the bytes compared
    // below.
    colschemes.set[1].curdraw[1] = 9;
    platform::loadscript("key <Enter>");
    wrpalette(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(slurp(instpaths.palfile), bytes);
    EXPECT_TRUE(colourhelp::loggedwith("msgbox \"WARNING !\"", {"\" File /", "/BelvoroV.pal is read only\""}))
        << "the box names the file";
    EXPECT_EQ(winlevel, 1);
}

TEST_F(Palfile, DamagedFileAtARereadKeepsTheColours)
{
    struct Case {
        const char* what;
        void (*edit)(std::vector<std::string>&);
        int status;
        const char* line;
    } cases[] = {
        {"a letter in line 30", [](std::vector<std::string>& l) { l[29][4] = 'x'; }, -3, "line 30"},
        {"cut after line 40", [](std::vector<std::string>& l) { l.resize(40); }, -3, "line 41"},
    };
    openwindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file holds 147 here. Both faults come after this field, so a reader that filled
        // colschemes as it went would already have overwritten the 66.
        colschemes.set[2].curmain[1] = 66;
        const Colschemes before = colschemes;
        auto lines = pal;
        c.edit(lines);
        writelines(instpaths.palfile, lines);
        platform::clearlog();
        platform::loadscript("key <Enter>");
        ListCapture cap;
        int status = 0;
        palreread(status);
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(colschemes.set == before.set);
        EXPECT_EQ(winmode, 1);
        EXPECT_TRUE(colourhelp::loggedwith("msgbox \"WARNING !\"", {"read error in", c.line})) << c.line;
    }
}

TEST_F(Palfile, SetNumberOutsideOneToFourIsReadAsOne)
{
    auto lines = pal;
    lines[0] = "  7";
    writelines(instpaths.palfile, lines);
    openwindow();
    EXPECT_EQ(colset, 1) << "at start-up";
    // 3 is a valid set number, so a 1 afterwards must come from the re-read.
    colset = 3;
    int status = 1;
    palreread(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(colset, 1) << "at a re-read";
    EXPECT_EQ(winscheme[2][5], colschemes.set[1].curdialog[5]);
}

TEST_F(Palfile, LostFileIsReportedAndTheWindowStays)
{
    openwindow();
    std::filesystem::remove(instpaths.palfile);
    ListCapture cap;
    // One Enter for the box of the write and one for that of the re-read.
    platform::loadscript("key <Enter>\nkey <Enter>");
    int status = 0;
    wrpalette(status);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(winmode, 1);
    palreread(status);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(winmode, 1);
    EXPECT_EQ(starthelp::countlogged("msgbox \"WARNING !\""), 2);
    EXPECT_TRUE(colourhelp::loggedwith("msgbox \"WARNING !\"", {"cannot be opened"}));
    EXPECT_FALSE(std::filesystem::exists(instpaths.palfile)) << "never created";
    const auto out = cap.lines();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rfind(" *** error ***  open error, code =", 0), 0u) << out[0];
}

} // namespace
