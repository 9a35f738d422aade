// Fit, zoom and projection of the structure picture: exact pixel positions
// and radii for the zoom modes and a perspective view, the degenerate
// extents, the depth order, the automatic turn about the viewing axis, and
// random orientations of rock salt that must stay inside the window.

#include "guiharness.hpp"
#include "viewhelp.hpp"

#include <cmath>
#include <random>

namespace {

using namespace viewhelp;

class ViewProj : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetviewer();
        savedlevel = winlevel;
        for (int k = 0; k < 4; ++k) savedinner[k] = winstack.inner[1][k];
        saved = plotxform;
        inner(100, 20, 700, 420);
    }
    void TearDown() override
    {
        resetviewer();
        winlevel = savedlevel;
        for (int k = 0; k < 4; ++k) winstack.inner[1][k] = savedinner[k];
        plotxform = saved;
    }
    void inner(int x1, int y1, int x2, int y2)
    {
        winlevel = 1;
        const int r[4] = {x1, y1, x2, y2};
        for (int k = 0; k < 4; ++k) winstack.inner[1][k] = r[k];
    }
    void atom(const Vec3& p, double radius)
    {
        Viewentry& e = viewatoms.at(++viewatoms.ndisp);
        e.pos = p;
        e.radius = radius;
        e.base = viewatoms.ndisp;
        e.order = viewatoms.ndisp;
        e.label = "C       ";
    }
    void project(int mode)
    {
        resetextent();
        posturn(kUnit3, 1);
        viewfit();
        viewzoom(mode);
        viewproj();
    }
    int savedlevel = 1;
    int savedinner[4] = {};
    Plotxform saved;
};

TEST_F(ViewProj, ExactPixels)
{
    struct Pix {
        int x, y, r;
    };
    struct Case {
        int mode;
        double bz, distance;
        Pix a, b, c;
    };
    const Case cases[] = {
        {2, 0, 9.0e33, {169, 335, 69}, {631, 335, 69}, {169, 105, 69}},
        {5, 0, 9.0e33, {246, 297, 46}, {554, 297, 46}, {246, 143, 46}},
        {1, 0, 9.0e33, {190, 325, 63}, {610, 325, 63}, {190, 115, 63}},
        {2, 2, 10, {162, 302, 62}, {623, 328, 77}, {162, 97, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        resetviewer();
        atom({0, 0, 0}, 0.3);
        atom({2, 0, c.bz}, 0.3);
        atom({0, 1, 0}, 0.3);
        viewstate.distance = c.distance;
        project(c.mode);
        const Pix want[3] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; ++i) {
            const Viewentry& e = viewatoms.at(i + 1);
            EXPECT_EQ(e.px, want[i].x) << i;
            EXPECT_EQ(e.py, want[i].y) << i;
            EXPECT_EQ(e.pr, want[i].r) << i;
        }
        // The viewer measures from the inner rectangle it draws in.
        EXPECT_EQ(plotxform.leftmargin, 100);
        EXPECT_EQ(plotxform.bottommargin, 0);
    }
}

TEST_F(ViewProj, StoredWindowAndDegenerateExtents)
{
    atom({0, 0, 0}, 0.3);
    atom({2, 0, 0}, 0.3);
    atom({0, 1, 0}, 0.3);
    project(2);
    const Plotxform first = plotxform;
    double window[4];
    std::copy(viewstate.window, viewstate.window + 4, window);

    // Mode 4 adjusts the extent only; mode 0 reuses the stored window.
    viewatoms.at(2).pos[0] = 7;
    viewfit();
    viewzoom(4);
    EXPECT_EQ(plotxform.xscale, first.xscale);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(viewstate.window[k], window[k]);
    viewzoom(0);
    EXPECT_EQ(plotxform.xscale, first.xscale);
    EXPECT_EQ(plotxform.xoffset, first.xoffset);

    // One atom: an extent under 1 A is widened, the scale stays finite.
    resetviewer();
    atom({3, 4, 5}, 0.1);
    project(2);
    EXPECT_TRUE(std::isfinite(plotxform.xscale));
    EXPECT_GT(plotxform.xscale, 0);
    EXPECT_EQ(viewatoms.at(1).px, 400);

    // No perspective: f = 1.
    viewstate.distance = 9.0e33;
    EXPECT_EQ(perspective(5.0), 1.0);
    EXPECT_EQ(perspective(-5.0), 1.0);
    // An atom at or behind the eye is limited, never divided by 0 or less.
    viewstate.distance = 10;
    EXPECT_EQ(perspective(10.0), 0.05);
    EXPECT_EQ(perspective(12.0), 0.05);

    // All hidden and no cell: nothing counts, the transform stays finite.
    resetviewer();
    atom({1, 1, 1}, -0.3);
    atom({2, 1, 1}, -0.3);
    project(1);
    for (double w : {plotxform.xscale, plotxform.yscale, plotxform.xoffset, plotxform.yoffset, plotxform.atomradius})
        EXPECT_TRUE(std::isfinite(w));
}

TEST_F(ViewProj, DepthOrderAndHiddenEntries)
{
    const double z[] = {0.5, -2, 3, 1, -1, 2};
    const double r[] = {0.3, 0.3, -0.3, 0.3, 0.3, 0.3};
    for (int i = 0; i < 6; ++i) atom({double(i), 0, z[i]}, r[i]);
    // The hidden entry 3 far out takes no part in the extent.
    viewatoms.at(3).pos[0] = 500;
    project(2);
    EXPECT_NEAR(viewstate.window[2] - viewstate.window[0], 5.6 * 1.0, 1e-9);
    // Shown entries by ascending Z; the hidden one keeps its slot.
    const int want[] = {2, 5, 3, 1, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(viewatoms.at(i + 1).order, want[i]) << i;
}

TEST_F(ViewProj, AutomaticTurnAboutViewAxis)
{
    inner(100, 20, 700, 420);
    const double t = 30 * 3.14159265358979 / 180;
    for (double sx : {-3.0, 3.0})
        for (double sy : {-1.0, 1.0})
            atom({sx * std::cos(t) - sy * std::sin(t), sx * std::sin(t) + sy * std::cos(t), 0}, 0.3);
    setvieworient(kUnit3);
    viewstate.axis = 0;
    Mat3 m{};
    autoorient(m, 0, 1);
    const double a = 150 * 3.14159265358979 / 180;
    const Mat3 want = {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(vieworient()[i][j], want[i][j], 1e-6);
    // The long side now lies along x.
    EXPECT_NEAR(std::fabs(viewatoms.at(1).pos[1]), 1, 1e-5);

    // A square is not turned.
    resetviewer();
    for (double sx : {-2.0, 2.0})
        for (double sy : {-2.0, 2.0}) atom({sx, sy, 0}, 0.3);
    setvieworient(kUnit3);
    autoorient(m, 0, 1);
    EXPECT_EQ(vieworient(), kUnit3);
}

class ViewWindow : public ViewFixture {
protected:
    void TearDown() override
    {
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }
};

TEST_F(ViewWindow, RandomOrientationsStayInside)
{
    // An 800 x 600 headless window laid out as the window start-up does.
    guiharness::openmain(800, 600);
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
         {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
    for (double& m : viewbox.reqmargin) m = 0.15;
    setup();
    orient();
    viewatoms.ndisp = nbase;
    int status = 0;
    expandview(status, 1);
    ASSERT_EQ(viewatoms.ndisp, 27);

    std::mt19937 rng(5);
    std::uniform_real_distribution<double> angle(-180, 180);
    // The level-1 drawing area of the main window, and the whole window.
    const int* in = winstack.inner[1];
    const int layouts[2][4] = {{in[0], in[1], in[2], in[3]}, {0, 0, graphwin.width, graphwin.height}};
    EXPECT_EQ(graphwin.width, 800);
    for (const auto& r : layouts) {
        winlevel = 1;
        for (int k = 0; k < 4; ++k) winstack.inner[1][k] = r[k];
        for (int t = 0; t < 50; ++t) {
            Mat3 step = kUnit3;
            for (int axis = 1; axis <= 3; ++axis) viewturn(int(angle(rng)), -axis, step);
            viewfit();
            int st = -1;
            viewstate.style = 2;
            viewredraw(1, st);
            for (int i = 1; i <= viewatoms.ndisp; ++i) {
                const Viewentry& e = viewatoms.at(i);
                EXPECT_GE(e.px - e.pr, r[0] - 1);
                EXPECT_LE(e.px + e.pr, r[2] + 1);
                EXPECT_GE(e.py - e.pr, r[1] - 1);
                EXPECT_LE(e.py + e.pr, r[3] + 1);
            }
        }
    }
}

} // namespace
