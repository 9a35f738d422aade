// The dialog "Global Parameters": what it shows in each step, the five words
// it stores for each background model and action, the zero-shift text
// (untouched, typed, refused), the counter and keys, and Cancel.

#include "dlgsnap.hpp"
#include "guiharness.hpp"

#include "dialogs/globalpar.hpp"
#include "records/datasettings.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace guiharness;

namespace {

// Controls: 2 zero box, 3 up, 4 down, 5 count, 6 "Polynomial",
// 7 "Linear Inter.", 8 "Chebyshev", 9 "OK", 10 "Cancel".
const std::string kOK = "ctl 9\n", kCancel = "ctl 10\n", kUp = "ctl 3\n", kDown = "ctl 4\n", kPoly = "ctl 6\n",
                  kLinear = "ctl 7\n", kCheb = "ctl 8\n";

// Clears the zero text and types t.
std::string typezero(const std::string& t)
{
    // This only builds script text. The caret goes to the end and 14 backspaces empty the box,
    // twice the seven characters it shows at opening; an empty t then leaves it blank.
    std::string s = "key <End>\n";
    for (int i = 0; i < 14; ++i) s += "key <BS>\n";
    return s + "key \"" + t + "\"\n";
}

// The case tables fill this by position, so the order of the fields matters. Equality compares the
// zero exactly, without a tolerance.
struct Words {
    int code, poly, cheb, nterms;
    double zero;
    bool operator==(const Words&) const = default;
};
// Lets GoogleTest print the five words of both sides when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Words& w)
{
    return os << "(" << w.code << ", " << w.poly << ", " << w.cheb << ", " << w.nterms << ", " << w.zero << ")";
}
Words words() { return {bkgmode.code, bkgmode.polydegree, bkgmode.chebdegree, bkgmode.nbkgterms, globpars[globslot::zero]}; }

struct Outcome {
    int status;
    Words after;
};

// Puts the given words into the shared records, plays the script through the dialog and reads the
// same records back. Step 0 leaves both step flags at 0, which stands for the data step.
Outcome rundialog(const Words& before, int step, const std::string& script)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    // Cleared after openmain, so that later log searches do not find text from opening the main
    // window.
    platform::clearlog();
    bkgmode.code = before.code;
    bkgmode.polydegree = before.poly;
    bkgmode.chebdegree = before.cheb;
    bkgmode.nbkgterms = before.nterms;
    globpars[globslot::zero] = before.zero;
    steprun.prelim = step == 1 ? 1 : 0;
    steprun.rietveld = step == 2 ? 1 : 0;
    // Loaded before the call, because the dialog returns only after the script has pressed OK or
    // Cancel.
    platform::loadscript(script);
    int status = 0;
    globalpardlg(150, 150, status);
    unsetenv("VARDEL_LOG_TEXT");
    // The flags are shared, so they are cleared before the next case or test.
    steprun = Steprun{};
    return {status, words()};
}

} // namespace

TEST(Globalpar, StoredWordsByModelAndAction)
{
    struct Case {
        std::string name;
        Words before;
        int step; // 0 data, 1 preliminary, 2 Rietveld
        std::string script;
        int status;
        Words after;
    };
    // The term count follows the chosen model: six ups from degree 6 would give 12 but stop at 11,
    // and a stored polynomial degree of 20 comes down to 11 too. Linear stores 0 terms and ignores
    // the counter, so two ups there and one under Chebyshev turn 4 into 5, not 7. Code 4 survives
    // an OK, while code 0 becomes 1. Ctrl-L brings back the opening model and zero but leaves the
    // degree raised from 6 to 7.
    const Case cases[] = {
        {"polynomial untouched", {1, 6, 4, 6, 0.0}, 1, kOK, 1, {1, 6, 4, 6, 0.0}},
        {"polynomial up to the limit", {1, 6, 4, 6, 0.0}, 1, kUp + kUp + kUp + kUp + kUp + kUp + kOK, 1, {1, 11, 4, 11, 0.0}},
        {"linear in the data step", {1, 6, 4, 6, 0.0}, 0, kLinear + kOK, 1, {2, 6, 4, 0, 0.0}},
        {"chebyshev two down", {3, 5, 20, 20, 0.0}, 1, kDown + kDown + kOK, 1, {3, 5, 18, 18, 0.0}},
        {"chebyshev to polynomial", {3, 5, 20, 20, 0.0}, 1, kPoly + kOK, 1, {1, 5, 20, 5, 0.0}},
        {"chebyshev to polynomial, 20 lowered", {3, 20, 20, 20, 0.0}, 2, kPoly + kOK, 1, {1, 11, 20, 11, 0.0}},
        {"polynomial over points", {4, 5, 7, 3, 0.0}, 1, kOK, 1, {4, 5, 7, 5, 0.0}},
        {"model 0", {0, 7, 3, 0, 0.0}, 1, kOK, 1, {1, 7, 3, 7, 0.0}},
        {"chebyshev with 8 terms", {1, 6, 4, 6, 0.0}, 1, kCheb + kUp + kUp + kUp + kUp + kOK, 1, {3, 6, 8, 8, 0.0}},
        {"cancel after changes", {1, 6, 4, 6, 0.25}, 1, kCheb + kUp + typezero("1") + kCancel, 2, {1, 6, 4, 6, 0.25}},
        {"linear hides the counter", {1, 6, 4, 6, 0.0}, 1, kLinear + kUp + kUp + kCheb + kUp + kOK, 1, {3, 6, 5, 5, 0.0}},
        {"enter, tab and esc", {1, 6, 4, 6, 0.5}, 1, "key <Enter>\nkey <Tab>\nkey <Esc>\n" + kOK, 1, {1, 6, 4, 6, 0.5}},
        {"ctrl-l keeps the count", {1, 6, 4, 6, 0.5}, 1, kUp + kLinear + typezero("2") + "key <Ctrl-L>\n" + kOK, 1, {1, 7, 4, 7, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = rundialog(c.before, c.step, c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.after, c.after);
        // The dialog must have closed its own window level, after OK and Cancel alike.
        EXPECT_EQ(winlevel, 1);
    }
}

TEST(Globalpar, ZeroShiftText)
{
    struct Case {
        std::string name;
        double before;
        std::string script;
        double after;
        std::string shown;   // text drawn at opening
        std::string warning; // part of a warning box, "" none
    };
    // The box shows seven characters: -0.05 fits without its leading zero, 12.50000 does not fit.
    // An untouched text leaves the stored number alone, so 1.234567e-5 is not cut to the 0.00001
    // on display. A blank text stores 0, and "1-2" keeps the old 0.3 after a warning.
    const Case cases[] = {
        {"negative drops the zero", -0.05, kOK, -0.05, "\"-.05000\"", ""},
        {"too wide shows asterisks and stays", 12.5, kOK, 12.5, "\"*******\"", ""},
        {"more digits than shown stay", 1.234567e-5, kOK, 1.234567e-5, "\"0.00001\"", ""},
        {"typed", 0.0, typezero("0.0123") + kOK, 0.0123, "\"0.00000\"", ""},
        {"typed after a model and a click on the text", 0.0, kCheb + "ctl 2\n" + typezero("0.02") + kUp + typezero("0.03") + kOK,
         0.03, "\"0.00000\"", ""},
        {"blanked", 0.3, typezero("") + kOK, 0.0, "\"0.30000\"", ""},
        {"refused", 0.3, typezero("1-2") + kOK + "key <Enter>\n", 0.3, "\"0.30000\"",
         "\"W A R N I N G ...\" \"Zero Shift 1-2 is not a number. It will be ignored.\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that a copy left by the previous one cannot satisfy the patzero
        // check below.
        patzero = 0;
        const Outcome r = rundialog({1, 6, 4, 6, c.before}, 1, c.script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.after.zero, c.after);
        EXPECT_TRUE(logged(c.shown));
        if (!c.warning.empty()) {
            EXPECT_TRUE(loggedbox(c.warning));
        } else {
            EXPECT_FALSE(logged("msgbox"));
        }
        if (c.after != c.before) {
            EXPECT_EQ(patzero, c.after); // the data step's copy follows
        }
    }
    patzero = 0;
}

TEST(Globalpar, LayoutByStep)
{
    // Data step: no counter, the options keep their numbers.
    rundialog({1, 6, 4, 6, -0.05}, 0, kOK);
    EXPECT_FALSE(logged("# Coeff."));
    // Read after the dialog has closed, so this relies on the control table keeping its last
    // entries.
    EXPECT_EQ(ctrltable[3].active, 0);
    EXPECT_EQ(ctrltable[5].active, 0);
    for (int k = 6; k <= 8; ++k) EXPECT_EQ(ctrltable[k].active, 1) << k;

    // Preliminary step: the counter, then the golden of the dialog.
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    // Starts from default words, so the picture does not depend on the cases run before.
    bkgmode = Bkgmode{};
    bkgmode.code = 3;
    bkgmode.chebdegree = 12;
    globpars[globslot::zero] = -0.05;
    steprun.prelim = 1;
    // The snapshot comes before Cancel, while the dialog is still drawn.
    platform::loadscript("snap dialog_global\n" + kCancel);
    int status = 0;
    globalpardlg(150, 150, status);
    unsetenv("VARDEL_LOG_TEXT");
    steprun = Steprun{};
    EXPECT_TRUE(logged("\"# Coeff.\""));
    EXPECT_TRUE(logged("\" 12\""));
    EXPECT_EQ(status, 2);
    expectdlgsnap("dialog_global");
    bkgmode = Bkgmode{};
    globpars[globslot::zero] = 0;
}
