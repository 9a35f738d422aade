// The viewer's geometry and names: distances with the neighbour limit and
// the browse row, bond and torsion angles against gemmi
// (tests/fixtures/viewgeom.txt, written by tools/make-viewgeom-fixture.py),
// the height chart, relabelling, renumbering and Find atom, through the
// command loop where the tool needs the window.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "listcapture.hpp"
#include "stophelp.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "base/listing.hpp"
#include "gui/guisvc.hpp"
#include "gui/statusline.hpp"
#include "gui/palette.hpp"
#include "viewer/viewloop.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace viewhelp;

// ------------------------------------------------------------ references

struct Angleref {
    std::string name;
    Vec3 p[4];
    double angle = 0;
    // False when the torsion field of the fixture line reads "undefined"; torsion then keeps its 0
    // and the tests do not compare it.
    bool defined = true;
    double torsion = 0;
};
// One "near" line: a cubic cell edge, the fractional position of the central atom, the box margin
// and the expected distances. The distances are compared index by index with what neighbours()
// returns, so they have to stand nearest first.
struct Nearref {
    std::string name;
    double a = 0;
    Vec3 centre{};
    double margin = 0;
    std::vector<double> d;
};
struct Geomref {
    std::vector<Angleref> angles;
    std::vector<Nearref> nears;
};

// The fixture is parsed on the first call and shared by the later ones. A file that cannot be
// opened leaves both lists empty, and a loop over them would then check nothing, hence the
// assertion at the head of the angle test.
const Geomref& geomref()
{
    static const Geomref ref = [] {
        Geomref r;
        std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/viewgeom.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            if (key == "angle") {
                Angleref a;
                s >> a.name;
                for (Vec3& p : a.p) s >> p[0] >> p[1] >> p[2];
                // Read as text first, because the last field holds either a number or the word
                // "undefined"; std::stod would throw on the word.
                std::string tor;
                s >> a.angle >> tor;
                a.defined = tor != "undefined";
                if (a.defined) a.torsion = std::stod(tor);
                r.angles.push_back(a);
            } else if (key == "near") {
                Nearref n;
                int count = 0;
                s >> n.name >> n.a >> n.centre[0] >> n.centre[1] >> n.centre[2] >> n.margin >> count;
                // The count in front of the distances fixes how many are read, so the vector has
                // to be sized before the loop that fills it.
                n.d.resize(std::size_t(count));
                for (double& d : n.d) s >> d;
                r.nears.push_back(n);
            }
        }
        return r;
    }();
    return ref;
}

// Only the first statmsg.count characters of the text belong to the message, so the comparison is
// cut there.
std::string shown() { return statmsg.text.substr(0, std::size_t(statmsg.count)); }

// Displayed entries at the given positions, labelled C(1), C(2), ...
void entries(const std::vector<Vec3>& pos, double radius = 0.76 / 3)
{
    // Base count and displayed count are set equal and each entry is its own base atom, so the
    // tools see a set without symmetry copies.
    viewatoms.ndisp = int(pos.size());
    nbase = viewatoms.ndisp;
    for (int i = 1; i <= viewatoms.ndisp; ++i) {
        Viewentry& e = viewatoms.at(i);
        // The entry is cleared first, since successive cases of one test reuse the same slots and
        // a field left from the last case could alter the result.
        e = Viewentry{};
        e.pos = pos[std::size_t(i - 1)];
        // Stored labels are blank-padded to 8 characters, as in "C(1)    ".
        e.label = padto("C(" + std::to_string(i) + ")", 8);
        e.radius = radius;
        e.base = i;
    }
}

// Replaces the pick list by the given entries, in order. The count is raised before it is used as
// index, so the first pick lies at index 1, as the tools expect.
void picks(std::initializer_list<int> list)
{
    picklist.count = 0;
    for (int i : list) picklist.atom[std::size_t(++picklist.count)] = i;
}

class ViewGeom : public ViewFixture {
protected:
    // The pick list and the status message are globals, so both are cleared before and after each
    // test; otherwise shown() could return the text of an earlier one.
    void SetUp() override
    {
        ViewFixture::SetUp();
        picklist = Picklist{};
        statmsg = Statmsg{};
    }
    void TearDown() override
    {
        picklist = Picklist{};
        statmsg = Statmsg{};
        ViewFixture::TearDown();
    }
};

// ---------------------------------------------------------------- angles

TEST_F(ViewGeom, AnglesAndTorsionsAgainstGemmi)
{
    ASSERT_FALSE(geomref().angles.empty());
    for (const Angleref& r : geomref().angles) {
        SCOPED_TRACE(r.name);
        // The same four points go to the plain functions as arguments and to angle3() and
        // torsion() through the table and the pick list, which checks the number and the displayed
        // text on one set of data.
        entries({r.p[0], r.p[1], r.p[2], r.p[3]});
        EXPECT_NEAR(bondangle(r.p[0], r.p[1], r.p[2]), r.angle, 1e-4);
        double tau = 0;
        // The return value tells whether the torsion exists; the angle itself comes back through
        // tau and is compared only in that case.
        ASSERT_EQ(torsionangle(r.p[0], r.p[1], r.p[2], r.p[3], tau), r.defined);
        if (r.defined) {
            EXPECT_NEAR(tau, r.torsion, 1e-4);
        }

        picks({1, 2, 3});
        angle3();
        // The message drops the parentheses of the labels, C(1) becoming C1, and prints the angle
        // 6 wide with one decimal: 90 degrees gives "  90.0".
        EXPECT_EQ(shown(), " Angle C1- C2- C3 = " + fmtf(r.angle, 6, 1));
        EXPECT_EQ(statmsg.show, 1);
        picks({1, 2, 3, 4});
        torsion();
        EXPECT_EQ(shown(), " Torsion angle C1- C2- C3- C4" + (r.defined ? " =" + fmtf(r.torsion, 6, 1) : std::string(" = undefined")));
    }
}

// The texts of the cases that the cosine limit used to spoil.
TEST_F(ViewGeom, CollinearAndPlanarTexts)
{
    // Points chosen so that the cosine reaches its end values. In "straight" the arms at C2 are
    // (-1,0,0) and (2,0,0), so the cosine is -2 / 2 = -1 and the angle 180. A torsion needs a
    // plane on both sides of the middle bond, so three points in line, at either end, leave it
    // undefined even where the bond angle is a plain 90.
    const struct {
        const char* name;
        Vec3 p[4];
        const char* angle;
        const char* torsion;
    } cases[] = {
        {"straight", {{-1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}}, " 180.0", " = undefined"},
        {"folded back", {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 1}}, "   0.0", " = undefined"},
        {"last three in line", {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "  90.0", " = undefined"},
        {"cis", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1.5}, {1, 0, 1.5}}, "  90.0", " =   0.0"},
        {"trans", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1.5}, {-1, 0, 1.5}}, "  90.0", " = 180.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries({c.p[0], c.p[1], c.p[2], c.p[3]});
        picks({1, 2, 3});
        angle3();
        EXPECT_EQ(shown(), std::string(" Angle C1- C2- C3 = ") + c.angle);
        picks({1, 2, 3, 4});
        torsion();
        EXPECT_EQ(shown(), std::string(" Torsion angle C1- C2- C3- C4") + c.torsion);
    }
}

// ------------------------------------------------------------- neighbours

TEST_F(ViewGeom, NeighbourLimit)
{
    // Radii are a third of the species radius: O 0.73, H 0.37; the O-H
    // limit is 1.5 x 1.10 = 1.65 angstrom.
    const double ro = 0.73 / 3, rh = 0.37 / 3;
    // In "water" the order is 3, 2 because 0.96 is shorter than 0.98, and the second O at 3 is too
    // far. When no atom lies within the limit the nearest one is still returned: at 1.651 against
    // 1.65 entry 2 is kept, but entry 3 at 2.5 is not.
    const struct {
        const char* name;
        std::vector<Vec3> pos;
        std::vector<double> radius;
        std::vector<int> expect; // entries, nearest first
    } cases[] = {
        {"water", {{0, 0, 0}, {0.98, 0, 0}, {0, 0.96, 0}, {3, 0, 0}}, {ro, rh, rh, ro}, {3, 2}},
        {"just inside", {{0, 0, 0}, {1.649, 0, 0}}, {ro, rh}, {2}},
        {"just outside: the nearest alone", {{0, 0, 0}, {1.651, 0, 0}, {0, 2.5, 0}}, {ro, rh, rh}, {2}},
        {"deleted atoms do not count", {{0, 0, 0}, {0.96, 0, 0}, {0, 1.2, 0}}, {ro, -(rh + 10), rh}, {3}},
        {"hidden atoms count", {{0, 0, 0}, {0.96, 0, 0}}, {ro, -rh}, {2}},
        {"equal distances keep their order", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {ro, rh, rh, rh}, {2, 3, 4}},
        {"isolated", {{0, 0, 0}, {0.9, 0, 0}}, {ro, -(rh + 10)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries(c.pos);
        // The radius also carries the state of an entry: positive is shown, the plain negative is
        // hidden, and a negative with 10 added to its size is deleted. Hidden atoms still count as
        // neighbours, deleted ones do not.
        for (std::size_t i = 0; i < c.pos.size(); ++i) viewatoms.at(int(i) + 1).radius = c.radius[i];
        std::vector<int> got;
        for (const Neighbour& n : neighbours(1)) got.push_back(n.entry);
        EXPECT_EQ(got, c.expect);
    }
}

// The displayed rock-salt set of the box with margin 0.15: the neighbours
// of a Na are those gemmi's neighbour search finds within the limit.
TEST_F(ViewGeom, RockSaltNeighboursAgainstGemmi)
{
    for (const Nearref& r : geomref().nears) {
        SCOPED_TRACE(r.name);
        // The loop loads a phase for each reference within one test, so the viewer state is reset
        // here as well as by the fixture.
        resetviewer();
        load("f m 3 m", {r.a, r.a, r.a, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
             {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
        setup();
        orient();
        for (double& m : viewbox.margin) m = r.margin;
        // expandview() adds copies after the base atoms, so the displayed count has to be put back
        // to nbase before each call.
        viewatoms.ndisp = nbase;
        int status = 0;
        expandview(status, 1);
        int a = 0;
        for (int i = 1; i <= viewatoms.ndisp; ++i) {
            const Viewentry& e = viewatoms.at(i);
            // The central atom is found by its fractional position, and by base 1 to make sure
            // that it is a Na; several copies of that base atom are on view.
            if (e.base == 1 && std::fabs(e.frac[0] - r.centre[0]) + std::fabs(e.frac[1] - r.centre[1]) +
                                       std::fabs(e.frac[2] - r.centre[2]) < 1e-6)
                a = i;
        }
        ASSERT_GT(a, 0);
        const std::vector<Neighbour> list = neighbours(a);
        // Stops here on a different number of neighbours, because the loop below indexes both
        // lists together.
        ASSERT_EQ(list.size(), r.d.size());
        for (std::size_t k = 0; k < list.size(); ++k) EXPECT_NEAR(list[k].d, r.d[k], 1e-4) << k;
        EXPECT_EQ(viewatoms.at(list[0].entry).base, 2); // Cl
        // The nearest contact in rock salt is half the cell edge, 5.64 / 2 = 2.82; the field is 7
        // wide, hence the leading blank.
        EXPECT_EQ(fmtf(list[0].d, 7, 4), " 2.8200");
    }
}

// ---------------------------------------------------------- height chart

TEST_F(ViewGeom, ChartLayout)
{
    // Left, top, right and bottom of the chart area, in pixels.
    const int in[4] = {88, 25, 688, 425}; // 600 x 400
    const struct {
        const char* name;
        std::vector<double> heights;
        std::vector<int> deleted;
        // The pitch is the width divided by the bars of a row, rounded down: 600 / 6 = 100 for six
        // atoms, 600 / 35 = 17 for seventy in two rows. With 71 the longer row has 36 bars, and
        // 600 / 36 gives 16.
        int rows, pitch;
        // Bars scale with the size of the value against the largest one: 5 of 10 gives 385 / 2 =
        // 192.5, so 193, and -5 gives the same. A value of 0 still gets 12 pixels. In the case
        // with a deleted atom the 8 is left out, so 4 becomes the full height and 2 and 1 give 193
        // and 96.
        std::vector<int> barheight; // of the first bars
    } cases[] = {
        // Baseline 420, top 35: 385 pixels for the largest height.
        {"six atoms, one row", {10, 5, 2.5, 0, 10, -5}, {}, 1, 100, {385, 193, 96, 12, 385, 193}},
        {"all heights 0: the minimum", {0, 0, 0}, {}, 1, 200, {12, 12, 12}},
        {"deleted atoms not counted", {4, 8, 2, 1}, {2}, 1, 200, {385, 193, 96}},
        // 600 / 70 < 10: two rows of 35, each 170 - 10 high.
        {"seventy atoms, two rows", std::vector<double>(70, 1.0), {}, 2, 17, {160, 160}},
        {"an odd count fits", std::vector<double>(71, 1.0), {}, 2, 16, {160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Positions play no part in the chart, so all are left at the origin; the entries are
        // needed for their radii, which tell which atoms are deleted.
        std::vector<Vec3> pos(c.heights.size());
        entries(pos);
        atomtab.natoms = int(c.heights.size());
        // The chart takes its heights from the fourth parameter of the atom table, not from the
        // displayed entries.
        for (int i = 1; i <= atomtab.natoms; ++i) atomtab.par(i, 4) = c.heights[std::size_t(i - 1)];
        // Below -10, thus deleted and not merely hidden.
        for (int d : c.deleted) viewatoms.at(d).radius = -10.5;
        const Chartlayout l = chartlayout(88, in);
        EXPECT_EQ(int(l.rows.size()), c.rows);
        EXPECT_EQ(l.pitch, c.pitch);
        EXPECT_EQ(l.bars.size(), c.heights.size() - c.deleted.size());
        for (std::size_t k = 0; k < c.barheight.size(); ++k) EXPECT_EQ(l.bars[k].y2 - l.bars[k].y1, c.barheight[k]) << k;
        // Each bar has to stay between the left margin and the right edge and be narrower than the
        // pitch, so that neighbouring bars leave a gap.
        for (const Chartbar& b : l.bars) {
            EXPECT_GT(b.x1, 88);
            EXPECT_LE(b.x2, 688);
            EXPECT_LT(b.x2 - b.x1, l.pitch);
        }
        for (int d : c.deleted)
            for (const Chartbar& b : l.bars) EXPECT_NE(b.atom, d);
    }
}

// ------------------------------------------------------------ names

TEST_F(ViewGeom, NewLabels)
{
    // Species are addressed by their place in this list, counted from 1: k = 2 below means N.
    // Symbols are two characters wide, blank-padded.
    vspecies.count = 4;
    vspecies.sym = {"C ", "N ", "O ", "Ca"};
    const struct {
        const char* name;
        std::vector<std::string> labels;
        // A positive k asks for species k with the number kept, so C(12) with k = 2 becomes N(12).
        // With k = -1 the species is kept and the picks are numbered n, n + 1 and so on.
        int n, k;
        // In the overflow case "Ca(10000)" would take 9 characters; it is cut to 8 and its first
        // letter turned into X, which gives "Xa(10000".
        std::vector<std::string> expect;
    } cases[] = {
        {"C(12) to species N", {"C(12)"}, 1, 2, {"N(12)"}},
        {"Cl(3) to species O", {"Cl(3)"}, 1, 3, {"O(3)"}},
        {"no parentheses, one letter", {"C7"}, 1, 4, {"Ca7"}},
        {"renumbered from 5 in pick order", {"O(7)", "O(2)", "O(9)"}, 5, -1, {"O(5)", "O(6)", "O(7)"}},
        {"from 1000", {"Ca(3)", "Ca(4)"}, 1000, -1, {"Ca(1000)", "Ca(1001)"}},
        {"a label past 8 characters gets an X", {"Ca(3)"}, 10000, -1, {"Xa(10000"}},
        {"lower case comes back in stored form", {"cA(3)"}, 9, -1, {"Ca(9)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries(std::vector<Vec3>(c.labels.size()));
        for (std::size_t i = 0; i < c.labels.size(); ++i) viewatoms.at(int(i) + 1).label = padto(c.labels[i], 8);
        picklist.count = 0;
        for (std::size_t i = 0; i < c.labels.size(); ++i) picklist.atom[++picklist.count] = int(i) + 1;
        if (c.k > 0) newlabel(1, c.k);
        else newlabel(c.n, c.k);
        for (std::size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(viewatoms.at(int(i) + 1).label, padto(c.expect[i], 8));
    }
    // The highest first number for a given count of picks, such that the last one still gets 9999:
    // three picks may start at 9997 and end at 9997 + 2.
    EXPECT_EQ(renumbertop(1), 9999);
    EXPECT_EQ(renumbertop(3), 9997);
}

TEST_F(ViewGeom, TypedLabels)
{
    vspecies.count = 3;
    vspecies.sym = {"C ", "Ca", "O "};
    // An accepted text comes back with its number in parentheses and status 0, a refused one
    // unchanged with status -1. "Ca7" has to match Ca although C is also a species. N is not in
    // the list, "C" has no number, "C3x" has a tail, and "Ca(123456)" would exceed 8 characters.
    const struct {
        const char* text;
        const char* label;
        int status;
    } cases[] = {
        {"C34", "C(34)", 0},  {"Ca7", "Ca(7)", 0},   {"O(3)", "O(3)", 0}, {"Ca(12)", "Ca(12)", 0},
        {"N4", "N4", -1},     {"C3x", "C3x", -1},    {"C", "C", -1},      {"Ca123456", "Ca123456", -1},
    };
    std::vector<std::string> reported;
    // Messages about refused labels are swallowed here, as only the status and the returned text
    // are compared.
    msgdivert = [](std::string_view text, int) { (void)text; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The status starts at 9, a value no case expects, so a call that failed to set it would
        // be noticed.
        int len = int(std::string(c.text).size()), status = 9;
        std::string label;
        labelcheck(c.text, len, label, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(label, c.label);
    }
    // The hook is global; left in place it would swallow the messages of later tests too.
    msgdivert = nullptr;
}

// ------------------------------------------------- through the command loop

std::function<void()> probe;
// Number of probe calls so far in the running script. Tests use it to tell their stops apart, the
// first Ctrl-P being 1.
int probes = 0;

// Stands in for the image-saving service, which the Ctrl-P key of a script calls. Test code can so
// run inside the command loop at a chosen step, look at the screen and tables or change them;
// status 0 lets the loop go on.
void probeslot(int& status)
{
    status = 0;
    ++probes;
    if (probe) probe();
}

// Runs the viewer on an open window from a script of key presses, control numbers and atom picks,
// with the test's own checks placed in probe.
class ViewGeomLoop : public ViewGeom {
protected:
    void SetUp() override
    {
        ViewGeom::SetUp();
        guiharness::openmain(width, 463);
        // Drawing colours by number from 1; entry 0 is not used. Colour 13 becomes index 5, the
        // pixel value that the Find atom test looks for.
        const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 5};
        for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
        plotxform.leftmargin = 88;
        plotxform.bottommargin = 0;
        // Has to be set before a script runs, or its Ctrl-P keys would not reach the probe.
        guisvc.saveimage = probeslot;
        viewhooks = Viewhooks{};
        viewloopstate = Viewloopstate{};
        probe = nullptr;
        probes = 0;
        // Cleared last, so that logged() finds events of the test itself and none from opening the
        // window.
        platform::clearlog();
    }
    void TearDown() override
    {
        guisvc = guiservices();
        viewhooks = Viewhooks{};
        // The probe captures local variables of the test by reference; they are gone by now, so it
        // must not be called again.
        probe = nullptr;
        windowhelp::closewindow();
        ViewGeom::TearDown();
    }
    // The script is loaded before the viewer starts, since the loop takes its input from it. Each
    // script has to lead out of the viewer again, which is what kExitNo at its end does.
    void run(const std::string& script)
    {
        platform::loadscript(script);
        asmain([&] { viewstart(2); });
    }
    // O(1) with H(2) at 0.96 and H(3) at 0.98 angstrom, O(4) 2.5 away.
    void water()
    {
        // In a cube of 10 angstrom a fractional difference of 0.096 is 0.96 angstrom. The two H
        // lie along x and y from O(1) and the other O along z, which makes the angles between them
        // 90 degrees.
        load("p 1", {10, 10, 10, 90, 90, 90}, {{"o", 2}, {"h", 2}},
             {{"o", 0.5, 0.5, 0.5, 1, 1, 1},
              {"h", 0.596, 0.5, 0.5, 1, 1, 1},
              {"h", 0.5, 0.598, 0.5, 1, 1, 1},
              {"o", 0.5, 0.5, 0.75, 1, 1, 1}});
        // The scene names atoms without a label by symbol and atom number, which gives the O(1),
        // H(2), H(3) and O(4) of the expected texts.
        blanklabels();
    }
    // Window width in pixels; a derived fixture changes it before calling this class's SetUp,
    // which opens the window.
    int width = 720;
};

// Column controls: Info 13, Geometry 14, Edit 15. Exit with NO: the
// column's first button, then the box's NO.
const std::string kExitNo = "ctl 5\nctl 3\n";

TEST_F(ViewGeomLoop, DistancesBrowseAndPairs)
{
    water();
    std::vector<std::string> texts;
    int nbefore = 0;
    probe = [&] {
        // The first stop comes with the Geometry row open and nothing measured, so it keeps the
        // entry count and compares the picture. The later stops collect the status text.
        if (probes == 1) {
            nbefore = viewatoms.ndisp;
            windowhelp::expectgolden("viewer_geom_row");
        } else {
            texts.push_back(shown());
        }
        if (probes == 2) windowhelp::expectgolden("viewer_geom_browse");
    };
    // Geometry, Distances; one pick and OK: the browse row (Up 1, Down 2,
    // Cancel 3) wraps both ways; two picks measure at once; OK without a
    // pick warns.
    run("ctl 14\nkey <Ctrl-P>\nctl 1\natom 1\nctl 1\nkey <Ctrl-P>\nctl 2\nkey <Ctrl-P>\nctl 2\nkey <Ctrl-P>\n"
        "ctl 1\nkey <Ctrl-P>\nctl 3\nkey <Ctrl-P>\n"
        "atom 1\natom 2\nkey <Ctrl-P>\nctl 1\nkey <Enter>\nctl 2\nctl 4\n" + kExitNo);
    // Of the three other atoms two are near enough to be listed. Down from 1 goes to 2 and then
    // back to 1, Up from 1 goes to 2. Cancel returns to the prompt for picks, and the last text is
    // the direct distance of two picked atoms.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "  1 /  2) Dist. O1- H2= 0.9600",
                         "  2 /  2) Dist. O1- H3= 0.9800",
                         "  1 /  2) Dist. O1- H2= 0.9600",
                         "  2 /  2) Dist. O1- H3= 0.9800",
                         "Click on wanted atom(s) ...",
                         " Distance O(1)- H(2) =  0.9600",
                     }));
    // Browsing and measuring must leave the number of displayed entries as it was.
    EXPECT_EQ(viewatoms.ndisp, nbefore);
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"At least one atom must be selected!\""));
}

TEST_F(ViewGeomLoop, AnglesTorsionsAndTooFewPicks)
{
    water();
    std::vector<std::string> texts;
    probe = [&] { texts.push_back(shown()); };
    // Angles 2 (row of menu 16: Cancel 1), Torsions 3.
    run("ctl 14\nctl 2\natom 2\natom 1\natom 3\nkey <Ctrl-P>\natom 1\nctl 1\nkey <Enter>\n"
        "ctl 3\natom 2\natom 1\natom 4\natom 3\nkey <Ctrl-P>\nctl 1\nctl 4\n" + kExitNo);
    // Two texts, because the measurement starts by itself with the last needed pick; the single
    // pick confirmed with OK brings the warning box and no probe.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], " Angle H2- O1- H3 =   90.0");
    // Seen along the O1-O4 axis, which runs along z, H2 lies along x and H3 along y, so the
    // torsion is 90 degrees.
    EXPECT_EQ(texts[1], " Torsion angle H2- O1- O4- H3 =  90.0");
    EXPECT_TRUE(guiharness::logged("msgbox \"WARNING !\" \"At least 3 atoms must be selected!\""));
}

// In an expanded view the measurement leaves the set as it was on view,
// the hidden copy included; an atom alone reports that it has no neighbour.
TEST_F(ViewGeomLoop, MeasuringKeepsTheExpandedView)
{
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
         {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
    blanklabels();
    std::vector<Viewentry> before;
    int hidden = 0, n = 0;
    std::vector<std::string> texts;
    // The first stop prepares the view from inside the running loop: it expands the set, hides one
    // copy of the Cl and redraws. The second reads the result of the measurement.
    probe = [&] {
        if (probes == 1) {
            for (double& m : viewbox.margin) m = 0.15;
            viewstate.celldraw = 1;
            viewatoms.ndisp = nbase;
            int status = 0;
            expandview(status, 1);
            for (int i = nbase + 1; i <= viewatoms.ndisp && hidden == 0; ++i)
                if (viewatoms.at(i).base == 2) hidden = i;
            // Changing the sign hides the copy; its size is kept.
            viewatoms.at(hidden).radius = -viewatoms.at(hidden).radius;
            int st = 0;
            viewredraw(1, st);
            n = viewatoms.ndisp;
            // The vector counts from 0 and at() from 1, so entry i is found again at before[i -
            // 1].
            before.assign(viewatoms.e.begin(), viewatoms.e.begin() + viewatoms.npoints());
            return;
        }
        texts.push_back(shown());
    };
    run("key <Ctrl-P>\nctl 14\nctl 1\natom \"Na(1)\"\nctl 1\nkey <Ctrl-P>\nctl 3\nctl 2\nctl 4\n" + kExitNo);
    ASSERT_EQ(texts.size(), 1u);
    // Each Na of the cell lies on a corner or a face, so some of its six Cl are half an edge
    // outside the cell, beyond a margin of 0.15. Finding all six takes more atoms than such a box
    // shows, and the checks below make sure the displayed set is restored afterwards.
    EXPECT_EQ(texts[0], "  1 /  6) Dist. Na1- Cl2= 2.8200");
    // Without copies on view the comparison below would prove nothing about an expanded set.
    ASSERT_GT(n, nbase);
    EXPECT_EQ(viewatoms.ndisp, n);
    EXPECT_LT(viewatoms.at(hidden).radius, 0);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(viewatoms.at(i).base, before[std::size_t(i - 1)].base) << i;
        EXPECT_EQ(viewatoms.at(i).pos, before[std::size_t(i - 1)].pos) << i;
    }
}

TEST_F(ViewGeomLoop, IsolatedAtom)
{
    load("p 1", {10, 10, 10, 90, 90, 90}, {{"o", 1}, {"h", 1}},
         {{"o", 0.5, 0.5, 0.5, 1, 1, 1}, {"h", 0.6, 0.5, 0.5, 1, 1, 1}});
    blanklabels();
    std::string text;
    probe = [&] {
        if (probes == 1) {
            // The H is 1 angstrom away and would be found; deleting it leaves the O alone. This is
            // done at the first stop, before the distance tool is opened.
            viewatoms.at(2).radius = -(std::fabs(viewatoms.at(2).radius) + 10);
            return;
        }
        text = shown();
    };
    run("key <Ctrl-P>\nctl 14\nctl 1\natom 1\nctl 1\nkey <Ctrl-P>\nctl 2\nctl 4\n" + kExitNo);
    EXPECT_EQ(text, " No neighbour found !");
}

TEST_F(ViewGeomLoop, HeightChartSixAtoms)
{
    load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 2}, {"o", 2}, {"n", 2}},
         {{"c", 0.1, 0.5, 0.5, 1, 10, 1},
          {"c", 0.3, 0.5, 0.5, 1, 7.5, 1},
          {"o", 0.5, 0.5, 0.5, 1, 5, 1},
          {"o", 0.7, 0.5, 0.5, 1, 2.5, 1},
          {"n", 0.9, 0.5, 0.5, 1, 1, 1},
          {"n", 0.5, 0.2, 0.5, 1, 0, 1}});
    blanklabels();
    int ended = 0;
    // The script sends the refresh before Ctrl-P, so the picture compared is the redrawn chart,
    // not the first one.
    probe = [&] {
        windowhelp::expectgolden("viewer_height_chart");
        ended = probes;
    };
    // Information, Chart; a refresh draws the chart again; Cancel (1) ends.
    run("ctl 13\nctl 2\nkey <Ctrl-L>\nkey <Ctrl-P>\nctl 1\nctl 8\n" + kExitNo);
    EXPECT_EQ(ended, 1);
}

class ViewGeomNarrow : public ViewGeomLoop {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which opens the window with this width.
        width = 400;
        ViewGeomLoop::SetUp();
    }
};

TEST_F(ViewGeomNarrow, HeightChartTwoRows)
{
    std::vector<Site> sites;
    static std::vector<std::string> names;
    // Every third atom from the first is an O: 14 of the 40, and 26 C, in agreement with the cell
    // contents given to load().
    for (int i = 0; i < 40; ++i)
        sites.push_back({i % 3 == 0 ? "o" : "c", 0.1 + 0.02 * i, 0.5 + 0.01 * (i % 5), 0.5, 1, 1.0 + (i * 7) % 11, 1});
    load("p 1", {20, 10, 10, 90, 90, 90}, {{"c", 26}, {"o", 14}}, sites);
    blanklabels();
    probe = [&] {
        // Taken while the chart is on screen, so the layout is computed for the area really in
        // use.
        const int(&in)[4] = winstack.inner[winlevel];
        const Chartlayout l = chartlayout(int(std::lround(plotxform.leftmargin)), in);
        EXPECT_EQ(l.rows.size(), 2u);
        // Less than 400 pixels for 40 atoms is under 10 pixels each, the point at which the chart
        // changes to two rows.
        EXPECT_LT(in[2] - int(std::lround(plotxform.leftmargin)), 400);
        windowhelp::expectgolden("viewer_height_chart_rows");
    };
    run("ctl 13\nctl 2\nkey <Ctrl-P>\nctl 1\nctl 8\n" + kExitNo);
    // Makes sure that the checks in the probe were run at all.
    EXPECT_EQ(probes, 1);
}

TEST_F(ViewGeomLoop, HeightChartRefreshReturns)
{
    water();
    // The chart's wait alone: a refresh ends it with -12.
    int ctl = 0;
    // heightchart() is called directly, without the command loop, so that the code it hands back
    // can be read here.
    platform::loadscript("key <Ctrl-L>\n");
    asmain([&] { heightchart(ctl); });
    EXPECT_EQ(ctl, -12);
}

// ------------------------------------------------------- names in the loop

class ViewNames : public ViewGeomLoop {
protected:
    // Labels as given, stored with the phase and loaded back.
    void named(const std::string& group, const std::vector<Elem>& elems, const std::vector<Site>& sites,
               const std::vector<std::string>& labels)
    {
        // The labels can be set only after load(), which fills the atom table. They are then
        // written to the phase with wrcoord(), so that loadback() returns them; one label is
        // needed for each atom.
        load(group, {10, 10, 10, 90, 90, 90}, elems, sites);
        for (int i = 1; i <= atomtab.natoms; ++i) atomtab.label(i) = padto(labels[std::size_t(i - 1)], 8);
        wrcoord(atomtab.natoms, 1);
        loadback();
    }
    // The expanded set of the box with margin 0.15, drawn.
    static void expand()
    {
        for (double& m : viewbox.margin) m = 0.15;
        viewatoms.ndisp = nbase;
        int status = 0;
        expandview(status, 1);
        int st = 0;
        viewredraw(1, st);
    }
};

// Lines of a stored listing. A missing file gives an empty list, so the comparison fails as soon
// as anything was listed.
std::vector<std::string> golden(const std::string& name)
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR "/tests/golden/") + name);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(ViewNames, RelabelToAnotherSpecies)
{
    // Species 1 C, 2 N, 3 O, 4 Cl; C(12) near a face, so that the box holds
    // copies of it.
    named("p -1", {{"c", 2}, {"n", 2}, {"o", 2}, {"cl", 2}},
          {{"c", 0.05, 0.4, 0.45, 1, 1, 1}, {"cl", 0.5, 0.7, 0.3, 1, 1, 1}, {"n", 0.4, 0.4, 0.2, 1, 1, 1},
           {"o", 0.3, 0.2, 0.3, 1, 1, 1}},
          {"C(12)", "Cl(3)", "N(1)", "O(7)"});
    // Created after the phase is set up, so that it records the listing of the viewer run and not
    // that of loading.
    ListCapture listing;
    std::vector<int> copies;
    std::vector<std::string> texts;
    double deletedradius = 0;
    probe = [&] {
        if (probes == 1) {
            expand();
            for (int i = nbase + 1; i <= viewatoms.ndisp; ++i)
                if (viewatoms.at(i).base == 1) copies.push_back(i);
            // Three copies are the least that can cover the three states: one deleted, one hidden
            // and one left shown.
            ASSERT_GE(copies.size(), 3u);
            // One copy deleted, one hidden.
            Viewentry& d = viewatoms.at(copies[0]);
            d.radius = -(std::fabs(d.radius) + 10);
            deletedradius = d.radius;
            viewatoms.at(copies[1]).radius = -viewatoms.at(copies[1]).radius;
            return;
        }
        // A window level of 3 or more means that the pop-up is open; the stop then compares the
        // picture and leaves the status text alone.
        if (winlevel >= 3) {
            windowhelp::expectgolden("viewer_relabel_popup");
            return;
        }
        texts.push_back(shown());
        // Stop 1 expands the set and stop 2 is the pop-up, so stop 3 is the first one after a
        // relabelling. Atom 3 is a N already and serves as the reference for colour and radius.
        if (probes == 3) {
            const Viewentry& n = viewatoms.at(3);
            EXPECT_EQ(viewatoms.at(1).label, "N(12)   ");
            EXPECT_EQ(atomtab.label(1), "N(12)   ");
            // The hundreds of the type's absolute value give the species number, here 2 for N.
            EXPECT_EQ(std::abs(atomtab.type(1)) / 100, 2);
            EXPECT_EQ(viewatoms.at(1).colour, n.colour);
            EXPECT_DOUBLE_EQ(viewatoms.at(1).radius, n.radius);
            // A deleted copy keeps its radius untouched, while a hidden one takes the size of the
            // new species with its negative sign, so neither reappears through relabelling.
            EXPECT_EQ(viewatoms.at(copies[0]).radius, deletedradius);
            EXPECT_DOUBLE_EQ(viewatoms.at(copies[1]).radius, -n.radius);
            for (std::size_t k = 2; k < copies.size(); ++k) {
                EXPECT_EQ(viewatoms.at(copies[k]).label, "N(12)   ");
                EXPECT_EQ(viewatoms.at(copies[k]).colour, n.colour);
                EXPECT_DOUBLE_EQ(viewatoms.at(copies[k]).radius, n.radius);
            }
        }
        if (probes == 4) {
            // The second relabelling starts from the result of the first: C(12) became N(12) and
            // now O(12), the number being kept throughout. Cl(3) becomes O(3) in the same step.
            EXPECT_EQ(viewatoms.at(1).label, "O(12)   ");
            EXPECT_EQ(viewatoms.at(2).label, "O(3)    ");
            EXPECT_EQ(atomtab.label(2), "O(3)    ");
            EXPECT_EQ(std::abs(atomtab.type(2)) / 100, 3);
        }
    };
    // Edit 15, Relabel 3; picks on the row of menu 14 (OK 1); the pop-up
    // (title 1, then one control per species and Cancel): N 3, O 4,
    // Cancel 6.
    run("key <Ctrl-P>\nctl 15\nctl 3\natom 1\nctl 1\nkey <Ctrl-P>\nctl 3\nkey <Ctrl-P>\n"
        "ctl 3\natom 1\natom 2\nctl 1\nctl 4\nkey <Ctrl-P>\n"
        "ctl 3\natom 3\nctl 1\nctl 6\nkey <Ctrl-P>\n"
        "ctl 3\nctl 1\nkey <Ctrl-P>\nctl 8\n" + kExitNo);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         " Atom C12   has been reLabelled   as   N12   !",
                         "  2 atoms have been relabelled",
                         " No Atom reLabelled !",
                         " No selected atom to relabel !",
                     }));
    EXPECT_TRUE(guiharness::logged("beep 100 100"));
    EXPECT_EQ(listing.lines(), golden("viewer_relabel.lst"));
}

TEST_F(ViewNames, RenumberSeveralAndDuplicates)
{
    named("p 1", {{"c", 1}, {"o", 3}},
          {{"o", 0.3, 0.5, 0.5, 1, 1, 1}, {"o", 0.5, 0.5, 0.5, 1, 1, 1}, {"o", 0.7, 0.5, 0.5, 1, 1, 1},
           {"c", 0.5, 0.7, 0.5, 1, 1, 1}},
          {"O(7)", "O(2)", "O(9)", "C(12)"});
    std::vector<std::string> texts, labels;
    probe = [&] {
        // Stops with the dialog open compare its picture; the others record the message and the
        // four labels, joined in atom order.
        if (winlevel >= 3) {
            windowhelp::expectgolden("viewer_renumber_dialog");
            return;
        }
        texts.push_back(shown());
        std::string l;
        for (int i = 1; i <= 4; ++i) l += viewatoms.at(i).label;
        labels.push_back(l);
    };
    // Renumber 4; the dialog: title 1, up 2, down 3, OK 4, Cancel 5. From
    // 5 (four ups); then two picks from 5 again (a duplicate of O(5));
    // the down arrow stops at 1; Cancel.
    run("ctl 15\nctl 4\natom 1\natom 2\natom 3\nctl 1\nctl 2\nctl 2\nctl 2\nctl 2\nkey <Ctrl-P>\nctl 4\nkey <Ctrl-P>\n"
        "ctl 4\natom 2\natom 3\nctl 1\nctl 2\nctl 2\nctl 2\nctl 2\nctl 4\nkey <Enter>\nkey <Ctrl-P>\n"
        "ctl 4\natom 4\natom 3\nctl 1\nctl 3\nctl 3\nctl 4\nkey <Enter>\nkey <Ctrl-P>\n"
        "ctl 4\natom 1\natom 2\nctl 1\nctl 5\nkey <Ctrl-P>\nctl 8\n" + kExitNo);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "  3 atoms have been relabelled",
                         "  2 atoms have been relabelled",
                         "  2 atoms have been relabelled",
                         " No Atom reLabelled !",
                     }));
    // Four ups from 1 give 5, so the first three atoms become 5, 6 and 7. Numbering atoms 2 and 3
    // from 5 again makes a second O(5), which is allowed but brings the warning. In the third step
    // C is picked before O, so it gets 1 and the O gets 2; the numbers follow the picks, not the
    // atom order. Cancel changes nothing.
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "O(5)    O(6)    O(7)    C(12)   ",
                          "O(5)    O(5)    O(6)    C(12)   ",
                          "O(5)    O(5)    O(2)    C(1)    ",
                          "O(5)    O(5)    O(2)    C(1)    ",
                      }));
    EXPECT_TRUE(guiharness::logged("msgbox \"W A R N I N G ...\" \"There is at least one couple of atoms"));
    EXPECT_TRUE(guiharness::logged("the same name (i.e. O(5))"));
}

TEST_F(ViewNames, RenumberOneAtomByTypedLabel)
{
    // With a single atom picked the tool asks for the new label as text, where several picks bring
    // the number dialog.
    named("p 1", {{"c", 1}, {"o", 1}}, {{"c", 0.5, 0.5, 0.5, 1, 1, 1}, {"o", 0.62, 0.5, 0.5, 1, 1, 1}},
          {"C(12)", "O(1)"});
    std::vector<std::string> texts;
    probe = [&] {
        if (winlevel >= 3) {
            windowhelp::expectgolden("viewer_renumber_prompt");
            return;
        }
        // The label is recorded beside the message, to show that the cancelled and the empty
        // selection leave C(34) in place.
        texts.push_back(shown() + "|" + viewatoms.at(1).label);
    };
    // An empty answer and an illegal one ask again; "c34" is taken. Then
    // Cancel (button 2) of the dialog keeps the label.
    run("ctl 15\nctl 4\natom 1\nctl 1\nkey <Ctrl-P>\nkey <Enter>\nkey \"x34\"\nkey <Enter>\nkey <Enter>\n"
        "key \"c34\"\nkey <Enter>\nkey <Ctrl-P>\n"
        "ctl 4\natom 1\nctl 1\nctl 4\nkey <Ctrl-P>\nctl 4\nctl 1\nkey <Ctrl-P>\nctl 8\n" + kExitNo);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "One atom has been relabelled|C(34)   ",
                         " No Atom reLabelled !|C(34)   ",
                         " No selected atom to renumber !|C(34)   ",
                     }));
    // The typed "x34" is reported in capitals, and "c34" is stored as C(34), so input may be in
    // lower case.
    EXPECT_TRUE(guiharness::logged("illegal label:X34"));
}

TEST_F(ViewNames, FindAtomMarksEveryCopy)
{
    named("p -1", {{"o", 4}, {"c", 2}},
          {{"o", 0.05, 0.4, 0.45, 1, 1, 1}, {"c", 0.5, 0.5, 0.5, 1, 1, 1}}, {"O(1)", "C(2)"});
    std::vector<int> marked;
    probe = [&] {
        // The set is expanded before the search, as the test needs several copies of O(1) on view.
        if (probes == 1) {
            expand();
            return;
        }
        if (winlevel >= 3) {
            windowhelp::expectgolden("viewer_find_prompt");
            return;
        }
        for (int i = 1; i <= viewatoms.ndisp; ++i) {
            const Viewentry& e = viewatoms.at(i);
            // Other atoms and copies not shown are passed over; their surroundings say nothing
            // about the marks.
            if (e.label != "O(1)    " || e.radius <= 0) continue;
            // The cross: 12 pixels of drawing colour 13 (index 5 here).
            if (windowhelp::px(e.px + 6, e.py) == 5 && windowhelp::px(e.px, e.py - 6) == 5 &&
                windowhelp::px(e.px - 6, e.py) == 5)
                marked.push_back(i);
        }
        // Stop 2 is the prompt, so stop 3 is the view after the first successful search.
        if (probes == 3) windowhelp::expectgolden("viewer_find_atom");
    };
    // Information 13, Find Atom 3: an empty answer asks again; "o(1)";
    // then "o1"; then a missing name and the warning.
    run("key <Ctrl-P>\nctl 13\nctl 3\nkey <Ctrl-P>\nkey <Enter>\nkey \"o(1)\"\nkey <Enter>\nkey <Ctrl-P>\n"
        "ctl 3\nkey \"o1\"\nkey <Enter>\nkey <Ctrl-P>\n"
        "ctl 3\nkey \"o(9)\"\nkey <Enter>\nkey <Enter>\nctl 8\n" + kExitNo);
    int copies = 0;
    // Counts the shown entries of atom 1, the base atom itself included.
    for (int i = 1; i <= viewatoms.ndisp; ++i) copies += viewatoms.at(i).base == 1 && viewatoms.at(i).radius > 0;
    EXPECT_GE(copies, 3);
    // Two searches succeed, for "o(1)" and for "o1", and each has to mark every shown copy, hence
    // twice the count. The search for O(9) ends in the warning box and has no stop.
    EXPECT_EQ(int(marked.size()), 2 * copies);
    EXPECT_TRUE(guiharness::logged("msgbox \"      W A R N I N G . . \" \"Atom O(9) does not exist !!!\""));
}

} // namespace
