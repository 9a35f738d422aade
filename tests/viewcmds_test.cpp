// The viewer's Polygon, Information and Edit commands driven through the
// command loop by scripts: the rows of buttons, the polygon drawn with
// clicks, the atom information line, the browser sources, deletion and
// undelete, bonds, and one new atom on a fragment.
//
// A probe runs inside the loop at each Ctrl-P of a script.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "stophelp.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "gui/browser.hpp"
#include "gui/guisvc.hpp"
#include "gui/statusline.hpp"
#include "gui/palette.hpp"
#include "viewer/viewloop.hpp"

#include <cmath>
#include <functional>

namespace {

using namespace viewhelp;

std::function<void()> probe;
int probes = 0;
std::vector<int> browsed;

void probeslot(int& status)
{
    status = 0;
    ++probes;
    if (probe) probe();
}

std::string shown() { return statmsg.text.substr(0, std::size_t(statmsg.count)); }

class ViewCommands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        guiharness::openmain(720, 463);
        const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 5};
        for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
        plotxform.leftmargin = 88;
        plotxform.bottommargin = 0;
        guisvc.saveimage = probeslot;
        guisvc.Browser = [](int& status, std::string_view) {
            browsed.push_back(brwmode);
            status = 2;
        };
        viewhooks = Viewhooks{};
        viewloopstate = Viewloopstate{};
        probe = nullptr;
        probes = 0;
        browsed.clear();
        picklist = Picklist{};
        statmsg = Statmsg{};
        platform::clearlog();
        // C(1) bonded to O(2), O(3) and N(4).
        load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}, {"n", 1}},
             {{"c", 0.5, 0.5, 0.5, 1, 1, 1},
              {"o", 0.62, 0.5, 0.5, 1, 1, 1},
              {"o", 0.45, 0.61, 0.5, 1, 1, 1},
              {"n", 0.45, 0.45, 0.62, 1, 1, 1}});
        blanklabels();
    }
    void TearDown() override
    {
        guisvc = guiservices();
        viewhooks = Viewhooks{};
        probe = nullptr;
        picklist = Picklist{};
        statmsg = Statmsg{};
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }
    void run(const std::string& script)
    {
        platform::loadscript(script);
        asmain([&] { viewstart(2); });
    }
};

// Exit with NO: the column's first button (control 5), then the box's NO.
const std::string kExitNo = "ctl 5\nctl 3\n";

TEST_F(ViewCommands, PolygonDeletesWhatItEncloses)
{
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1) {
            windowhelp::expectgolden("viewer_polygon_row");
            return;
        }
        EXPECT_EQ(shown(), "   4 Atom(s) has been deleted !");
        for (int i = 1; i <= 4; ++i) EXPECT_LE(viewatoms.at(i).radius, -10) << i;
        EXPECT_EQ(viewstate.changed, 1);
        EXPECT_EQ(picklist.count, 0);
    };
    // Polygon is control 11; its row: Delete 1 .. Done 6; the polygon's
    // row: OK 1, Cancel 2. A click without a drag beeps on the first row.
    run("ctl 11\nkey <Ctrl-P>\nclick 400 200\nctl 1\n"
        "click 100 30\nclick 700 30\nclick 700 400\nclick 100 400\nctl 1\nkey <Ctrl-P>\nctl 6\n" + kExitNo);
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(guiharness::logged("beep 100 100"));
}

TEST_F(ViewCommands, PolygonRefusedThenShowAll)
{
    int step = 0;
    Mat3 v0{};
    probe = [&] {
        ++step;
        if (step == 1) {
            // A drag on the row turned the view.
            const Mat3 v = vieworient();
            double moved = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) moved += std::fabs(v[a][b] - v0[a][b]);
            EXPECT_GT(moved, 0.1);
            EXPECT_EQ(shown(), "No polygon !!!!");
        }
        if (step == 2) {
            EXPECT_EQ(shown(), "   4 Atom(s) has been hidden  !");
            for (int i = 1; i <= 4; ++i) EXPECT_LT(viewatoms.at(i).radius, 0) << i;
        }
        if (step == 3) {
            for (int i = 1; i <= 4; ++i) EXPECT_GT(viewatoms.at(i).radius, 0) << i;
        }
    };
    // Hide with two corners: "No polygon !!!!" and the row of menu 15; then
    // a polygon over everything; Show all (4).
    probe = [&, inner = probe] {
        if (step == 0 && probes == 1) {
            v0 = vieworient();
            return;
        }
        inner();
    };
    run("key <Ctrl-P>\nctl 11\ndrag 300 200 360 200 1\nctl 2\nclick 100 30\nclick 700 30\nctl 1\nkey <Ctrl-P>\nctl 1\n"
        "ctl 2\nclick 100 30\nclick 700 30\nclick 700 400\nclick 100 400\nctl 1\nkey <Ctrl-P>\n"
        "ctl 4\nkey <Ctrl-P>\nctl 6\n" + kExitNo);
    EXPECT_EQ(step, 3);
}

TEST_F(ViewCommands, InformationRow)
{
    std::string info;
    int step = 0;
    probe = [&] {
        ++step;
        if (step == 1) windowhelp::expectgolden("viewer_info_row");
        if (step == 2) {
            info = shown();
            EXPECT_EQ(picklist.count, 0);
        }
    };
    // Information is control 13; Atom List 1, Chart 2 (its Cancel 1), Atom
    // Info 4, General 5, Listing 6, About 7, Done 8.
    run("ctl 13\nkey <Ctrl-P>\nctl 1\nctl 5\nctl 6\nctl 2\nctl 1\n"
        "ctl 4\natom 2\nkey <Ctrl-P>\nctl 1\nctl 8\n" + kExitNo);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(browsed, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(info, "O2      (x,y,z,Occ,Height,B)=( 0.620, 0.500, 0.500,1.000,    1,  1.00)");
}

TEST_F(ViewCommands, EditPages)
{
    int step = 0;
    probe = [&] {
        ++step;
        SCOPED_TRACE(step);
        if (step == 1) {
            EXPECT_EQ(shown(), "  1 Atom(s) has been deleted !");
            EXPECT_LE(viewatoms.at(4).radius, -10);
        }
        if (step == 2) {
            EXPECT_GT(viewatoms.at(4).radius, 0);
        }
        if (step == 3) {
            EXPECT_EQ(shown().substr(0, 29), "   1  bond(s) have been added");
            EXPECT_EQ(userbonds.count, bondtab.nbond - bondtab.nfixed);
        }
        if (step == 4) windowhelp::expectgolden("viewer_edit_pageb");
        if (step == 5) {
            ASSERT_EQ(viewatoms.ndisp, 5);
            EXPECT_EQ(viewatoms.at(5).label, "O(5)    ");
            EXPECT_EQ(viewstate.changed, 1);
            EXPECT_EQ(picklist.count, 0);
        }
    };
    // Edit is control 15. Page A: Delete 1 (row of menu 14: OK 1), Undelete
    // 2 (one row at 2, OK 3, All 4), Add Bonds 5, Page B 7. Page B: Add Atom
    // 5, then the bond-length dialog's OK (8); Done 8.
    run("ctl 15\nctl 1\natom 4\nctl 1\nkey <Ctrl-P>\n"
        "ctl 2\nctl 4\nkey <Ctrl-P>\n"
        "ctl 5\natom 3\natom 4\nctl 1\nkey <Ctrl-P>\n"
        "ctl 7\nkey <Ctrl-P>\n"
        "ctl 5\natom 2\natom 1\natom 3\nctl 1\nctl 8\nkey <Ctrl-P>\nctl 8\n" + kExitNo);
    EXPECT_EQ(step, 5);
}

// Orientation turns the view to the chosen direction on each page; Plane
// needs three picks, and Back, Done and Escape end a page or the command.
TEST_F(ViewCommands, OrientationPages)
{
    std::vector<Mat3> views;
    probe = [&] { views.push_back(vieworient()); };
    const auto differ = [](const Mat3& a, const Mat3& b) {
        double d = 0;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) d += std::fabs(a[i][k] - b[i][k]);
        return d > 1e-3;
    };
    // Orientation is control 12. Its first page: Princ. 1..3, Next 4, Done 5;
    // the second: Along a..c 1..3, Plane 4, Back 5, Done 6. Plane with two picks
    // warns (the box's OK) and leaves the view; with three it turns it.
    run("key <Ctrl-P>\nctl 12\nctl 3\nkey <Ctrl-P>\nctl 4\nctl 3\nkey <Ctrl-P>\n"
        "ctl 4\natom 1\natom 2\nctl 1\nkey <Enter>\nkey <Ctrl-P>\n"
        "ctl 4\natom 1\natom 2\natom 3\nctl 1\nkey <Ctrl-P>\n"
        "ctl 5\nctl 1\nkey <Ctrl-P>\nctl 5\nctl 12\nctl 2\nkey <Ctrl-P>\nkey <Esc>\nkey <Ctrl-P>\n" + kExitNo);
    ASSERT_EQ(views.size(), 8u);
    EXPECT_TRUE(differ(views[0], views[1])) << "Princ. 3 (the start shows Princ. 1)";
    EXPECT_TRUE(differ(views[1], views[2])) << "Along c";
    EXPECT_FALSE(differ(views[2], views[3])) << "Plane of two picks";
    EXPECT_TRUE(differ(views[3], views[4])) << "Plane of three";
    EXPECT_TRUE(differ(views[4], views[5])) << "Princ. 1 after Back";
    EXPECT_TRUE(differ(views[5], views[6])) << "Princ. 2 after a new Orientation";
    EXPECT_FALSE(differ(views[6], views[7])) << "Escape";
}

} // namespace
