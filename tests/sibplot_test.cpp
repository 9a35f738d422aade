// The sibling program's plot file shown at the first opening of the window:
// read into the plot storage from tests/fixtures/brimo.plt (written by
// tools/make-brimo-plot.py); damaged files store and draw nothing.

#include "listcapture.hpp"
#include "runhelp.hpp"
#include "starthelp.hpp"

#include "windowhelp.hpp"

#include "app/sibplot.hpp"
#include "app/workflow.hpp"
#include "gui/guisvc.hpp"
#include "platform/platform.hpp"
#include "gui/palette.hpp"
#include "records/pattern.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> fixture()
{
    return runhelp::linesof(fs::path(VARDEL_SOURCE_DIR) / "tests" / "fixtures" / "brimo.plt");
}

struct Sibling : starthelp::Started {
    static inline std::vector<std::string> calls;
    runhelp::Scratch home;
    void SetUp() override
    {
        starthelp::Started::SetUp();
        gwinstart();
        calls.clear();
        instpaths.homedir = home.path().string() + "/";
        sibplot = Sibplot{};
        obspattern.npts = 0;
        obspattern.at(3, 2) = -7.0; // a value the file must not touch when refused
        guisvc.plotscale = [](double x0, double, double x1, double y1, int&) {
            calls.push_back("plotscale" + fmtf(x0, 8, 2) + fmtf(x1, 8, 2) + fmtf(y1, 8, 2));
        };
        guisvc.xaxis = [](double, double) { calls.push_back("xaxis"); };
        guisvc.refticks = [](double, double) { calls.push_back("refticks"); };
        guisvc.drawline = [](int, int, int, int, int) { calls.push_back("line"); };
    }
    void write(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        runhelp::writefile(home.path() / "brimo.plt", text);
    }
    int count(const std::string& what) { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

TEST_F(Sibling, TheFixtureIsReadIntoThePlotStorage)
{
    write(fixture());
    ListCapture cap;
    sibplotfile();
    EXPECT_TRUE(cap.lines().empty());
    const Sibplot& s = sibplot;
    ASSERT_TRUE(s.loaded);
    EXPECT_DOUBLE_EQ(s.scale1, 1.25);
    EXPECT_DOUBLE_EQ(s.scale2, 0.75);
    EXPECT_EQ(s.first, 3);
    EXPECT_EQ(s.last, 27);
    EXPECT_EQ(s.wfirst, 5);
    EXPECT_EQ(s.wlast, 25);
    EXPECT_EQ(s.m, 3);
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(s.nrefl, 4);
    EXPECT_EQ(s.mtables[1], (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(s.ntables[2], (std::vector<int>{11, 12}));
    EXPECT_EQ(s.refl, (std::vector<double>{29.75, 30.00, 41.50, 55.25}));
    EXPECT_EQ(s.k, 3);
    EXPECT_EQ(s.extra[1], (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(obspattern.npts, 27);
    EXPECT_EQ(obspattern.first, 5);
    EXPECT_EQ(obspattern.last, 25);
    // Point 3 and the peak point 21 (30 degrees): the six columns.
    const int cols[6] = {1, 2, 3, 5, 7, 8};
    const double p3[6] = {21.00, 50.00, 50.00, 0.00, 20.99, 50.00};
    const double p21[6] = {30.00, 1050.00, 1030.00, 20.00, 29.99, 50.00};
    for (int c = 0; c < 6; ++c) {
        EXPECT_DOUBLE_EQ(obspattern.at(3, cols[c]), p3[c]) << cols[c];
        EXPECT_DOUBLE_EQ(obspattern.at(21, cols[c]), p21[c]) << cols[c];
    }
    // Drawn through the plot's routines over the window: three curves of
    // 20 segments each.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "plotscale   21.99   31.99 1050.00");
    EXPECT_EQ(count("xaxis"), 1);
    EXPECT_EQ(count("refticks"), 1);
    EXPECT_EQ(count("line"), 60);
    EXPECT_EQ(progmode, 3);
}

// The plot of program mode 4 is drawn in that mode's colour set (set 4 of
// the palette file); the colours of the set in use come back afterwards.
TEST_F(Sibling, DrawnInTheColoursOfModeFour)
{
    write(fixture());
    static std::vector<int> drawn;
    drawn.clear();
    guisvc.drawline = [](int, int, int, int, int c) {
        if (std::find(drawn.begin(), drawn.end(), c) == drawn.end()) drawn.push_back(c);
    };
    const auto colours = plotcolours;
    const auto schemes = winscheme;
    const auto palette = platform::canvas().palette();
    sibplotfile();
    const auto& mode4 = colschemes.set[4].curdraw;
    EXPECT_EQ(drawn, (std::vector<int>{mode4[1], mode4[2], mode4[3]}));
    EXPECT_NE(drawn, (std::vector<int>{colours[1], colours[2], colours[3]}));
    EXPECT_EQ(plotcolours, colours);
    EXPECT_EQ(winscheme, schemes);
    EXPECT_EQ(platform::canvas().palette(), palette);
}

// The fixture as the window start shows it, drawn by the pattern plot's own
// scale, axis, ticks and lines in the colours of the set in use, which it
// leaves as they were.
TEST_F(Sibling, GoldenOfThePlotFile)
{
    write(fixture());
    guisvc = guiservices();
    plotswitch.xunit = 1; // a 2-theta axis, as the main program sets it before the window opens
    const auto colours = plotcolours;
    const std::uint32_t p0 = platform::canvas().paletteEntry(0), p1 = platform::canvas().paletteEntry(1);
    sibplotfile();
    ASSERT_TRUE(sibplot.loaded);
    windowhelp::expectgolden("sibplot_file");
    EXPECT_EQ(plotcolours, colours);
    EXPECT_EQ(platform::canvas().paletteEntry(0), p0);
    EXPECT_EQ(platform::canvas().paletteEntry(1), p1);
    EXPECT_EQ(progmode, 3);
}

TEST_F(Sibling, DamagedFilesStoreAndDrawNothing)
{
    const std::vector<std::string> good = fixture();
    struct Case {
        const char* name;
        std::function<std::vector<std::string>()> lines;
    };
    auto withcounts = [&](const std::string& counts) {
        std::vector<std::string> l = good;
        l[1] = counts;
        return l;
    };
    const std::vector<Case> cases = {
        {"points beyond the pattern storage", [&] { return withcounts("    3100001    2    5   25    4    3"); }},
        {"more tables than kept", [&] { return withcounts("    3   27   21    5   25    4    3"); }},
        {"negative table count", [&] { return withcounts("    3   27    2    5   25    4   -1"); }},
        {"window outside the points", [&] { return withcounts("    3   27    2    5   28    4    3"); }},
        {"too many reflections", [&] { return withcounts("    3   27    2    5   25300003"); }},
        {"cut in the points", [&] { return std::vector<std::string>(good.begin(), good.begin() + 20); }},
        {"cut before the last group", [&] { return std::vector<std::string>(good.begin(), good.end() - 1); }},
        {"a letter in a count", [&] { return withcounts("    3   2x    2    5   25    4    3"); }},
        {"too large a last count", [&] {
             std::vector<std::string> l = good;
             l[l.size() - 3] = "10001";
             return l;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        sibplot = Sibplot{};
        obspattern.npts = 0;
        write(c.lines());
        ListCapture cap;
        sibplotfile();
        const auto out = cap.lines();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], " *** error ***  bad plot file " + (home.path() / "brimo.plt").string());
        EXPECT_FALSE(sibplot.loaded);
        EXPECT_EQ(obspattern.npts, 0);
        EXPECT_DOUBLE_EQ(obspattern.at(3, 2), -7.0);
        EXPECT_TRUE(calls.empty());
    }
}

// The plot file is optional: without it the listing gets no line; a
// "brimo.plt" that is there but cannot be read as a file is reported.
TEST_F(Sibling, OnlyAFileThatCannotBeOpenedIsReported)
{
    {
        ListCapture cap;
        sibplotfile();
        EXPECT_TRUE(cap.lines().empty());
    }
    fs::create_directory(home.path() / "brimo.plt");
    ListCapture cap;
    sibplotfile();
    const auto out = cap.lines();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind(" *** error ***  open error, code =", 0), 0u);
    EXPECT_NE(out[0].find(" file is " + (home.path() / "brimo.plt").string()), std::string::npos);
    EXPECT_FALSE(sibplot.loaded);
}

// The About box gives the release that heads every step of the listing.
TEST(AboutTitle, GivesTheReleaseOfTheListing)
{
    const auto lst = runhelp::linesof(fs::path(VARDEL_SOURCE_DIR) / "tests" / "golden" / "datarun_qc.out");
    const auto head = std::find_if(lst.begin(), lst.end(),
                                   [](const std::string& l) { return l.find("VARDEL   : Data Routine") != std::string::npos; });
    ASSERT_NE(head, lst.end());
    const std::string release = head->substr(head->rfind(' ') + 1);
    EXPECT_EQ(kAboutTitle, "About VARDEL (Release " + release + ")");
}

} // namespace
