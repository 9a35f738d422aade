// The viewer's atom tools on a scene laid out by hand: the point-in-polygon
// test, the polygon actions with their status texts and the deletion
// listing, deletion of picked atoms, bonds between picked pairs, the
// undelete, the cell-drawing dialog, and the labels of new atoms.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "listcapture.hpp"
#include "stophelp.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "base/listing.hpp"
#include "gui/levels.hpp"
#include "gui/statusline.hpp"
#include "gui/palette.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/viewloop.hpp"

#include <random>

namespace {

using windowhelp::px;

int logcount(const std::string& text)
{
    int n = 0;
    for (const std::string& l : platform::eventlog())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

std::string shown() { return statmsg.text.substr(0, std::size_t(statmsg.count)); }

// A polygon of the given corners, closed, as the polygon step leaves it.
void polygon(const std::vector<std::array<int, 2>>& c)
{
    viewpolygon = Viewpolygon{};
    int k = 0;
    for (const auto& p : c) {
        ++k;
        viewpolygon.x[std::size_t(k)] = p[0];
        viewpolygon.y[std::size_t(k)] = p[1];
    }
    viewpolygon.x[std::size_t(k + 1)] = c[0][0];
    viewpolygon.y[std::size_t(k + 1)] = c[0][1];
    viewpolygon.x[std::size_t(k + 2)] = -1;
    viewpolygon.y[std::size_t(k + 2)] = -1;
    viewpolygon.count = k;
}

// Closed corner count of the polygon (the closing corner included).
int corners() { return viewpolygon.count + 1; }

class ViewTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewhelp::resetviewer();
        guiharness::openmain();
        for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = i;
        platform::clearlog();
        picklist = Picklist{};
        statmsg = Statmsg{};
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        viewhelp::resetviewer();
        picklist = Picklist{};
        statmsg = Statmsg{};
    }
    // A shown atom at pixel (x, y); base 0 makes it its own base atom.
    int atom(int x, int y, const std::string& label, int base = 0)
    {
        const int i = ++viewatoms.ndisp;
        Viewentry& e = viewatoms.at(i);
        e.px = x;
        e.py = y;
        e.pr = 5;
        e.radius = 0.3;
        e.colour = 3;
        e.label = (label + std::string(8, ' ')).substr(0, 8);
        e.base = base ? base : i;
        e.order = i;
        return i;
    }
    void pick(std::initializer_list<int> atoms)
    {
        picklist.count = 0;
        for (int a : atoms) picklist.atom[std::size_t(++picklist.count)] = a;
    }
};

// ------------------------------------------------------------ inpoly

TEST_F(ViewTools, InpolyTable)
{
    const std::vector<std::array<int, 2>> square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    const std::vector<std::array<int, 2>> notch = {{10, 10}, {60, 10}, {60, 60}, {45, 60},
                                                   {45, 30}, {25, 30}, {25, 60}, {10, 60}};
    const std::vector<std::array<int, 2>> apex = {{100, 100}, {140, 60}, {180, 100}};
    const std::vector<std::array<int, 2>> foot = {{100, 60}, {180, 60}, {140, 100}};
    struct Case {
        const char* what;
        const std::vector<std::array<int, 2>>* poly;
        int x, y, expect;
    };
    const Case cases[] = {
        {"centre", &square, 30, 30, -2},
        {"outside", &square, 70, 30, 0},
        {"vertex", &square, 10, 10, -1},
        {"top edge", &square, 30, 10, -2},
        {"bottom edge", &square, 30, 50, 0},
        {"on the left edge: crossing at X", &square, 10, 30, -1},
        {"on the right edge: crossing at X", &square, 50, 30, -1},
        {"level with a top corner, left", &apex, 50, 60, 0},
        {"level with a top corner, right", &apex, 200, 60, 0},
        {"level with a bottom corner, left", &foot, 50, 100, 0},
        {"level with a bottom corner, right", &foot, 200, 100, 0},
        {"inside the triangle", &apex, 140, 80, -2},
        {"in the notch", &notch, 35, 45, 0},
        {"left arm", &notch, 17, 45, -2},
        {"right arm", &notch, 52, 45, -2},
        {"below the notch", &notch, 35, 20, -2},
        {"on the notch's inner edge", &notch, 35, 30, 0},
    };
    for (const Case& c : cases) {
        polygon(*c.poly);
        EXPECT_EQ(inpoly(c.x, c.y, corners()), c.expect) << c.what;
    }
}

// An independent even-odd test on the drawn outline.
bool insideoutline(const std::vector<std::array<int, 2>>& c, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        const double xi = c[i][0], yi = c[i][1], xj = c[j][0], yj = c[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

TEST_F(ViewTools, PolygonSelectsWhatTheOutlineHolds)
{
    // Twelve corners whose y pair up within 2 pixels: spreading them apart
    // would move the outline by several pixels.
    const std::vector<std::array<int, 2>> c = {{100, 100}, {160, 101}, {220, 100}, {280, 102}, {300, 160}, {280, 220},
                                               {220, 221}, {200, 160}, {160, 161}, {120, 222}, {100, 220}, {80, 161}};
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> ux(60, 320), uy(80, 240);
    std::vector<int> expect;
    while (viewatoms.ndisp < 120) {
        const int x = ux(gen), y = uy(gen);
        // Away from the outline, where pixel rounding decides.
        bool near = false;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                near = near || insideoutline(c, x + dx + 0.5, y + dy + 0.5) != insideoutline(c, x + 0.5, y + 0.5);
        if (near) continue;
        const int i = atom(x, y, "C(" + std::to_string(viewatoms.ndisp + 1) + ")");
        if (insideoutline(c, x + 0.5, y + 0.5)) expect.push_back(i);
    }
    polygon(c);
    int count = 0, mode = 1;
    polysel(count, mode);
    EXPECT_EQ(mode, 1);
    std::vector<int> got(picklist.atom.begin() + 1, picklist.atom.begin() + 1 + picklist.count);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expect);

    // Hide through the polygon hides exactly those.
    int action = 2;
    polyaction(action);
    EXPECT_EQ(action, 2);
    for (int i = 1; i <= viewatoms.ndisp; ++i)
        EXPECT_EQ(viewatoms.at(i).radius < 0, std::binary_search(expect.begin(), expect.end(), i)) << i;

    // All corners on one line select nothing.
    polygon({{100, 150}, {200, 150}, {300, 150}, {200, 150}});
    platform::loadscript("key <Enter>");
    int n = 0;
    mode = 1;
    polysel(n, mode);
    EXPECT_EQ(mode, -1);
    EXPECT_TRUE(loggedbox("No atom in the polygon !"));
}

// ------------------------------------------------------------ polyaction

TEST_F(ViewTools, PolygonActionsAndTexts)
{
    const int a = atom(30, 30, "Si(1)");
    const int b = atom(40, 40, "O(2)");
    const int copy = atom(200, 200, "Si(1)", a); // outside, a copy of a
    const int far = atom(300, 300, "O(3)");
    const std::vector<std::array<int, 2>> box = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
    ListCapture cap;

    // Two clicks and the closing corner: no polygon.
    polygon({{10, 10}, {60, 10}});
    int action = 1;
    polyaction(action);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(shown(), "No polygon !!!!");
    // Repeated corners count once.
    polygon({{10, 10}, {10, 10}, {60, 10}, {60, 10}});
    action = 2;
    polyaction(action);
    EXPECT_EQ(action, 0);

    // Nothing inside: the warning and minus the action.
    polygon({{400, 400}, {450, 400}, {450, 450}});
    platform::loadscript("key <Enter>");
    action = 2;
    polyaction(action);
    EXPECT_EQ(action, -2);
    EXPECT_EQ(logcount("msgbox \"WARNING !\" \"No atom selected !\""), 1);

    // Keep only with everything shown inside... here the other two are hidden.
    polygon(box); // three clicks plus the closing corner: accepted
    action = 3;
    polyaction(action);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(shown(), "   2 Atom(s) has been hidden  !");
    EXPECT_EQ(statmsg.show, 1);
    EXPECT_LT(viewatoms.at(copy).radius, 0);
    EXPECT_LT(viewatoms.at(far).radius, 0);
    EXPECT_GT(viewatoms.at(a).radius, 0);
    // Keep only again: nothing else to hide.
    action = 3;
    polyaction(action);
    EXPECT_EQ(shown(), " No Atom hidden  !");

    // Delete inside: the base atom goes with its hidden copy.
    action = 1;
    polyaction(action);
    EXPECT_EQ(action, 1);
    EXPECT_EQ(shown(), "   2 Atom(s) has been deleted !");
    EXPECT_EQ(statmsg.count, 31);
    EXPECT_DOUBLE_EQ(viewatoms.at(a).radius, -10.3);
    EXPECT_DOUBLE_EQ(viewatoms.at(copy).radius, -10.3);
    EXPECT_DOUBLE_EQ(viewatoms.at(b).radius, -10.3);

    // Show all brings back the hidden, not the deleted.
    action = 4;
    polyaction(action);
    EXPECT_EQ(action, 4);
    EXPECT_DOUBLE_EQ(viewatoms.at(far).radius, 0.3);
    EXPECT_DOUBLE_EQ(viewatoms.at(a).radius, -10.3);
    EXPECT_DOUBLE_EQ(viewatoms.at(copy).radius, -10.3);

    // The listing of the deletion: no leading blank.
    const std::vector<std::string> l = cap.lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " The following Atom(s) has been deleted :");
    EXPECT_EQ(l[2], "O(2)  Si(1)");
}

TEST_F(ViewTools, DeletionListingLines)
{
    // Fourteen atoms: one full line of 13 labels cut to 5 characters, then a
    // partial line written once.
    std::vector<std::string> labels;
    for (int i = 1; i <= 14; ++i) {
        labels.push_back("Si(" + std::to_string(i) + ")");
        atom(20 + 3 * i, 30, labels.back());
    }
    std::string full, rest;
    for (int i = 0; i < 13; ++i) full += padto(labels[std::size_t(i)], 5) + (i < 12 ? " " : "");
    rest = padto(labels[13], 5);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        for (int i = 1; i <= 14; ++i) viewatoms.at(i).radius = 0.3;
        ListCapture cap;
        if (kind == 0) {
            picklist.count = 0;
            for (int i = 1; i <= 14; ++i) picklist.atom[std::size_t(++picklist.count)] = i;
            delpicked();
            EXPECT_EQ(shown(), " 14 Atom(s) has been deleted !");
            EXPECT_EQ(statmsg.count, 30);
        } else {
            polygon({{10, 10}, {100, 10}, {100, 50}, {10, 50}});
            int action = 1;
            polyaction(action);
            EXPECT_EQ(shown(), "  14 Atom(s) has been deleted !");
        }
        std::vector<std::string> l = cap.lines();
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(l[0], "");
        EXPECT_EQ(l[1], " The following Atom(s) has been deleted :");
        const std::string lead = kind == 0 ? " " : "";
        if (kind == 0) {
            EXPECT_EQ(l[2], lead + full);
            EXPECT_EQ(l[3], lead + rest);
        } else {
            // Front-most first: the reverse of the drawing order.
            std::string back;
            for (int i = 13; i >= 1; --i) back += padto(labels[std::size_t(i)], 5) + (i > 1 ? " " : "");
            EXPECT_EQ(l[2], back);
            EXPECT_EQ(l[3], padto(labels[0], 5));
        }
    }
}

TEST_F(ViewTools, DeletePickedTwiceStaysDeleted)
{
    const int a = atom(30, 30, "C(1)");
    const int c1 = atom(60, 30, "C(1)", a);
    const int b = atom(90, 30, "C(2)");
    picklist.count = 0;
    delpicked();
    EXPECT_EQ(shown(), " No Atom deleted !");
    EXPECT_EQ(statmsg.count, 18);
    ListCapture cap;
    pick({a, b});
    delpicked();
    EXPECT_EQ(shown(), "  2 Atom(s) has been deleted !");
    EXPECT_EQ(statmsg.count, 30);
    EXPECT_DOUBLE_EQ(viewatoms.at(c1).radius, -10.3);
    delpicked();
    EXPECT_DOUBLE_EQ(viewatoms.at(a).radius, -20.3);
    EXPECT_DOUBLE_EQ(viewatoms.at(b).radius, -20.3);
    const std::vector<std::string> l = cap.lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[2], " C(1)  C(2)");
}

TEST_F(ViewTools, RecolourResetOkAndCancel)
{
    vspecies.count = 2;
    vspecies.sym[0] = "C ";
    vspecies.sym[1] = "Cl";
    const int a = atom(30, 30, "Cl(1)");
    const int b = atom(40, 40, "C(2)");
    polygon({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    // Cancel: nothing changes; the dialog opens at (240, 140).
    platform::loadscript("snap viewer_recolour\nctl 19\n");
    int action = 5;
    polyaction(action);
    EXPECT_EQ(shown(), " No Atom changed !");
    EXPECT_EQ(viewatoms.at(a).colour, 3);
    expectdlgsnap("viewer_recolour");
    // Colour 6 with OK: both atoms.
    platform::loadscript("ctl 8\nctl 18\n");
    action = 5;
    polyaction(action);
    EXPECT_EQ(shown(), "   2 Atom(s) has been changed !");
    EXPECT_EQ(viewatoms.at(a).colour, 6);
    EXPECT_EQ(viewatoms.at(b).colour, 6);
    // Reset: the species colours by the label rule.
    platform::loadscript("ctl 20\n");
    action = 5;
    polyaction(action);
    EXPECT_EQ(viewatoms.at(a).colour, viewcolour(2));
    EXPECT_EQ(viewatoms.at(b).colour, viewcolour(1));
    // A label of no species takes the ghost colour.
    viewatoms.at(b).label = "Xx(2)   ";
    platform::loadscript("ctl 20\n");
    action = 5;
    polyaction(action);
    EXPECT_EQ(viewatoms.at(b).colour, viewcolour(9));
}


TEST_F(ViewTools, PolygonSelectionStopsAtTheLimit)
{
    for (int i = 1; i <= 120; ++i) atom(20 + 2 * i, 50, "C(" + std::to_string(i) + ")");
    polygon({{10, 10}, {300, 10}, {300, 100}, {10, 100}});
    int count = 0, mode = 1;
    polysel(count, mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(count, Picklist::kMax);
    EXPECT_EQ(shown(), " Selection stopped at 100 atoms !");
}

TEST_F(ViewTools, UndeleteListingLines)
{
    // Twenty restored atoms: 18 labels of 7 characters fill a line of 132.
    for (int i = 1; i <= 20; ++i) atom(10 * i, 30, "Si(" + std::to_string(i) + ")");
    for (int i = 1; i <= 20; ++i) viewatoms.at(i).radius = -10.3;
    ListCapture cap;
    platform::loadscript("ctl 22\n"); // 20 rows from 2, OK 22, All 23
    int status = 0;
    undeldlg(70, 141, 12, 60, 0, "Atoms to undelete ...", status);
    EXPECT_EQ(status, 1); // nothing marked
    platform::loadscript("ctl 23\n");
    undeldlg(70, 141, 12, 60, 0, "Atoms to undelete ...", status);
    EXPECT_EQ(status, 2);
    const std::vector<std::string> l = cap.lines();
    ASSERT_EQ(l.size(), 3u);
    std::string first;
    for (int i = 1; i <= 18; ++i) first += padto("Si(" + std::to_string(i) + ")", 7);
    EXPECT_EQ(l[1], first.substr(0, first.find_last_not_of(' ') + 1));
    EXPECT_EQ(l[2], "Si(19) Si(20)");
}

// ------------------------------------------------------------ bonds

TEST_F(ViewTools, EditBonds)
{
    for (int i = 1; i <= 4; ++i) atom(30 * i, 30, "C(" + std::to_string(i) + ")");
    // One ordinary bond and two fixed ones after it.
    bondtab.nbond = 3;
    bondtab.nfixed = 2;
    bondtab.h(1) = 1, bondtab.m(1) = 2;
    bondtab.h(2) = 90, bondtab.m(2) = 91;
    bondtab.h(3) = 92, bondtab.m(3) = 93;
    nbase = 4;
    // Three picks: one pair.
    pick({3, 4, 1});
    editbonds(5, nbase);
    EXPECT_EQ(shown(), "   1  bond(s) have been added   ");
    EXPECT_EQ(statmsg.count, 32);
    ASSERT_EQ(bondtab.nbond, 4);
    EXPECT_EQ(bondtab.h(2), 3);
    EXPECT_EQ(bondtab.m(2), 4);
    EXPECT_EQ(bondtab.h(3), 90);
    EXPECT_EQ(bondtab.h(4), 92);
    ASSERT_EQ(userbonds.count, 2);
    EXPECT_EQ(userbonds.pair[1], (std::array<int, 2>{3, 4}));
    // Delete a bond given the other way round, and a pair with no bond.
    pick({2, 1, 1, 3});
    editbonds(6, nbase);
    EXPECT_EQ(shown(), "   2  bond(s) have been deleted ");
    ASSERT_EQ(bondtab.nbond, 3);
    EXPECT_EQ(bondtab.h(1), 3);
    EXPECT_EQ(bondtab.h(2), 90);
    // userbonds follows only while the base atoms alone are on view.
    atom(200, 30, "C(1)", 1);
    pick({1, 2});
    editbonds(5, nbase);
    EXPECT_EQ(bondtab.nbond, 4);
    EXPECT_EQ(userbonds.count, 1);
    // A pair of the same atom is skipped.
    pick({2, 2});
    editbonds(5, nbase);
    EXPECT_EQ(shown(), "   0  bond(s) have been added   ");
    // A full table: a message naming the limit, nothing more added.
    bondtab.cap = 5;
    pick({1, 3, 2, 4, 1, 4});
    editbonds(5, nbase);
    EXPECT_EQ(bondtab.nbond, 5);
    EXPECT_NE(shown().find("5 pairs"), std::string::npos) << shown();
}

// ------------------------------------------------------------ undelete

TEST_F(ViewTools, UndeleteChosenAllAndNothing)
{
    const int a = atom(30, 30, "Mg(1)");
    const int b = atom(60, 30, "O(2)");
    const int c = atom(90, 30, "O(3)");
    const int ca = atom(120, 30, "Mg(1)", a);
    // Nothing deleted: the warning and status 3.
    platform::loadscript("key <Enter>");
    int status = 0;
    undeldlg(70, 141, 12, 60, 0, "Atoms to undelete ...", status);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(loggedbox("No atom has been deleted !!!"));

    pick({a, b, c});
    delpicked();
    viewatoms.at(c).radius = -60; // set aside further: not restored by All
    ListCapture cap;
    // Rows: Mg1 (ctl 2), O2 (3), O3 is below -50 but listed (4); OK is 5.
    platform::loadscript("snap viewer_undelete\nctl 2\nctl 5\n");
    undeldlg(70, 141, 12, 60, 0, "Atoms to undelete ...", status);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(viewatoms.at(a).radius, 0.3, 1e-12);
    EXPECT_NEAR(viewatoms.at(ca).radius, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(viewatoms.at(b).radius, -10.3);
    expectdlgsnap("viewer_undelete");
    platform::loadscript("ctl 5\n"); // All
    undeldlg(70, 141, 12, 60, 0, "Atoms to undelete ...", status);
    EXPECT_EQ(status, 2);
    EXPECT_NEAR(viewatoms.at(b).radius, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(viewatoms.at(c).radius, -60);
    const std::vector<std::string> l = cap.lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], " The following Atom(s) has been un-deleted :");
    EXPECT_EQ(l[1], "Mg(1)");
    EXPECT_EQ(l[3], "O(2)");
}

// ------------------------------------------------------------ cell dialog

TEST_F(ViewTools, CellDialog)
{
    // Controls: the title bar 1; per column and row an up arrow, a down
    // arrow and a box (cells a: 2-4, b: 5-7, c: 8-10; shells 11-19); OK 20,
    // Default 21, Cancel 22.
    std::string script;
    for (int k = 0; k < 10; ++k) script += "ctl 2\nctl 5\nctl 11\n";
    script += "snap viewer_celldlg_up\n";
    for (int k = 0; k < 10; ++k) script += "ctl 3\nctl 6\nctl 12\n";
    script += "ctl 20\n";
    celldraw = Celldraw{};
    platform::loadscript(script);
    int status = 0;
    celldlg(160, 60, 600, 320, status);
    EXPECT_EQ(status, -13);
    EXPECT_EQ(celldraw.cells[0], 1);
    EXPECT_EQ(celldraw.cells[1], 1);
    EXPECT_DOUBLE_EQ(celldraw.shell[0], 0.10);
    expectdlgsnap("viewer_celldlg_up");
    // Up stops at 3 and 0.50.
    script.clear();
    for (int k = 0; k < 10; ++k) script += "ctl 8\n";
    for (int k = 0; k < 45; ++k) script += "ctl 17\n";
    platform::loadscript(script + "key <Ctrl-L>\nctl 22\n");
    celldlg(160, 60, 600, 320, status);
    EXPECT_EQ(status, -27);
    EXPECT_EQ(celldraw.cells[2], 3);
    EXPECT_DOUBLE_EQ(celldraw.shell[2], 0.50);
    // Default: 1, 1, 1 and the default shells.
    platform::loadscript("ctl 21\nctl 20\n");
    celldlg(160, 60, 600, 320, status);
    EXPECT_EQ(status, -13);
    EXPECT_EQ(celldraw.cells[2], 1);
    EXPECT_DOUBLE_EQ(celldraw.shell[2], 0.10);
    celldraw = Celldraw{};
}

// Enter presses the button that holds the focus: Tab moves it from OK on.
TEST_F(ViewTools, CellDialogEnterPressesTheFocusedButton)
{
    struct Case {
        const char* name;
        std::string script;
        int status, cells;
    };
    const Case cases[] = {
        {"Enter on OK", "key <Enter>\n", -13, 2},
        {"Tab to Default, Enter, then OK", "key <Tab>\nkey <Enter>\nctl 20\n", -13, 1},
        {"Tab to Cancel, Enter", "key <Tab>\nkey <Tab>\nkey <Enter>\n", -27, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        celldraw = Celldraw{};
        celldraw.cells[0] = 2;
        platform::loadscript(c.script);
        int status = 0;
        celldlg(160, 60, 600, 320, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(celldraw.cells[0], c.cells);
    }
    celldraw = Celldraw{};
}

// ------------------------------------------------------------ labels

TEST(ViewNewLabels, CodeLabelAndLabelNumber)
{
    vspecies = Vspecies{};
    vspecies.count = 2;
    vspecies.sym[0] = "C ";
    vspecies.sym[1] = "Cl";
    std::string l;
    codelabel(7, 1, l);
    EXPECT_EQ(l, "C(7)    ");
    codelabel(9799, 2, l);
    EXPECT_EQ(l, "Cl(9799)");
    codelabel(12, 0, l);
    EXPECT_EQ(l, "Q(12)   ");
    const std::pair<const char*, int> numbers[] = {{"C(7)", 7}, {"C(12)", 12}, {"C7", 7}, {"C12", 12},
                                                   {"Cl(9799)", 9799}, {"O", 0}, {"        ", 0}, {"Si12a", 0}};
    for (const auto& [label, n] : numbers) EXPECT_EQ(labelnumber(label), n) << label;
    vspecies = Vspecies{};
}

} // namespace
