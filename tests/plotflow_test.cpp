// The interval editors reached through the workflow controller, as the
// data step's range prompt and the preliminary step's single-peak prompt
// open them: the processing range the controller takes from the range
// editor, and the action code and range numbers of the single-peak editor
// that the preliminary step then fits.

#include "plotfixture.hpp"
#include "starthelp.hpp"

#include "app/workflow.hpp"
#include "records/workarrays.hpp"
#include "gui/crosshair.hpp"
#include "gui/levels.hpp"
#include "gui/scrsave.hpp"
#include "plot/plottools.hpp"
#include "prelim/pksaved.hpp"
#include "prelim/prelimstore.hpp"
#include "prelim/singlepeak.hpp"
#include "records/workstore.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace plotfixture;

struct PlotFlow : starthelp::Started {
    void SetUp() override
    {
        starthelp::Started::SetUp();
        gwinstart();
        ASSERT_EQ(grafopen, 1);
        guisvc = guiservices();
        fill();
        plotwin = Plotwin{};
        runflags = Runflags{};
        menustage = 0;
        plotlogo(); // the handle picture, as the program keeps it
    }
    void TearDown() override
    {
        guisvc = guiservices();
        starthelp::Started::TearDown();
    }
    static int waitfor(int stage, int step, const std::string& script)
    {
        platform::loadscript(script);
        int plotmode = 0, waitflag = 1, action = -5;
        try {
            stagewait(stage, plotmode, waitflag, step, action);
        } catch (const recio::Stop& s) {
            std::string log;
            for (const auto& l : platform::eventlog()) log += l + "\n";
            ADD_FAILURE() << s.text << "\n" << log;
        }
        return action;
    }
};

// What the range editor left when it returned to the controller.
struct Seen {
    int before = 0, after = 0; // statwidth
    int stores = 0;            // nested screen saves that succeeded
};
Seen seen;

TEST_F(PlotFlow, RangeFromTheDataStepPrompt)
{
    seen = Seen{};
    guisvc.rangedlg = [](double& a, double& b, double& y, std::array<int, 8>& sw, int& status) {
        seen.before = statwidth;
        rangedlg(a, b, y, sw, status);
        seen.after = statwidth;
        for (int k = 1; k <= 4; ++k) seen.stores += scrsave(10, 10, 20, 20, 1) ? 1 : 0;
        for (int k = 1; k <= seen.stores; ++k) scrsave(10, 10, 10, 10, 0);
    };
    const std::string empty = "key <BS>\nkey <BS>\nkey <BS>\nkey <BS>\nkey <BS>\n";
    waitfor(2, 1,
            "menu \"Pattern\" \"2-Theta Range\"\nctl 1\n" + empty + "key \"12.34\"\nkey <Enter>\nctl 4\n" + empty +
                "key \"90.009\"\nkey <Enter>\nctl 12\nmenu \"Continue\"\n");
    // the last points not above the new limits
    EXPECT_EQ(obspattern.first, 368);
    EXPECT_DOUBLE_EQ(tthof(obspattern.first), 12.34);
    EXPECT_EQ(obspattern.last, 4251);
    EXPECT_NEAR(tthof(obspattern.last), 90.0, 1e-9);
    EXPECT_EQ(seen.after, seen.before);
    EXPECT_EQ(seen.stores, 4);
    EXPECT_EQ(winlevel, 1);
}

TEST_F(PlotFlow, SinglePeakChangeIsFittedForItsPhaseOnly)
{
    // three phases, each with one window of the fixture's intervals, as the
    // single-peak step hands them over
    nphasework.nphase = 3;
    const int windows[4][2] = {{0, 0}, {900, 1100}, {1200, 1350}, {4200, 4400}};
    pksaved = Pksaved{};
    pksaved.count = 3;
    for (std::size_t p = 1; p <= 3; ++p) {
        pksaved.first[p] = windows[p][0];
        pksaved.last[p] = windows[p][1];
        prelimtable.col[p].fill(0);
        prelimtable.extra[p].fill(0);
    }
    EXPECT_EQ(waitfor(2, 6, "menu \"Pattern\" \"Single\"\nctl 15\nmenu \"Continue\"\n"), 0) << "OK without a change";
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(rangeno(p), 0);

    EXPECT_EQ(waitfor(2, 6, "menu \"Pattern\" \"Single\"\nctl 9\nctl 6\nctl 6\nctl 15\nmenu \"Continue\"\n"), 100);
    EXPECT_EQ(rangeno(1), 0);
    EXPECT_EQ(rangeno(2), 3);
    EXPECT_EQ(rangeno(3), 0);
    EXPECT_EQ(windowlast(2), 1352);
    EXPECT_DOUBLE_EQ(prelimtable.extra[2][rangeextra::hightth], tthof(1352));

    // the reference ranges of the preliminary step: reflections at 20.0 and
    // 45.0 (phase 1), 30.0 (phase 2, inside its new window) and 90.0 (3)
    nphasework = NPhaseWork{};
    nphasework.nphase = 3;
    nphasework.nrefl[1] = 2;
    nphasework.nrefl[2] = 1;
    nphasework.nrefl[3] = 1;
    allocreflarrays(2, 3, 1);
    const double at[4][2] = {{0, 0}, {20.0, 45.0}, {30.0, 0}, {90.0, 0}};
    for (int p = 1; p <= 3; ++p)
        for (int j = 1; j <= nphasework.nrefl[static_cast<std::size_t>(p)]; ++j) {
            ihkl(j, 1, p) = j;
            ihkl(j, 4, p) = 6;
            setfc(j, 1, p) = 10.0;
            setfc(j, 2, p) = at[p][j - 1];
            setfc(j, 7, p) = 1.5;
        }
    prelimcopy.npts = kPoints;
    for (int i = 1; i <= kPoints; ++i) {
        prelimcopy.tth[static_cast<std::size_t>(i)] = tthof(i);
        prelimcopy.counts[static_cast<std::size_t>(i)] = background(tthof(i));
    }
    for (std::size_t p = 1; p <= 3; ++p) phasedone[p] = 1;
    int nsel = -1;
    singlepeakranges(ihkl, setfc, nsel);
    EXPECT_EQ(nsel, 1);
    EXPECT_EQ(phasedone[1], 1);
    EXPECT_EQ(phasedone[2], 0);
    EXPECT_EQ(phasedone[3], 1);
    freereflarrays();
}

// "HKL" at a prompt: the release of the click that chose the item is no
// pick, and a click in the plot then lists the reflections near the point
// clicked, exactly once; the list's "Cancel" ends the pick.
TEST_F(PlotFlow, HklListsThePickAfterTheMenuClickOnly)
{
    reftable.rows = 1; // a single reflection: 0 0 3 of phase 1 at 35.152
    reftable(1, 1) = 0;
    reftable(1, 2) = 0;
    reftable(1, 3) = 3;
    reftable(1, 4) = 1;
    reftable(1, 12) = 35.152;
    plotcursor = Plotcursor{};
    platform::clearlog();
    // the plot is drawn by the stage wait, so the pick's column comes from a
    // first prompt
    waitfor(5, 5, "menu \"Continue\"\n");
    const int x = static_cast<int>(std::lround((35.16 + plotxform.xoffset) * plotxform.xscale));
    const int y = (winstack.inner[1][1] + winstack.inner[1][3]) / 2;
    platform::clearlog();
    const std::string listed = "  1 /  1)  (H, K, L)= (  0,  0,  3)     Two-Theta=   35.1520     Phase #  1";
    waitfor(5, 5,
            "menu \"Tools\" \"Info\" \"HKL\"\nclick " + std::to_string(x) + " " + std::to_string(y) +
                "\nexpect-log \"" + listed + "\"\nctl 1\nmenu \"Continue\"\n");
    int lists = 0;
    for (const auto& l : platform::eventlog()) lists += l.find("(H, K, L)=") != std::string::npos;
    EXPECT_EQ(lists, 1);
    EXPECT_FALSE(starthelp::logged("beep 100 100"));
    for (const auto& l : platform::eventlog()) EXPECT_EQ(l.find("WARNING"), std::string::npos) << l;
    EXPECT_EQ(plotcursor.pinfoflag, 0);
    EXPECT_EQ(plotcursor.mode, 0);
    EXPECT_EQ(winlevel, 1);
}

} // namespace
