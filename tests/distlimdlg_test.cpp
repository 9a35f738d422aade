// The dialog " Distances and Angles Limits ": opening texts and phase, the
// switches, what "OK" reads back (only typed texts), "Cancel", and its
// golden.

#include "dlgsnap.hpp"
#include "guiharness.hpp"

#include "records/phasenames.hpp"
#include "dialogs/distlimdlg.hpp"
#include "rietveld/distang.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace guiharness;

namespace {

// Controls: 2 the phase choice, 9 "Distances Table", 10 "Angles Table",
// 11 to 14 the limits, 15 "OK", 16 "Cancel".
const std::string kOK = "ctl 15\n", kCancel = "ctl 16\n";

// Fields 1 to 4 are controls 11 to 14. The 20 deletions clear the 8-character opening text, and an
// empty t leaves the field empty.
std::string typeinto(int field, const std::string& t)
{
    std::string s = "ctl " + std::to_string(10 + field) + "\nkey <End>\n";
    for (int i = 0; i < 20; ++i) s += "key <BS>\n";
    return s + (t.empty() ? "" : "key \"" + t + "\"\n");
}

// Opens the choice (its field at y 135 for the dialog at (120, 70)) and
// picks phase r.
std::string choose(int r)
{
    // List rows are 1.4 character heights apart and r - 0.5 aims at the middle of row r. For a
    // height of 10, row 2 gives 135 + 20 + 1 + 2 + 21 = 179.
    const double ch = fontcell.height;
    const int y = static_cast<int>(135 + 20 + 1 + 0.2 * ch + (r - 0.5) * 1.4 * ch);
    return "ctl 2\nclick 250 " + std::to_string(y) + "\n";
}

// What the dialog hands back; rundialog() also uses it to pass the starting values in. Status is 1
// after OK and 2 after Cancel.
struct Outcome {
    int status = 0, dsw = 0, asw = 0, phase = 0;
};

// The script comes as a function so that its text is built after openmain(); choose() reads the
// font height at that moment.
Outcome rundialog(int dsw, int asw, std::string (*script)())
{
    phasefiles = Phasefiles{};
    phasefiles.count = 2;
    phasefiles.name[1] = "quartz.pha";
    phasefiles.name[2] = "corundum.pha";
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    // Lines logged while the main window opened are dropped, so later searches of the log see just
    // the dialog.
    platform::clearlog();
    platform::loadscript(script());
    // The phase starts at 7, which is no loaded phase, so a returned 1 or 2 must have been set by
    // the dialog.
    Outcome r{0, dsw, asw, 7};
    distlimdlg(120, 70, r.dsw, r.asw, r.phase, r.status);
    unsetenv("VARDEL_LOG_TEXT");
    return r;
}

} // namespace

TEST(Distlimdlg, OpeningTextsAndPhase)
{
    distlimits = Distlimits{1.0, 3.0, 70.0, 170.0};
    const Outcome r = rundialog(0, 0, [] { return kOK; });
    // The numbers are shown with four decimals, right-aligned in eight characters, hence the
    // different leading blanks inside the quotes.
    for (const char* t : {"\"  1.0000\"", "\"  3.0000\"", "\" 70.0000\"", "\"170.0000\""}) EXPECT_TRUE(logged(t)) << t;
    EXPECT_EQ(r.phase, 1);
    EXPECT_EQ(r.status, 1);
}

TEST(Distlimdlg, SwitchesLimitsAndPhase)
{
    struct Case {
        std::string name;
        int dsw, asw;
        std::string (*script)();
        Outcome want;
        Distlimits limits;
        std::string warning;
    };
    // Before: dmin 1.23456789 (more digits than shown), angmax 12345.0 (too
    // wide for F8.4).
    const Case cases[] = {
        {"untouched limits stay", 1, 0, [] { return kOK; }, {1, 1, 0, 1}, {1.23456789, 3.0, 70.0, 12345.0}, ""},
        {"typed limits, phase 2, distances on", 0, 0,
         [] { return choose(2) + "ctl 9\n" + typeinto(1, "1.0") + typeinto(2, "1.9") + kOK; }, {1, 1, 0, 2},
         {1.0, 1.9, 70.0, 12345.0}, ""},
        {"switches toggle", 1, 1, [] { return std::string("ctl 9\nctl 10\nctl 10\n") + kOK; }, {1, 0, 1, 1},
         {1.23456789, 3.0, 70.0, 12345.0}, ""},
        {"cancel after an edit", 0, 0, [] { return typeinto(3, "80") + kCancel; }, {2, 0, 0, 1},
         {1.23456789, 3.0, 70.0, 12345.0}, ""},
        {"not a number", 0, 0, [] { return typeinto(4, "1-2") + kOK + "key <Enter>\n"; }, {1, 0, 0, 1},
         {1.23456789, 3.0, 70.0, 12345.0}, "Max. Angle 1-2 is not a number. It will be ignored."},
        {"maximum below minimum as typed", 0, 0, [] { return typeinto(3, "150") + typeinto(4, "90") + kOK; }, {1, 0, 0, 1},
         {1.23456789, 3.0, 150.0, 90.0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither odd value survives a trip through the shown text, so finding it unchanged proves
        // that an untouched field is not read back.
        distlimits = Distlimits{1.23456789, 3.0, 70.0, 12345.0};
        const Outcome r = rundialog(c.dsw, c.asw, c.script);
        EXPECT_EQ(r.status, c.want.status);
        EXPECT_EQ(r.dsw, c.want.dsw);
        EXPECT_EQ(r.asw, c.want.asw);
        // The phase is returned after Cancel too: that case expects 1 although it started from 7.
        EXPECT_EQ(r.phase, c.want.phase);
        // The comparisons are exact on purpose; a limit rounded to 1.2346 by the display would
        // fail here.
        EXPECT_EQ(distlimits.dmin, c.limits.dmin);
        EXPECT_EQ(distlimits.dmax, c.limits.dmax);
        EXPECT_EQ(distlimits.angmin, c.limits.angmin);
        EXPECT_EQ(distlimits.angmax, c.limits.angmax);
        if (!c.warning.empty()) {
            EXPECT_TRUE(loggedbox(c.warning));
        }
        // Level 1 is the main window alone, so the dialog and a possible warning box have closed.
        EXPECT_EQ(winlevel, 1);
    }
    distlimits = Distlimits{};
}

TEST(Distlimdlg, Golden)
{
    distlimits = Distlimits{};
    // The picture is taken while the dialog waits, and Cancel then ends it with the limits
    // unchanged.
    rundialog(1, 0, [] { return std::string("snap dialog_distlimits\n") + kCancel; });
    expectdlgsnap("dialog_distlimits");
    phasefiles = Phasefiles{};
}
