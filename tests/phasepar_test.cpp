// The dialog "Phase Dependent Parameters": the texts it opens with, what
// "OK" stores (only what was typed, planes checked, non-numbers refused),
// the profile type kept until "OK", the atom rows and their scrolling, the
// texts kept across pages and phases, and "Cancel".

#include "bsffixture.hpp"
#include "dlgsnap.hpp"
#include "grouphelp.hpp"
#include "guiharness.hpp"
#include "paramfix.hpp"

#include "gui/fieldtext.hpp"
#include "gui/form.hpp"
#include "dialogs/phasepar.hpp"
#include "store/spacegroup.hpp"
#include "store/patlists.hpp"
#include "store/symlist.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace guiharness;

namespace {

// Frame controls: 2 phase choice, 9 "OK", 10 "Cancel", tabs 11-16; page
// fields from 17.
const std::string kOK = "ctl 9\n", kCancel = "ctl 10\n";
// Tabs are controls 11 to 16, so k runs from 1 to 6 in the order params, shape, fwhm, cell,
// structure, mixing; tab(4) gives "ctl 14", the cell page.
std::string tab(int k) { return "ctl " + std::to_string(10 + k) + "\n"; }

// Clears field ctl and types t.
std::string typeinto(int ctl, const std::string& t)
{
    // The End key comes first because backspace deletes only to the left of the cursor. Twenty of
    // them empty a field of up to 20 characters; a longer text would keep its start. With an empty
    // t the field is just left blank.
    std::string s = "ctl " + std::to_string(ctl) + "\nkey <End>\n";
    for (int i = 0; i < 20; ++i) s += "key <BS>\n";
    return s + (t.empty() ? "" : "key \"" + t + "\"\n");
}

// Opens the choice and picks phase r (rows 22 pixels apart under the field
// at y 90).
std::string choose(int r) { return "ctl 2\nclick 300 " + std::to_string(111 + 4 + 22 * (r - 1) + 8) + "\n"; }

// Plays the script against the values now in the global tables and returns the control that closed
// the dialog, 9 for "OK" or 10 for "Cancel". Callers set the tables up first, since nothing is
// reset here.
int rundialog(const std::string& script)
{
    setenv("VARDEL_LOG_TEXT", "1", 1);
    openmain();
    // Cleared after the main window is open, so the log that logged() and countlogged() search
    // holds the events of this one run and not those of an earlier one.
    platform::clearlog();
    platform::loadscript(script);
    int status = 0;
    try {
        phasepardlg(80, 50, status);
    } catch (const recio::Stop& s) {
        // A stop raised inside the dialog becomes a test failure with its text, and the
        // environment variable below is still removed before the next test.
        ADD_FAILURE() << "stop: " << s.text;
    }
    unsetenv("VARDEL_LOG_TEXT");
    return status;
}

// The dialog texts have the fixed length kFieldLen, so an expected text must be filled with blanks
// before it can compare equal; "" turns into an all-blank field.
std::string field(const std::string& s)
{
    std::string t = s;
    t.resize(kFieldLen, ' ');
    return t;
}

// Counts the log lines that begin with "msgbox " and contain text. An empty text is found in every
// line, so countlogged("") gives the number of all boxes shown.
int countlogged(const std::string& text)
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l.rfind("msgbox ", 0) == 0 && l.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace

TEST(Phasepar, OpeningTexts)
{
    paramfix::setphases();
    // Fills the texts straight from the stored values, with no window or script, so the formats
    // are tested apart from the controls.
    phtexts(phtext);
    struct Case {
        std::string name, got, want;
    };
    // Each text is what a fixed-width format gives. Scale has nine places with eight decimals: 0.5
    // fits as .50000000, while 1.00000000 needs ten and turns into asterisks. The w% is the
    // fraction times 100 (0.125 gives 12.50), and f1 is worked out as 1 - 0.25 - 0.125 = 0.625.
    const Case cases[] = {
        {"scale 0.5", phtext.partext[1][1], ".50000000"},
        {"scale 1.0", phtext.partext[2][1], "*********"},
        {"w% of 0.125", phtext.partext[1][2], "  12.50"},
        {"plane (1, 0, 4)", phtext.partext[1][3], "  1  0  4"},
        {"plane (-2, 0, -4)", phtext.partext[2][6], " -2  0 -4"},
        {"G 1.0", phtext.partext[1][4], " 1.00000"},
        {"f1 = 1 - f2 - f3", phtext.partext[1][5], " 0.62500"},
        {"cell a", phtext.celltext[1][1], "   4.7589"},
        {"atom x", phtext.atom(1, 1, 2), "-0.0500"},
        {"element", phtext.atom(1, 1, 1), "  Si"},
        {"element of atom 2", phtext.atom(1, 2, 1), "  O"},
        {"atom 250", phtext.atom(2, 250, 2), " 0.2500"},
        {"Le Bail atoms blank", phtext.atom(3, 1, 2), ""},
        {"m0 from place 2", phtext.shapetext[1][1], "  0.01200"},
        {"u11 row W", phtext.fwhmtext[1][1], " 0.01900"},
        {"unused aniso field", phtext.fwhmtext[1][19], ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, field(c.want)) << c.name;
    EXPECT_EQ(phtext.proftype[2], 2);
}

TEST(Phasepar, OkWithNothingTypedKeepsEveryWord)
{
    paramfix::setphases();
    // A byte-for-byte copy catches any value that goes through its rounded text. The scale of
    // phase 2 opens as asterisks, for example, so storing a text nobody typed would lose the
    // value.
    const auto before = paramfix::phasebytes();
    // Visit every page of every phase, then OK.
    std::string s;
    // Each change of page or phase is a moment when the dialog could take up the fields on show,
    // so all 18 combinations are passed before "OK".
    for (int p = 1; p <= 3; ++p) {
        s += choose(p);
        for (int k = 1; k <= 6; ++k) s += tab(k);
    }
    EXPECT_EQ(rundialog(s + kOK), 9);
    EXPECT_TRUE(paramfix::phasebytes() == before);
    EXPECT_FALSE(logged("msgbox"));
    // Level 1 is the main window alone, which shows that the dialog has closed its own window.
    EXPECT_EQ(winlevel, 1);
}

// Each row runs one script on fresh data, then checks the stored values, the wording of the box if
// one is expected, and the number of boxes.
TEST(Phasepar, TypedValues)
{
    struct Case {
        std::string name;
        std::string script;
        std::function<void()> check;
        std::string warning; // "" none
        int boxes;
    };
    // A script that raises a box has one Enter after "OK" to answer it. The w% 12.5 is what phase
    // 1 already has, so the three percentages still sum to 100 and no box about the sum appears.
    const Case cases[] = {
        {"w% 12.5", typeinto(18, "12.5") + kOK, [] { EXPECT_EQ(wfraction[1], 0.125); }, "", 0},
        {"w% blank for every phase", typeinto(18, "") + choose(2) + typeinto(18, "") + choose(3) + typeinto(18, "") + kOK,
         [] {
             // With all three w% blank the sum is 0, not 100, yet "OK" takes it without a box and
             // stores zero fractions.
             for (int p = 1; p <= 3; ++p) EXPECT_EQ(wfraction[p], 0.0) << p;
         },
         "", 0},
        {"four numbers in a plane", typeinto(22, "1 0 0 2") + kOK,
         [] {
             // Field 22 is the second plane of phase 1. The first three numbers are taken and the
             // fourth is dropped silently, whereas two numbers are too few and leave the stored
             // plane alone.
             EXPECT_EQ(phasesets.poplane[1][2][1], 1.0);
             EXPECT_EQ(phasesets.poplane[1][2][2], 0.0);
             EXPECT_EQ(phasesets.poplane[1][2][3], 0.0);
         },
         "", 0},
        {"two numbers in a plane", typeinto(19, "1 0") + kOK + "key <Enter>\n",
         [] { EXPECT_EQ(phasesets.poplane[1][1][3], 4.0); },
         "\"W A R N I N G ...\" \"Preferred orientation plane for phase #  1 has been wrongly defined. It will be "
         "ignored.\"",
         1},
        {"f1 is display only", typeinto(21, "0.9") + kOK,
         [] {
             // f1 follows from f2 and f3, so a typed 0.9 has no place to go and must not shift
             // either of the stored fractions.
             EXPECT_EQ(phasesets.po[1][poval::f02], 0.25);
             EXPECT_EQ(phasesets.po[1][poval::f03], 0.125);
         },
         "", 0},
        {"scale not a number", typeinto(17, "1.2.3") + kOK + "key <Enter>\n",
         [] { EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 0.5); },
         "\"Phase #  1, Scale: 1.2.3 is not a number. It will be ignored.\"", 1},
        {"minus inside", typeinto(20, "1-2") + kOK + "key <Enter>\n", [] { EXPECT_EQ(phasesets.po[1][1], 1.0); },
         "\"Phase #  1, G: 1-2 is not a number. It will be ignored.\"", 1},
        {"scale typed", typeinto(17, ".75") + kOK, [] { EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 0.75); }, "", 0},
        {"radius, cell and G of phase 2", choose(2) + typeinto(28, "3.5") + tab(4) + typeinto(17, "10.5") + kOK,
         [] {
             // The cell of phase 1 is checked as well, because fields have the same control
             // numbers for each phase and a value could land in the wrong one.
             EXPECT_EQ(phabsorb.radius[2], 3.5);
             EXPECT_EQ(phcells.cell[2][1], 10.5);
             EXPECT_EQ(phcells.cell[1][1], 4.7589);
         },
         "", 0},
        {"aniso W term sets its row", tab(3) + typeinto(23, "0.5") + typeinto(24, "0.25") + kOK,
         [] {
             // Fields 23 and 24 lie in the same row. Typing both sets the one switch for V, leaves
             // the one for W at 0 and gives a count of 1, so the count is of rows and not of
             // terms.
             EXPECT_EQ(phasesets.phrecord[1][phrec::aniso_v], 0.5);
             EXPECT_EQ(anisoflags.sw[1][anisosw::w], 0);
             EXPECT_EQ(anisoflags.sw[1][anisosw::v], 1);
             EXPECT_EQ(anisoflags.count[1], 1);
         },
         "", 0},
        {"aniso term back to 0 keeps the flag", tab(3) + typeinto(17, "0") + kOK,
         [] {
             // The switch was on before the dialog opened. Typing 0 stores the zero but does not
             // turn the switch off.
             EXPECT_EQ(phasesets.phrecord[1][phrec::aniso_w], 0.0);
             EXPECT_EQ(anisoflags.sw[1][anisosw::w], 1);
         },
         "", 0},
        {"mixing term", tab(6) + typeinto(34, "-0.125") + kOK,
         [] { EXPECT_EQ(phasesets.phrecord[1][phrec::aniso_b0 + 17], -0.125); }, "", 0},
        {"shape fields", tab(2) + typeinto(24, "0.03") + typeinto(27, "0.0021") + kOK,
         [] {
             EXPECT_EQ(phasesets.phrecord[1][phrec::asym], 0.03);
             EXPECT_EQ(phasesets.phrecord[1][phrec::u], 0.0021);
         },
         "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paramfix::setphases();
        // This has to follow setphases, which lays down the starting values. The case is picked by
        // its name, so renaming it in the table without changing this string would run it with the
        // switch left off.
        if (c.name == "aniso term back to 0 keeps the flag") anisoflags.sw[1][anisosw::w] = 1;
        EXPECT_EQ(rundialog(c.script), 9);
        c.check();
        if (!c.warning.empty()) {
            EXPECT_TRUE(loggedbox(c.warning));
        }
        // The number of all boxes is compared, so an extra box fails the case even when the
        // expected one was shown.
        EXPECT_EQ(countlogged(""), c.boxes);
    }
}

// Once a w% is typed, OK takes the fractions only when they sum to 100
// (0.1 either way, as the refinement allows); otherwise a box says so and
// the dialog stays open with the texts as typed. The fixture's fractions
// are 12.5, 43.75 and 43.75 %.
TEST(Phasepar, WeightPercentagesMustSumTo100AtOK)
{
    struct Case {
        const char* name;
        std::string script;
        int status;
        double w1; // the fraction of phase 1 afterwards
        const char* sum; // the sum the box names, "" no box
    };
    const std::string box = "key <Enter>\n";
    // The sums are 7.5 + 43.75 + 43.75 = 95, then 12.55 + 87.5 = 100.05, 12.7 + 87.5 = 100.2 and
    // 12.5 + 43.75 + 50 = 106.25. The first case types a second value into the still open dialog,
    // which shows that a refusal can be put right and "OK" clicked again.
    const Case cases[] = {
        {"95 refused, then 100 taken", typeinto(18, "7.5") + kOK + box + typeinto(18, "12.5") + kOK, 9, 0.125, "95.00"},
        {"100.05 within the tolerance", typeinto(18, "12.55") + kOK, 9, 0.1255, ""},
        {"100.2 refused, then Cancel", typeinto(18, "12.7") + kOK + box + kCancel, 10, 0.125, "100.20"},
        {"another phase's w% typed", choose(3) + typeinto(18, "50") + kOK + box + kCancel, 10, 0.125, "106.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paramfix::setphases();
        EXPECT_EQ(rundialog(c.script), c.status);
        // After "Cancel" the fraction must still be 0.125, though 12.7 was typed. The comparison
        // allows for the last bits lost in dividing 12.55 by 100.
        EXPECT_DOUBLE_EQ(wfraction[1], c.w1);
        const std::string text = std::string("The w% of the phases sum to ") + c.sum + ": the sum must be 100.";
        // Exactly one box per refused sum: in the first case the second "OK" must not raise
        // another.
        EXPECT_EQ(countlogged("The w% of the phases sum to"), *c.sum ? 1 : 0);
        if (*c.sum) {
            EXPECT_TRUE(loggedbox("\"W A R N I N G ...\" \"" + text + "\"")) << text;
        }
        EXPECT_EQ(winlevel, 1);
    }
}

TEST(Phasepar, NineWrongPlanesNineBoxes)
{
    paramfix::setphases();
    std::string s, answers;
    for (int p = 1; p <= 3; ++p) {
        s += choose(p);
        // Controls 19, 22 and 25 are the starts of the three plane fields, so three phases give
        // nine planes to refuse.
        for (int f : {19, 22, 25}) s += typeinto(f, "x");
    }
    // "x" is not a numeric key: the planes are blanked, which is no plane.
    for (int i = 0; i < 9; ++i) answers += "key <Enter>\n";
    const auto planes = phasesets.poplane;
    // The Enter keys come after "OK" because the boxes appear only then, one after the other.
    // Unlike a wrong w% sum, wrong planes do not keep the dialog open, so the status is 9.
    EXPECT_EQ(rundialog(s + kOK + answers), 9);
    EXPECT_EQ(countlogged("Preferred orientation plane for phase #"), 9);
    EXPECT_TRUE(phasesets.poplane == planes);
}

TEST(Phasepar, ProfileTypeOnlyWithOk)
{
    // Option 3 ("Lorentzian") is control 19 on "Prof. Shape".
    paramfix::setphases();
    EXPECT_EQ(rundialog(tab(2) + "ctl 19\n" + kCancel), 10);
    EXPECT_EQ(phasesets.profiletype[1], 1);
    // The trip to page 1 and back shows that the choice outlives a change of page. Phase 2 must
    // keep its own type.
    EXPECT_EQ(rundialog(tab(2) + "ctl 19\n" + tab(1) + tab(2) + kOK), 9);
    EXPECT_EQ(phasesets.profiletype[1], 3);
    EXPECT_EQ(phasesets.profiletype[2], 2);
}

TEST(Phasepar, AtomScrolling)
{
    struct Case {
        std::string name;
        int code, f, r, n;
        double pos;
        int want;
    };
    // The last allowed first row is n - r + 1 = 25 - 10 + 1 = 16. A page moves by r rows and is
    // then held between 1 and 16: 1 + 10 = 11, 11 + 10 = 21 becomes 16, and 7 - 10 becomes 1. The
    // thumb position is held to the same end, so 24 gives 16.
    const Case cases[] = {
        {"page down from 1", 4, 1, 10, 25, 0, 11},
        {"page down to the end", 4, 11, 10, 25, 0, 16},
        {"down arrow at the end", 5, 16, 10, 25, 0, 16},
        {"down arrow", 5, 1, 10, 25, 0, 2},
        {"page down at the end", 4, 16, 10, 25, 0, 16},
        {"up arrow at 1", 1, 1, 10, 25, 0, 1},
        {"page up within a page", 2, 7, 10, 25, 0, 1},
        {"page up", 2, 16, 10, 25, 0, 6},
        {"thumb past the end", 3, 1, 10, 25, 24.0, 16},
        {"thumb", 3, 1, 10, 25, 7.4, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(atomscroll(c.code, c.f, c.r, c.n, c.pos), c.want) << c.name;
}

TEST(Phasepar, StructurePage)
{
    // Six rows fit; with 25 atoms the scroll bar is controls 17 to 21 and
    // row r (from 0) has fields 22 + 5 r to 26 + 5 r.
    paramfix::setphases();
    // Control 20 pages down by the six rows shown, so two clicks make atom 13 the first row. Field
    // 22 + 10 is then the x of row 2 counted from 0, which is atom 15.
    EXPECT_EQ(rundialog(tab(5) + "ctl 20\nctl 20\n" + typeinto(22 + 10, "0.3333") + kOK), 9);
    // Pages 1-6, 7-12, 13-18: the third row shows atom 15.
    EXPECT_EQ(phatoms.ph[1].at[15].rec[1], 0.3333);
    // Atom 3 had this row before the scrolling, so its unchanged x shows that the text was stored
    // for the atom and not for the row.
    EXPECT_EQ(phatoms.ph[1].at[3].rec[1], 0.003);
    EXPECT_TRUE(logged("\"  Si\""));

    // The Le Bail phase shows no rows and keeps its atoms.
    paramfix::setphases();
    const auto before = paramfix::phasebytes();
    EXPECT_EQ(rundialog(choose(3) + tab(5) + kOK), 9);
    EXPECT_TRUE(paramfix::phasebytes() == before);
    // Control 16 is the last tab, so the page has added no scroll bar and no atom fields to the
    // dialog's window at level 2.
    EXPECT_EQ(winstack.lastentry[2], 16);
}

TEST(Phasepar, TextsKeptUntilOkAndDroppedByCancel)
{
    paramfix::setphases();
    const auto before = paramfix::phasebytes();
    // Three values are typed on different pages of phases 1 and 2, and the script ends on page 1
    // of phase 2. None of the typed fields is on show when the dialog closes, so they can be
    // stored only from the kept texts.
    const std::string typed = typeinto(17, ".25") + choose(2) + tab(4) + typeinto(18, "6.5") + choose(1) + tab(5) +
                              typeinto(23, "0.75") + tab(1) + choose(2) + tab(1);
    EXPECT_EQ(rundialog(typed + kCancel), 10);
    EXPECT_TRUE(paramfix::phasebytes() == before);
    // The next opening shows the stored values again.
    EXPECT_EQ(rundialog(typed + "key <Ctrl-L>\n" + kOK), 9);
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 0.25);
    EXPECT_EQ(phcells.cell[2][2], 6.5);
    EXPECT_EQ(phatoms.ph[1].at[1].rec[2], 0.75);
    // This scale was on show at "OK", as asterisks and untyped, and must keep its value.
    EXPECT_EQ(phasesets.phrecord[2][phrec::scale], 1.0);
}

TEST(Phasepar, Goldens)
{
    static const char* const kNames[7] = {"", "params", "shape", "fwhm", "cell", "structure", "mixing"};
    for (int k = 1; k <= 6; ++k) {
        if (k == 4) continue; // "Cell" needs list 2: PhaseparCell
        SCOPED_TRACE(kNames[k]);
        paramfix::setphases();
        const std::string name = std::string("dialog_phase_") + kNames[k];
        // The picture is taken while the page is open, before "Cancel" closes it, and compared
        // afterwards.
        EXPECT_EQ(rundialog(tab(k) + "snap " + name + "\n" + kCancel), 10);
        expectdlgsnap(name);
    }
}

// "Cell" reads the space-group symbols from list 2 of the binary structure
// file; the symmetry in use stays as it was.
class PhaseparCell : public bsftest::BsfFixture {};

TEST_F(PhaseparCell, SymbolOfTheCurrentPhase)
{
    ASSERT_EQ(openbsf(file("cell.bin")), 1);
    const char* const groups[3] = {"p 31 2 1", "f d 3 m", "p 21/c"};
    for (int p = 1; p <= 3; ++p) {
        // wrsym stores the symmetry now in use, so each group has to be interpreted just before it
        // is written for its phase.
        ASSERT_EQ(interpretgroup(groups[p - 1]), 0);
        wrsym(p);
    }
    // "p 1" differs from all three stored groups, so the dialog cannot leave one of them in use
    // without the checks at the end noticing.
    ASSERT_EQ(interpretgroup("p 1"), 0);
    const auto keep = symops.symbol;
    const int keepops = symcodes.nops;
    paramfix::setphases();
    EXPECT_EQ(rundialog(tab(4) + "snap dialog_phase_cell\n" + choose(3) + kCancel), 10);
    expectdlgsnap("dialog_phase_cell");
    EXPECT_TRUE(logged("\"Space Group : p 31 2 1\""));
    EXPECT_TRUE(logged("\"Space Group : p 21/c\""));
    // Phase 2 is never chosen, so its symbol must not have been drawn.
    EXPECT_FALSE(logged("f d 3 m"));
    EXPECT_TRUE(symops.symbol == keep);
    EXPECT_EQ(symcodes.nops, keepops);
}

// The data step's round trip: the values typed at its starting-values prompt
// are written to list 13 and come back exactly; those never typed come back
// as they would without the dialog (list 13 holds single precision).
TEST_F(PhaseparCell, TypedValuesThroughList13)
{
    ASSERT_EQ(openbsf(file("list13.bin")), 1);
    paramfix::setphases();
    const PhaseSets sets = phasesets;
    const auto fractions = wfraction;
    // The w% typed is the stored one, which keeps the sum at 100 and lets "OK" close the dialog
    // without a box.
    EXPECT_EQ(rundialog(typeinto(17, ".75") + typeinto(18, "12.5") + typeinto(22, "1 1 0") + choose(2) +
                        typeinto(20, "0.875") + kOK),
              9);
    for (int p = 1; p <= 3; ++p) wrphpar(p);
    // Both tables are emptied after writing, so whatever is compared below can only have come from
    // list 13.
    phasesets = PhaseSets{};
    wfraction = {};
    int n = 3;
    ldphpar(n);
    // Gives the value a double has after a trip through single precision, which is what to expect
    // of words nobody typed. The typed 0.75, 0.125 and 0.875 are sums of powers of two and pass
    // through unchanged.
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    EXPECT_EQ(phasesets.phrecord[1][phrec::scale], 0.75);
    EXPECT_EQ(wfraction[1], 0.125);
    EXPECT_EQ(phasesets.poplane[1][2][1], 1.0);
    EXPECT_EQ(phasesets.poplane[1][2][2], 1.0);
    EXPECT_EQ(phasesets.poplane[1][2][3], 0.0);
    EXPECT_EQ(phasesets.po[2][poval::po1], 0.875);
    // Everything is compared except the four typed places, checked above: scale, fraction and
    // plane 2 of phase 1, and po1 of phase 2. A typed value that spilled into a neighbouring word
    // would show here.
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        for (int j = 1; j <= 44; ++j) {
            if (!(p == 1 && j == phrec::scale)) {
                EXPECT_EQ(phasesets.phrecord[p][j], single(sets.phrecord[p][j])) << j;
            }
        }
        for (int j = 1; j <= 5; ++j) {
            if (!(p == 2 && j == poval::po1)) {
                EXPECT_EQ(phasesets.po[p][j], single(sets.po[p][j])) << j;
            }
        }
        if (p > 1) {
            EXPECT_EQ(wfraction[p], single(fractions[p]));
        }
        EXPECT_EQ(phasesets.profiletype[p], sets.profiletype[p]);
        for (int k = 1; k <= 3; ++k) {
            if (!(p == 1 && k == 2)) {
                EXPECT_TRUE(phasesets.poplane[p][k] == sets.poplane[p][k]) << k;
            }
        }
    }
}
