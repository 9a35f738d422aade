// The Rietveld step inside the test process: the RIETVELD directive, the
// parameter names and refine-flag routines, the phase's own reciprocal axes
// in hklterms, and the stage driver with the window closed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/cmdfile.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/datasettings.hpp"
#include "engine/calcpat.hpp"
#include "engine/lsstate.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "profile_fixture.hpp"
#include "rietveld/flags.hpp"
#include "engine/hklterms.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/results.hpp"
#include "rietveld/rietstep.hpp"
#include "records/rietwords.hpp"
#include "rietveld/stages.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "listcapture.hpp"

namespace {

namespace fs = std::filesystem;

// The listing (unit 6) on a file of its own.
using Listing = ListCapture;

// Runs a test in a scratch directory of its own: the reflection-list files
// of print level 2 are written to the current directory.
struct InScratch {
    // The destructor uses both paths: dir is the scratch directory to delete, back the directory
    // to return to. A test must declare this object before it calls code that writes to the
    // current directory.
    fs::path dir, back;
    InScratch()
    {
        // The six X characters are required by mkdtemp, which overwrites them in place with a
        // unique suffix. That is why the template is a mutable string and not a constant.
        std::string tmpl = (fs::temp_directory_path() / "vardel-stage-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        back = fs::current_path();
        fs::current_path(dir);
    }
    ~InScratch()
    {
        // Leave the directory before deleting it, otherwise the process would be left with a
        // current directory that no longer exists.
        fs::current_path(back);
        // The error_code form of remove_all reports a failure through ec, so a failed deletion
        // does not end in an exception leaving a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The text of a message box with its lines joined again.
std::string joined(const std::string& listing)
{
    // Only lines framed as box lines are kept; ordinary listing lines are dropped. A message
    // wrapped over several lines comes back with one space at each break, so a test can search for
    // it without knowing where the box wrapped it.
    std::string out;
    std::size_t at = 0;
    while (at < listing.size()) {
        std::size_t end = listing.find('\n', at);
        // The last line may lack a newline. It then ends at the end of the text, and the step at
        // the end of the loop moves past the size and stops it.
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        // box lines are "  *" + centred text + "*"
        if (line.size() > 3 && line.rfind("  *", 0) == 0 && line.back() == '*') {
            // Drops the three leading characters and the closing asterisk. For "  * abc *", which
            // has 9 characters, substr(3, 5) leaves " abc ", and the trimming below gives "abc".
            line = line.substr(3, line.size() - 4);
            const auto first = line.find_first_not_of(' ');
            const auto last = line.find_last_not_of(' ');
            // A box line with nothing but blanks has no first character and adds nothing, so
            // padding lines leave no extra spaces in the joined text.
            if (first != std::string::npos) out += line.substr(first, last - first + 1) + " ";
        }
        at = end + 1;
    }
    return out;
}

// Builds a command list whose single command is RIETVELD, with the given lines as its directive.
// The whole list is replaced first, so no lines or cursor of an earlier case survive. Commands and
// directive lines count from 1, hence the i + 1.
void setdirective(const std::vector<std::string>& lines)
{
    cmdlist = Cmdlist{};
    cmdlist.dispos = 1;
    cmdlist.code(1) = cmd_rietveld;
    cmdlist.dircount.at(1) = static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) cmdlist.dirline(int(i) + 1) = lines[i];
}

// The lines and sigma are the input of a case; the fields from status on are what must be found
// after rietdirective. A value that parses but is out of range is still stored: "epsc 1.5" ends
// with status -1 and eps 1.5, while "epsc x" leaves eps at 0.3.
struct DirCase {
    std::vector<std::string> lines;
    int sigma;
    int status;
    double eps;
    int scheme;
    int print;
    int brin;
    int noauto;
    int find;
    // Position in the directive when reading ends. An error stops on the offending line, so "weig
    // 9" as the third of four lines gives 3. An unknown word that merely ends the directive skips
    // the rest, so the cursor is at the last line.
    int cursor;
    std::string message; // joined box text that must appear, "" for no box
};

class Directive : public ::testing::TestWithParam<DirCase> {};

// Sets each setting to a known value, runs the directive once and compares everything it may
// change. Settings that the routine must reset start from a value other than the expected one, so
// a missing reset shows up.
TEST_P(Directive, SettingsStatusAndListing)
{
    const DirCase& c = GetParam();
    Listing lst;
    winmode = 0;
    setdirective(c.lines);
    datasettings = {};
    datasettings.sigma = c.sigma;
    // The convergence limit and the weighting scheme keep their previous values unless the
    // directive changes them, so the cases without epsc or weig expect 0.3 and 2 again (0 for the
    // scheme when sigma is set).
    epsconv = 0.3;
    weightscheme = 2;
    printlevel = 0;
    // These three start at 1 although the directive defaults are 0: an empty directive must turn
    // off switches left on by an earlier step. Likewise printlevel starts at 0 and must come back
    // as 1.
    brindley = 1;
    findflag = 1;
    strat5req = 1;
    runflags = Runflags{};
    int status = 99;
    rietdirective(status);
    const std::string text = joined(lst.text());
    EXPECT_EQ(status, c.status);
    EXPECT_DOUBLE_EQ(epsconv, c.eps);
    EXPECT_EQ(weightscheme, c.scheme);
    EXPECT_EQ(printlevel, c.print);
    EXPECT_EQ(brindley, c.brin);
    EXPECT_EQ(runflags.noauto, c.noauto);
    EXPECT_EQ(findflag, c.find);
    EXPECT_EQ(strat5req, 0);
    EXPECT_EQ(cmdlist.dircursor, c.cursor);
    if (c.message.empty()) {
        EXPECT_EQ(text, "");
    } else {
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    // The ERROR banner is demanded for status -1 only. The message about an unknown word also
    // prints a box, but the step goes on with status 0.
    if (c.status == -1) {
        EXPECT_NE(lst.text().find(">>>>>>> ERROR <<<<<<<"), std::string::npos);
    }
}

const std::string kErr = "Error in RIETVELD directive : ";

// Some cases rest on less obvious rules. "prin 7" is limited to 2. With sigma set, "weig 3" ends
// as scheme 0. An unknown word with a number ends the directive, with a message only when later
// lines are lost; with a further word after the number it is an error.
INSTANTIATE_TEST_SUITE_P(
    Table, Directive,
    ::testing::Values(
        DirCase{{"EPSC 0.5"}, 0, 0, 0.5, 2, 1, 0, 0, 0, 1, ""},
        DirCase{{"epsc 1.5"}, 0, -1, 1.5, 2, 1, 0, 0, 0, 1, kErr + "epsc 1.5"},
        DirCase{{"weig 4"}, 0, -1, 0.3, 4, 1, 0, 0, 0, 1, kErr + "weig 4"},
        DirCase{{"weig -1"}, 0, -1, 0.3, -1, 1, 0, 0, 0, 1, kErr + "weig -1"},
        DirCase{{"epsc 0.1 0.2"}, 0, -1, 0.3, 2, 1, 0, 0, 0, 1, kErr + "epsc 0.1 0.2"},
        DirCase{{"epsc x"}, 0, -1, 0.3, 2, 1, 0, 0, 0, 1, kErr + "epsc x"},
        DirCase{{"epsc"}, 0, -1, 0.3, 2, 1, 0, 0, 0, 1, kErr + "epsc"},
        DirCase{{"prin 7"}, 0, 0, 0.3, 2, 2, 0, 0, 0, 1, ""},
        DirCase{{"weig 2.5"}, 0, -1, 0.3, 2, 1, 0, 0, 0, 1, kErr + "weig 2.5"},
        DirCase{{"weig 1", "epsc 0.2", "weig 9", "brin"}, 0, -1, 0.2, 9, 1, 0, 0, 0, 3, kErr + "weig 9"},
        DirCase{{"noau", "find", "brin", "weig 1", "epsc 0.05"}, 0, 0, 0.05, 1, 1, 1, 1, 1, 5, ""},
        DirCase{{"xyz 3", "brin", "prin"},
                0, 0, 0.3, 2, 1, 0, 0, 0, 3,
                "Unknown word ends the RIETVELD directive: xyz 3; later lines ignored: 2"},
        DirCase{{"brin", "xyz 3"}, 0, 0, 0.3, 2, 1, 1, 0, 0, 2, ""},
        DirCase{{"xyz 3 q", "brin"}, 0, -1, 0.3, 2, 1, 0, 0, 0, 1, kErr + "xyz 3 q"},
        DirCase{{"weig 3"}, 1, 0, 0.3, 0, 1, 0, 0, 0, 1, ""},
        DirCase{{}, 0, 0, 0.3, 2, 1, 0, 0, 0, 0, ""}));

// ------------------------------------------------------------- flags

TEST(Parnames, NinetyNineNamesByteForByte)
{
    // The names of places 1 to 60 in order, compared after padding to eight characters. The
    // leading blank is part of each name.
    const std::vector<std::string> want = {
        " a", " b", " c", " alpha", " beta", " gamma", " Asym", " m0", " m1", " m2", " w", " v", " u",
        " Scale", " w11", " w22", " w33", " w12", " w13", " w23", " v11", " v22", " v33", " v12", " v13",
        " v23", " u11", " u22", " u33", " u12", " u13", " u23", " b011", " b022", " b033", " b012", " b013",
        " b023", " b111", " b122", " b133", " b112", " b113", " b123", " b211", " b222", " b233", " b212",
        " b213", " b223", " x", " y", " z", " B", " Occ", " PO-1", " PO-2", " PO-3", " f0-2", " f0-3"};
    for (std::size_t i = 0; i < want.size(); ++i) {
        std::string w = want[i];
        w.resize(8, ' ');
        EXPECT_EQ(parnames[i + 1], w) << i + 1;
    }
    // The 36 background coefficients follow directly, b1 at place 61 up to b36 at place 96, which
    // leaves 97 to 99 for zero, Abs1 and Abs2.
    for (int b = 1; b <= 36; ++b) {
        std::string w = " b" + std::to_string(b);
        w.resize(8, ' ');
        EXPECT_EQ(parnames[60 + b], w);
    }
    EXPECT_EQ(parnames[97], " zero   ");
    EXPECT_EQ(parnames[98], " Abs1   ");
    EXPECT_EQ(parnames[99], " Abs2   ");
    for (int a : {1, 2, 400})
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(atomplace(a, k), 50 + 5 * (a - 1) + k);
    // Flag places and name places differ after the first atom. The name table holds one atom at 51
    // to 55, while the flags reserve five places for each of 400 atoms: atom 400 ends at 50 + 5 *
    // 399 + 5 = 2050, and PO-1 comes next.
    EXPECT_EQ(atomplace(400, 5), parslot::po1 - 1);
}

// The flag routines work on shared global records, so each test starts by clearing those it
// depends on. The atom counts are not among them; a test that needs phatomcount sets it itself.
void resetflags(int nphase)
{
    refflags = {};
    globflags = {};
    anisoflags = {};
    anisobroad = {};
    atomflags = {};
    pomarks = {};
    phpars = {};
    cellchoice = {};
    phasesets = {};
    ncycslots = kCycleSlots;
    tightmode = 100;
    nphasework = {};
    // Must follow the reset of nphasework above, which would wipe the phase count again.
    nphasework.nphase = nphase;
}

TEST(Clearflags, ModesOneAndFive)
{
    resetflags(2);
    // One phase flag and one global flag are set beforehand, so that the count below also proves
    // that mode 1 removes old flags and does not just add the Scale flags.
    refflags(3, parslot::w, 1) = 1;
    globflags(7, globgroup::zero) = 1;
    clearflags(1);
    int n = 0;
    countrefined(n);
    EXPECT_EQ(n, 2 * kCycleSlots); // the Scale of both phases in every slot
    for (int s = 1; s <= kCycleSlots; ++s) EXPECT_EQ(refflags(s, parslot::scale, 2), 1);
    EXPECT_EQ(dampfac.general, 0.7);
    EXPECT_EQ(dampfac.cell, 0.0);
    EXPECT_EQ(dampfac.atoms, 0.0);
    EXPECT_EQ(dampfac.bkg, 0.0);
    // Mode 5 leaves no flag at all, not even Scale, and takes the damping factors from shiftbase
    // in place of the fixed 0.7 and zeros of mode 1.
    clearflags(5);
    countrefined(n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(dampfac.general, shiftbase.general);
    EXPECT_EQ(dampfac.cell, shiftbase.cell);
    EXPECT_EQ(dampfac.atoms, shiftbase.atoms);
    EXPECT_EQ(dampfac.bkg, shiftbase.bkg);
}

TEST(Countrefined, GlobalGroupsAndEveryPlace)
{
    resetflags(2);
    // The preset -1 shows that the routine starts its own sum and does not add to the caller's
    // value.
    int n = -1;
    countrefined(n);
    EXPECT_EQ(n, 0);
    // Four single flags spread over global groups, phases and slots, including the first place of
    // a phase and the far f0-3 place behind all atoms. A scan that stops early would miss at least
    // one.
    globflags(1, globgroup::bkg) = 1;
    globflags(10, globgroup::abs2) = 1;
    refflags(2, 1, 1) = 1;
    refflags(10, parslot::f03, 2) = 1;
    countrefined(n);
    EXPECT_EQ(n, 4);
}

// Tensor t (1 w .. 6 b2), component c (1 11, 2 22, 3 33, 4 12, 5 13, 6 23).
int tp(int t, int c) { return parslot::aniso - 1 + 6 * (t - 1) + c; }
// Returns a reference into the phase record, so tests both set and read tensor components through
// it. The layout matches tp: tensor 2, component 3 lies at aniso_w + 8, just as its flag lies at
// aniso + 8.
double& trec(int p, int t, int c) { return phasesets.phrecord[p][phrec::aniso_w - 1 + 6 * (t - 1) + c]; }

TEST(Setphflags, CubicTiesAndClearsTheTiedComponents)
{
    resetflags(1);
    phfamily[1] = 6;
    // Only the first cell length is free. The 11 component then stands for 22 and 33, and 12
    // stands for 13 and 23.
    cellchoice.choice[1] = {0, 1, 0, 0, 0, 0, 0};
    anisoflags.sw[1][1] = 1;
    // The w tensor is already in use here, so the expected values come from its own 0.02 and 0.005
    // and not from the isotropic w, which is 0 in this test.
    anisobroad.width[1] = 1;
    trec(1, 1, 1) = 0.02;
    trec(1, 1, 4) = 0.005;
    phpars.esd(tp(1, 1), 1) = 0.001;
    for (int s = 1; s <= kCycleSlots; ++s)
        for (int c = 1; c <= 6; ++c) refflags(s, tp(1, c), 1) = 1;
    int count = 0;
    setphflags(count);
    EXPECT_EQ(trec(1, 1, 2), 0.02);
    EXPECT_EQ(trec(1, 1, 3), 0.02);
    EXPECT_EQ(trec(1, 1, 5), 0.005);
    EXPECT_EQ(trec(1, 1, 6), 0.005);
    // The standard deviation is copied along with the value, so the tied components report the
    // same uncertainty as the one that was refined.
    EXPECT_EQ(phpars.esd(tp(1, 3), 1), 0.001);
    for (int s = 1; s <= kCycleSlots; ++s) {
        EXPECT_EQ(refflags(s, tp(1, 1), 1), 1);
        // Component 12 is left out of this list because it is not tied to another one. It does not
        // enter the count below either, which covers the diagonal components.
        for (int c : {2, 3, 5, 6}) EXPECT_EQ(refflags(s, tp(1, c), 1), 0) << c;
        EXPECT_EQ(refflags(s, parslot::w, 1), 0); // replaced by its tensor
    }
    EXPECT_EQ(count, kCycleSlots);
    EXPECT_EQ(anisoflags.count[1], 1);
}

TEST(Setphflags, TetragonalFlagsOfTiedComponentsAreZeroInEverySlot)
{
    resetflags(1);
    phfamily[1] = 4;
    // Lengths 1 and 3 are free, 2 follows 1, and the angles are fixed. All flags are then switched
    // on, so whatever is 0 afterwards was cleared by setphflags.
    cellchoice.choice[1] = {0, 1, 0, 1, 0, 0, 0};
    for (int s = 1; s <= kCycleSlots; ++s) {
        for (int t = 1; t <= 6; ++t)
            for (int c = 1; c <= 6; ++c) refflags(s, tp(t, c), 1) = 1;
        for (int place = 1; place <= 6; ++place) refflags(s, place, 1) = 1;
    }
    int count = 0;
    setphflags(count);
    for (int s = 1; s <= kCycleSlots; ++s) {
        for (int t = 1; t <= 6; ++t) {
            EXPECT_EQ(refflags(s, tp(t, 2), 1), 0);
            EXPECT_EQ(refflags(s, tp(t, 5), 1), 0);
            EXPECT_EQ(refflags(s, tp(t, 1), 1), 1);
            EXPECT_EQ(refflags(s, tp(t, 3), 1), 1);
        }
        EXPECT_EQ(refflags(s, 1, 1), 1);
        EXPECT_EQ(refflags(s, 2, 1), 0);
        EXPECT_EQ(refflags(s, 3, 1), 1);
        for (int place = 4; place <= 6; ++place) EXPECT_EQ(refflags(s, place, 1), 0);
    }
    // Summed over slots as well as tensors: each slot contributes 11 and 33 for each of the six
    // tensors, 12 in total.
    EXPECT_EQ(count, kCycleSlots * 6 * 2); // 11 and 33 of six tensors
}

TEST(Setphflags, TensorStartsFromTheIsotropicValueAndReciprocalCosines)
{
    resetflags(1);
    phfamily[1] = 1;
    cellchoice.choice[1] = {0, 1, 1, 1, 1, 1, 1};
    // Three reciprocal lengths followed by three reciprocal cosines. The cosines differ from each
    // other, so a mix-up of the off-diagonal components would be noticed.
    phcells.recip[1] = {0, 0.2, 0.25, 0.1, 0.1, -0.2, 0.3};
    phasesets.phrecord[1][phrec::w] = 0.04;
    // The isotropic m1 is set although no component of tensor 5 is flagged; that tensor must stay
    // at zero all the same.
    phasesets.phrecord[1][phrec::m1] = 2.0;
    // One flagged component in a single slot is enough to bring the whole w tensor into use, and
    // the isotropic w flag then disappears from all slots, not just from slot 4.
    refflags(4, tp(1, 6), 1) = 1;
    for (int s = 1; s <= kCycleSlots; ++s) refflags(s, parslot::w, 1) = 1;
    int count = 0;
    setphflags(count);
    EXPECT_EQ(anisoflags.sw[1][1], 1);
    EXPECT_EQ(anisoflags.sw[1][5], 0); // nothing of the b1 tensor flagged
    // The diagonal takes the isotropic value 0.04. Each off-diagonal component is that value times
    // its reciprocal cosine, and the cosines run in reverse: 12 uses the last one (0.3), 13 the
    // middle one (-0.2), 23 the first (0.1).
    const double want[7] = {0, 0.04, 0.04, 0.04, 0.04 * 0.3, 0.04 * -0.2, 0.04 * 0.1};
    for (int c = 1; c <= 6; ++c) EXPECT_DOUBLE_EQ(trec(1, 1, c), want[c]) << c;
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(trec(1, 5, c), 0.0);
    for (int s = 1; s <= kCycleSlots; ++s) EXPECT_EQ(refflags(s, parslot::w, 1), 0);
    EXPECT_EQ(count, 0); // an off-diagonal component only
}

// One parameter moves from ref, its value before the cycle, to value. blocked tells whether
// blockparam must undo the move. The f02 pair is used for place 5 only.
struct BlockCase {
    int planes;
    int tight;
    int place; // 1..5: PO-1 .. f0-3
    double ref, value;
    double f02ref, f02; // the fraction of plane 2 with a three-plane phase
    bool blocked;
};

// GoogleTest finds this overload through the namespace of the type and prints a failing case with
// it, instead of a dump of its bytes.
void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << "planes " << c.planes << ", band " << c.tight << ", place " << c.place << ", " << c.ref << " -> "
        << c.value << (c.blocked ? " blocked" : " free");
}

class Blockparam : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blockparam, ValuesOutsideTheirBandReturnAndStayBlocked)
{
    const BlockCase& c = GetParam();
    resetflags(1);
    tightmode = c.tight;
    phasesets.npoplanes[1] = c.planes;
    // Everything starts at rest, with current and previous values equal, so only the parameter of
    // the case can trigger a block.
    for (int k = 1; k <= 5; ++k) {
        phasesets.po[1][k] = k <= 3 ? 1.0 : 0.3;
        phpars.prev(parslot::po1 - 1 + k, 1) = phasesets.po[1][k];
    }
    if (c.place == 5) {
        phasesets.po[1][4] = c.f02;
        phpars.prev(parslot::f02, 1) = c.f02ref;
    }
    phasesets.po[1][c.place] = c.value;
    phpars.prev(parslot::po1 - 1 + c.place, 1) = c.ref;
    for (int s = 1; s <= kCycleSlots; ++s) refflags(s, parslot::po1 - 1 + c.place, 1) = 1;
    blockparam(1);
    // A blocked parameter gets its previous value back, is marked in pomarks and loses its flag in
    // all slots; a free one keeps the new value and its flags.
    EXPECT_EQ(phasesets.po[1][c.place], c.blocked ? c.ref : c.value);
    EXPECT_EQ(pomarks[1][c.place], c.blocked ? 1 : 0);
    for (int s = 1; s <= kCycleSlots; ++s) EXPECT_EQ(refflags(s, parslot::po1 - 1 + c.place, 1), c.blocked ? 0 : 1);
    if (c.blocked) {
        // blocked for the rest of the stage: a second move is left alone
        phasesets.po[1][c.place] = c.value;
        // The mark from the first call is still set, so the value is neither checked nor restored
        // again.
        blockparam(1);
        EXPECT_EQ(phasesets.po[1][c.place], c.value);
    }
}

// The moves lie on either side of the limits: 2.05 is blocked and 1.90 is free in band 100, while
// band 1 already blocks 1.60. PO-2 is checked even with one plane, f0-2 is not. With three planes
// the remaining fraction counts: 1 - 0.65 - 0.35 = 0 is blocked, 1 - 0.30 - 0.35 = 0.35 is free.
INSTANTIATE_TEST_SUITE_P(
    Table, Blockparam,
    ::testing::Values(BlockCase{1, 100, 1, 1.00, 2.05, 0, 0, true},
                      BlockCase{1, 100, 1, 1.00, 1.90, 0, 0, false},
                      BlockCase{1, 1, 1, 1.00, 1.60, 0, 0, true},
                      BlockCase{1, 100, 2, 1.00, -0.1, 0, 0, true},
                      BlockCase{2, 100, 4, 0.9990, 0.9995, 0, 0, true},
                      BlockCase{2, 100, 4, 0.30, 0.40, 0, 0, false},
                      BlockCase{1, 100, 4, 0.9990, 0.9995, 0, 0, false}, // no second plane
                      BlockCase{3, 100, 5, 0.30, 0.35, 0.30, 0.65, true},  // the fractions sum to 1
                      BlockCase{3, 100, 5, 0.30, 0.35, 0.30, 0.30, false}));

TEST(Clrlebflags, SharedSiteAndLeBailPhases)
{
    resetflags(2);
    phatomcount[1] = 2;
    phatomcount[2] = 1;
    // Phase 2 is a Le Bail phase: its intensities do not come from atoms, so its atom flags must
    // go even though their switches are on.
    phasesets.intmodel[2] = 1;
    for (int p = 1; p <= 2; ++p)
        for (int a = 1; a <= 2; ++a)
            for (int k = 1; k <= 5; ++k) atomflags.sw[p][k][a] = 1;
    // Atoms 1 and 2 share a site. The occupancy switch of atom 1 holds the number of its partner,
    // here 2, in place of a plain 1.
    atomflags.sitemode[1][1] = 2;
    atomflags.sw[1][5][1] = 2; // partner
    for (int s = 1; s <= kCycleSlots; ++s) {
        for (int a = 1; a <= 2; ++a) refflags(s, atomplace(a, 5), 1) = 1;
        refflags(s, atomplace(1, 1), 1) = 1;
        refflags(s, atomplace(1, 2), 2) = 1;
    }
    atomflags.sw[1][1][2] = 0; // x of atom 2 never refined
    // This flag contradicts the switch set to 0 just above; the switch wins and the flag is
    // cleared.
    refflags(1, atomplace(2, 1), 1) = 1;
    int count = 0;
    clrlebflags(count);
    EXPECT_EQ(atomflags.occcoef[1][1], 1.0);
    // The opposite sign makes the partner lose what the first atom gains, so the sum of both
    // occupancies stays constant. The partner therefore needs no flag of its own.
    EXPECT_EQ(atomflags.occcoef[1][2], -1.0);
    for (int s = 1; s <= kCycleSlots; ++s) {
        EXPECT_EQ(refflags(s, atomplace(2, 5), 1), 0);
        EXPECT_EQ(refflags(s, atomplace(1, 5), 1), 1);
        EXPECT_EQ(refflags(s, atomplace(1, 2), 2), 0); // Le Bail phase
    }
    EXPECT_EQ(refflags(1, atomplace(2, 1), 1), 0);
    // Counts parameters and not slots: both are flagged in all slots but count once each, unlike
    // the result of setphflags.
    EXPECT_EQ(count, 2); // x and Occ of atom 1

    // occupancy of the first not flagged, of the partner flagged: the mode passes on
    resetflags(1);
    phatomcount[1] = 2;
    atomflags.sitemode[1][1] = 2;
    atomflags.sw[1][5][1] = 2;
    refflags(1, atomplace(2, 5), 1) = 1;
    clrlebflags(count);
    EXPECT_EQ(atomflags.sitemode[1][1], 0);
    EXPECT_EQ(atomflags.sitemode[1][2], 2);
}

TEST(Clrwidthflags, ShapesWithoutTheTerms)
{
    resetflags(3);
    phasesets.profiletype = {0, profiletype::gaussian, profiletype::lorentzian, profiletype::pearson7};
    for (int p = 1; p <= 3; ++p)
        for (int s = 1; s <= kCycleSlots; ++s)
            for (int place = parslot::asym; place <= 50; ++place) refflags(s, place, p) = 1;
    clrwidthflags();
    int n = 0;
    countrefined(n);
    // Each phase starts with 8 isotropic places and 36 tensor components. The Gaussian loses 3 and
    // 18, the Lorentzian the same plus u and its 6 tensor components, and Pearson VII nothing: 132
    // - 21 - 28 = 83 flags in a slot.
    const int perslot = (8 + 36) * 3 - (3 + 18) - (3 + 18 + 1 + 6);
    EXPECT_EQ(n, perslot * kCycleSlots);
    EXPECT_EQ(refflags(5, parslot::u, 2), 0);
    EXPECT_EQ(refflags(5, parslot::u, 1), 1);
    EXPECT_EQ(refflags(5, tp(4, 1), 3), 1);
}

TEST(Clratomflags, PhasesWithoutPlanes)
{
    resetflags(2);
    phasesets.npoplanes[2] = 1;
    for (int p = 1; p <= 2; ++p)
        for (int place = parslot::po1; place <= parslot::f03; ++place) refflags(9, place, p) = 1;
    clratomflags();
    int n = 0;
    countrefined(n);
    // Phase 1 has no plane and loses its five flags. Phase 2 keeps all five, although it has a
    // single plane.
    EXPECT_EQ(n, 5);
}

// ------------------------------------------------------------- hklterms

TEST(Hklterms, EachPhaseUsesItsOwnReciprocalAxes)
{
    allocreflarrays(1, 2, 10);
    phcells.recip[1] = {0, 0.2, 0.25, 0.1, 0, 0, 0};
    phcells.recip[2] = {0, 0.5, 0.4, 0.3, 0, 0, 0};
    for (int p = 1; p <= 2; ++p) {
        ihkl(1, 1, p) = 1;
        ihkl(1, 2, p) = 1;
        ihkl(1, 3, p) = 1;
    }
    // phase 2 selected last: the current cell holds its axes
    curcell(7) = 0.5;
    curcell(8) = 0.4;
    curcell(9) = 0.3;
    hklterms(1, 1, ihkl);
    // Reflection 1 1 1 of phase 1 gives the squares of its own axes, 0.2 and 0.25. Had the current
    // cell been used, the first term would be 0.25, the value expected for phase 2 below.
    EXPECT_DOUBLE_EQ(anisoterms.t[1], 0.04);
    EXPECT_DOUBLE_EQ(anisoterms.t[2], 0.0625);
    EXPECT_DOUBLE_EQ(anisoterms.t[6], 2 * 0.25 * 0.1);
    hklterms(2, 1, ihkl);
    EXPECT_DOUBLE_EQ(anisoterms.t[1], 0.25);
    // The reflection arrays are global, so each test that allocates them also releases them before
    // the next one.
    freereflarrays();
}

// ------------------------------------------------------------- stage driver

// One Gaussian phase of three reflections at 25, 30 and 35 degrees on a
// 20-40 degree grid, starting from |F| = 0, 2.5 and 7.0. The observed counts
// are the phase's own profile for |F| = 4, 2.5 and 7 without background: the
// first reflection is observed although its starting modulus is 0.
const double kStartF[3] = {0.0, 2.5, 7.0};
const double kTrueF[3] = {4.0, 2.5, 7.0};

// Prepares the globals for one run of the stage driver. It sets winmode, printlevel and runflags
// itself, so a test that needs other values must assign them after this call.
void onephase(int intmodel, int atoms)
{
    resetflags(1);
    pfx::setgrid(20.0, 0.02, 1001);
    pfx::resetphase(1, profiletype::gaussian);
    phasesets.phrecord[1][phrec::w] = 0.01;
    phasesets.intmodel[1] = intmodel;
    phatomuse[1] = atoms;
    wavecount.lambda1 = 1.540598;
    bkgmode.code = bkgcode::polynomial;
    bkgmode.polydegree = 1;
    pfx::setrefls(1, 3);
    const double tth[3] = {25.0, 30.0, 35.0};
    for (int j = 1; j <= 3; ++j) {
        pfx::putrefl(1, j, tth[j - 1], kTrueF[j - 1]);
        ihkl(j, 1, 1) = j;
        ihkl(j, 4, 1) = 6;
    }
    for (int i = 1; i <= patarrays.npts; ++i) phprofile(i, 1) = 0.0;
    // The profile is calculated while the true moduli are in place and is then copied as the
    // observed pattern. The starting moduli may go in only afterwards, or the first peak would be
    // missing from the counts.
    profilebytype(1, derglob, ihkl, phkl, setfc, setfc1);
    for (int i = 1; i <= patarrays.npts; ++i) {
        patarrays.y[i] = phprofile(i, 1);
        // A constant weight, so that no point of the pattern counts more than another.
        patarrays.w[i] = 0.01;
    }
    for (int j = 1; j <= 3; ++j) setfc(j, 1, 1) = kStartF[j - 1];
    phaseon = {};
    phaseon[1] = 1;
    profredo = {};
    runflags = Runflags{};
    winmode = 0;
    grafopen = 0;
    resultflags = Resultflags{};
    printlevel = 1;
}

TEST(Rietstages, AutomaticModeWithoutWindowGoesOnAtOnce)
{
    InScratch scratch;
    Listing lst;
    onephase(1, 3);
    // Print level 2 asks for the reflection lists, which are files in the current directory; hence
    // the scratch directory in this test.
    printlevel = 2;
    // The odd starting value proves that the driver itself sets the restart copy to 0.
    int restartcopy = -5, status = 0;
    rietstages(derglob, ihkl, phkl, setfc, setfc1, fobs, restartcopy, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(restartcopy, 0);
    EXPECT_EQ(runflags.restart, 0);
    EXPECT_EQ(resultflags.shortres, 1);
    EXPECT_EQ(resultflags.corrmatrix, 1);
    EXPECT_EQ(resultflags.refllists, 1);
    EXPECT_EQ(printlevel, 2);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(setfc(j, 1, 1), fobs(j, 1, 1)) << j;
    // more than one atom: no fill; the partition keeps the observed moduli
    // on the scale of the starting ones, and a zero modulus stays zero
    EXPECT_EQ(setfc(1, 1, 1), 0.0);
    EXPECT_NEAR(setfc(2, 1, 1), 2.5, 1e-9);
    EXPECT_NEAR(setfc(3, 1, 1), 7.0, 1e-9);
    EXPECT_NE(lst.text().find("      Le Bail algorithm has been required for phase #   1"), std::string::npos);
    EXPECT_EQ(anylebail, 1);
    freereflarrays();
}

TEST(Rietstages, OneAtomLeBailFillsEmptyModuliWithTheSmallestObserved)
{
    // The first partition gives |Fo| = 0, 2.5, 7 (a peak with |F| = 0 takes
    // no share of the counts). The empty modulus then starts from 2.5, so
    // the second partition finds the observed peak at 25 degrees: |Fo| is
    // proportional to 4, 2.5, 7 and rescaled to the sum of the filled
    // moduli, 2.5 + 2.5 + 7 = 12.
    InScratch scratch;
    Listing lst;
    onephase(1, 1);
    int restartcopy = 0, status = 0;
    rietstages(derglob, ihkl, phkl, setfc, setfc1, fobs, restartcopy, status);
    EXPECT_EQ(status, 0);
    for (int j = 1; j <= 3; ++j) {
        // The true moduli sum to 4 + 2.5 + 7 = 13.5 and are scaled to 12, which gives about 3.556,
        // 2.222 and 6.222.
        EXPECT_NEAR(fobs(j, 1, 1), kTrueF[j - 1] * 12.0 / 13.5, 1e-9) << j;
        EXPECT_EQ(setfc(j, 1, 1), fobs(j, 1, 1)) << j;
    }
    freereflarrays();
}

TEST(Rietstages, NoAutomaticModeWithoutWindowIsAnError)
{
    Listing lst;
    onephase(0, 3);
    // Has to come after onephase, which resets the run flags.
    runflags.noauto = 1;
    int restartcopy = 0, status = 0;
    rietstages(derglob, ihkl, phkl, setfc, setfc1, fobs, restartcopy, status);
    EXPECT_EQ(status, -1);
    const std::string text = joined(lst.text());
    EXPECT_NE(text.find("User refinement mode (noau) needs the window: no refine flags can be set in a run "
                        "without window. Remove noau, or run the data step again to clear a mode kept from "
                        "an earlier run."),
              std::string::npos)
        << text;
    // The error must be raised before the user refinement stage prints its heading.
    EXPECT_EQ(lst.text().find("User Refinement Stage"), std::string::npos);
    freereflarrays();
}

// Restart > Preliminary starts the profiles again from the record of the
// refinement driver: the background, zero and Abs1 (globals 1-38) cleared,
// Abs2 kept, every profile record cleared but its starting w and m0; the
// narrower w of synchrotron peaks.
struct ResetCase {
    int synchrotron;
    int profile;
    double w;
    double m0;
};

// Each case fills the globals and both phase records with nonzero values, so that anything
// restartreset leaves untouched is noticed.
class Restartreset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(Restartreset, GlobalsAndProfileRecords)
{
    const ResetCase c = GetParam();
    datasettings.synchrotron = c.synchrotron;
    nphasework.nphase = 2;
    // Each global gets a value of its own. Slot 39 is Abs2 and holds 0.5 * 39 = 19.5, the one
    // value that must survive.
    for (int g = 1; g <= 39; ++g) globpars[std::size_t(g)] = 0.5 * g;
    for (int p = 1; p <= 2; ++p) {
        phasesets.profiletype[std::size_t(p)] = c.profile;
        auto& rec = phasesets.phrecord[std::size_t(p)];
        for (std::size_t i = 1; i < rec.size(); ++i) rec[i] = 7.25;
    }
    restartreset();
    for (int g = 1; g <= 38; ++g) EXPECT_EQ(globpars[std::size_t(g)], 0.0) << g;
    EXPECT_EQ(globpars[globslot::abs2], 19.5);
    for (int p = 1; p <= 2; ++p) {
        const auto& rec = phasesets.phrecord[std::size_t(p)];
        // Walks the whole record and not just the known places; w and m0 are the only ones allowed
        // to differ from 0. Index 0 is skipped because places count from 1.
        for (std::size_t i = 1; i < rec.size(); ++i) {
            const double want = int(i) == phrec::w ? c.w : int(i) == phrec::m0 ? c.m0 : 0.0;
            EXPECT_EQ(rec[i], want) << "phase " << p << " place " << i;
        }
    }
    // The data settings are shared by all tests of the program, so the synchrotron mode must not
    // leak into the next one.
    datasettings.synchrotron = 0;
}

INSTANTIATE_TEST_SUITE_P(, Restartreset,
                         ::testing::Values(ResetCase{0, profiletype::pearson7, 0.1, 1.5},
                                           ResetCase{0, profiletype::pseudovoigt, 0.1, 0.5},
                                           ResetCase{0, profiletype::gaussian, 0.1, 0.0},
                                           ResetCase{1, profiletype::pearson7, 0.003, 1.5},
                                           ResetCase{1, profiletype::lorentzian, 0.003, 0.0}));

} // namespace
