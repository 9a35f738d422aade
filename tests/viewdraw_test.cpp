// The structure picture in the headless window: golden images of rock salt
// and quartz in the drawing styles, the cell outline in cell modes 1 and 3,
// depth shading and restraint lines; key pixels of each style on a small
// scene; the depth bands and the polygon of the atom tools.

#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "platform/platform.hpp"
#include "gui/palette.hpp"

#include <cmath>

namespace {

using namespace viewhelp;
using windowhelp::px;

// The base colours of the test window with their shades and tints as the
// palette start-up derives them: shades 16i + c at 0.3, 0.475, ... of each
// channel, tints 80 + 16(t - 1) + c towards white, white from 208 on.
void shadedpalette()
{
    for (int c = 0; c < 16; ++c) {
        const std::uint32_t v = windowhelp::kBase[c];
        const int ch[3] = {int(v & 63), int((v >> 8) & 63), int((v >> 16) & 63)};
        double m = 0.3;
        for (int i = 1; i <= 4; ++i) {
            if (i > 1) m += (1 - m) / 4;
            platform::canvas().setPaletteEntry(16 * i + c, windowhelp::rgb6(int(ch[0] * m), int(ch[1] * m), int(ch[2] * m)));
        }
        for (int t = 1; t <= 8; ++t) {
            int w[3];
            for (int k = 0; k < 3; ++k) w[k] = ch[k] + (63 - ch[k]) * t / 15;
            platform::canvas().setPaletteEntry(80 + 16 * (t - 1) + c, windowhelp::rgb6(w[0], w[1], w[2]));
        }
        for (int base : {208, 224, 240}) platform::canvas().setPaletteEntry(base + c, windowhelp::rgb6(63, 63, 63));
    }
}

// Drawing colours of the test window: species red, green, blue, yellow,
// magenta, cyan, brown, dark green; ghosts light grey, bonds dark grey,
// labels black, cell edges dark blue, highlights white.
void drawcolours()
{
    const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 15};
    for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
}

class ViewDraw : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        windowhelp::openwindow();
        shadedpalette();
        drawcolours();
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }

    // The scene as the viewer's entry and the box command leave it, turned
    // a little off the automatic orientation so that depth shows.
    enum Kind { rocksalt, quartz, molecule };
    void scene(Kind kind, int cellmode, double margin)
    {
        viewstate.celldraw = 1; // the outline shows the box
        if (kind == quartz) {
            storequartz(1);
            loadback();
        } else if (kind == molecule) {
            load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}, {"n", 1}},
                 {{"c", 0.5, 0.5, 0.5, 1, 1, 1},
                  {"o", 0.62, 0.5, 0.5, 1, 1, 1},
                  {"o", 0.45, 0.61, 0.5, 1, 1, 1},
                  {"n", 0.45, 0.45, 0.62, 1, 1, 1}});
        } else {
            load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
                 {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
        }
        for (double& m : viewbox.reqmargin) m = margin;
        setup();
        orient();
        for (int& c : viewbox.cellmode) c = cellmode;
        viewatoms.ndisp = nbase;
        int status = 0;
        expandview(status, 1);
        Mat3 step = kUnit3;
        viewturn(-25, 2, step);
        viewturn(15, 1, step);
    }

    // A redraw as the command loop with auto-fit makes it.
    void draw(int style)
    {
        viewstate.style = style;
        viewfit();
        int status = -1;
        viewredraw(1, status);
        EXPECT_EQ(status, 0);
    }

    int background() const { return winscheme[1][4]; }
};

TEST_F(ViewDraw, RockSaltStyles)
{
    scene(rocksalt, 1, 0.15);
    ASSERT_EQ(viewatoms.ndisp, 27);
    for (int style : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(style);
        draw(style);
        windowhelp::expectgolden("viewer_nacl_style" + std::to_string(style));
    }
}

TEST_F(ViewDraw, QuartzStylesAndDepthShading)
{
    scene(quartz, 1, 0.15);
    viewstate.depthshade = 1;
    draw(1);
    windowhelp::expectgolden("viewer_quartz_depth");
    viewstate.depthshade = 0;
    for (int style : {1, 2, 3, 5}) {
        SCOPED_TRACE(style);
        draw(style);
        windowhelp::expectgolden("viewer_quartz_style" + std::to_string(style));
    }
}

TEST_F(ViewDraw, CellModeThreeOutline)
{
    scene(rocksalt, 3, 0.15);
    ASSERT_EQ(viewatoms.ndisp, 343);
    draw(1);
    windowhelp::expectgolden("viewer_nacl_mode3");
}

TEST_F(ViewDraw, RestraintLines)
{
    scene(molecule, 1, 0);
    ASSERT_EQ(viewatoms.ndisp, 4);
    // A distance, an angle, and an angle through a hidden atom.
    const int hidden = 4;
    viewatoms.at(hidden).radius = -viewatoms.at(hidden).radius;
    restrtab.count = 3;
    restrtab.rec[0] = {1, 1.2, 0.02, 1, 2, 0};
    restrtab.rec[1] = {2, 120, 0.03, 2, 1, 3};
    restrtab.rec[2] = {2, 109.5, 0.03, 2, 1, double(hidden)};
    viewstate.restraints = 1;
    viewstate.celldraw = 0; // the molecule alone fills the window
    draw(3);
    windowhelp::expectgolden("viewer_restraints");

    // Style 7 with restraints on a cleared area and the triad off (view
    // distance 60.06): only restraint pixels differ from the background.
    viewstate.distance = 60.06;
    cleararea();
    draw(7);
    const int* in = winstack.inner[1];
    int lines = 0;
    for (int y = in[1]; y <= in[3]; ++y)
        for (int x = in[0]; x <= in[2]; ++x)
            if (px(x, y) != background()) {
                ++lines;
                ASSERT_EQ(px(x, y), 14) << x << " " << y;
            }
    EXPECT_GT(lines, 0);
    const Viewentry& a = viewatoms.at(1);
    EXPECT_EQ(px(a.px, a.py), 14);
    viewstate.restraints = 0;
    cleararea();
    draw(7);
    for (int y = in[1]; y <= in[3]; ++y)
        for (int x = in[0]; x <= in[2]; ++x) ASSERT_EQ(px(x, y), background()) << x << " " << y;
}

// Three atoms set by hand in the level-1 drawing area.
class ViewKeyPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetviewer();
        viewstate.labels = 0; // key pixels of the styles alone
        windowhelp::openwindow();
        drawcolours();
        winstack.inner[1][0] = 100;
        winstack.inner[1][1] = 20;
        winstack.inner[1][2] = 700;
        winstack.inner[1][3] = 420;
        atom({0, 0, 0}, 0.3, 12);
        atom({2, 0, 0}, 0.3, 10);
        atom({0, 1, 0}, 0.3, 9); // unbonded
        bondtab.nbond = 1;
        bondtab.h(1) = 1;
        bondtab.m(1) = 2;
        resetextent();
        posturn(kUnit3, 1);
        viewfit();
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        resetviewer();
    }
    void atom(const Vec3& p, double r, int colour)
    {
        Viewentry& e = viewatoms.at(++viewatoms.ndisp);
        e.pos = p;
        e.radius = r;
        e.colour = colour;
        e.base = viewatoms.ndisp;
        e.order = viewatoms.ndisp;
        e.label = "C" + std::to_string(viewatoms.ndisp) + "      ";
    }
    void draw(int style)
    {
        viewstate.style = style;
        int status = 0;
        viewredraw(2, status);
    }
    int background() const { return winscheme[1][4]; }
};

TEST_F(ViewKeyPixels, StylesAtTheirKeyPixels)
{
    draw(3);
    for (int i = 1; i <= 3; ++i) {
        const Viewentry& e = viewatoms.at(i);
        EXPECT_EQ(px(e.px, e.py), e.colour) << i;
    }
    draw(4);
    for (int i = 1; i <= 3; ++i) {
        const Viewentry& e = viewatoms.at(i);
        EXPECT_EQ(px(e.px, e.py), background()) << i;
        EXPECT_EQ(px(e.px, e.py - e.pr), e.colour) << i;
    }

    // Fast style: A at x 169, B at x 631: the halves meet at 400.
    draw(1);
    const Viewentry& a = viewatoms.at(1);
    const Viewentry& b = viewatoms.at(2);
    ASSERT_EQ(a.py, b.py);
    const int mid = (a.px + b.px) / 2;
    EXPECT_EQ(px(mid - 1, a.py), a.colour);
    EXPECT_EQ(px(mid, a.py), b.colour);
    EXPECT_EQ(px(mid + 1, a.py), b.colour);
    // The unbonded atom is a circle of one pixel's radius.
    const Viewentry& c = viewatoms.at(3);
    int lit = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int v = px(c.px + dx, c.py + dy);
            if (std::abs(dx) > 1 || std::abs(dy) > 1) EXPECT_EQ(v, background()) << dx << " " << dy;
            else lit += v == c.colour;
        }
    EXPECT_GT(lit, 0);
}

TEST_F(ViewKeyPixels, DepthBands)
{
    std::vector<int> band;
    depthbands(band);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(band[std::size_t(i)], 1);
    viewatoms.at(1).pos[2] = -1;
    viewatoms.at(2).pos[2] = 1;
    viewatoms.at(3).pos[2] = 0;
    depthbands(band);
    EXPECT_EQ(band[1], 1);
    EXPECT_EQ(band[2], 12);
    EXPECT_EQ(band[3], 7);
}

TEST_F(ViewKeyPixels, PolygonStep)
{
    int count = 0, lastx = 0, lasty = 0, mode = 0;
    polystep(150, 60, count, lastx, lasty, mode);
    polystep(250, 80, count, lastx, lasty, mode);
    const int hl = winscheme[std::size_t(curscheme)][1];
    EXPECT_EQ(px(200, 70), hl);
    mode = 1;
    platform::loadscript("key <Enter>"); // answers the "No polygon" box
    polystep(0, 0, count, lastx, lasty, mode);
    EXPECT_EQ(mode, -1);

    mode = 0;
    polystep(200, 150, count, lastx, lasty, mode);
    EXPECT_EQ(count, 3);
    mode = 1;
    polystep(0, 0, count, lastx, lasty, mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(viewpolygon.x[4], 150);
    EXPECT_EQ(viewpolygon.y[4], 60);
    EXPECT_EQ(viewpolygon.x[5], -1);
    EXPECT_EQ(viewpolygon.y[5], -1);
}

TEST(ViewSurface, SurfacePointOfEllipsoid)
{
    // Sphere of radius 2, an ellipsoid with half-axes 1, 2, 4, and the
    // limits for a zero direction and a flat direction.
    const Mat3 sphere = {{{0.25, 0, 0}, {0, 0.25, 0}, {0, 0, 0.25}}};
    const Mat3 ell = {{{1, 0, 0}, {0, 0.25, 0}, {0, 0, 1.0 / 16}}};
    Vec3 p = ellsurf({3, 4, 0}, sphere);
    EXPECT_NEAR(p[0], 1.2, 1e-12);
    EXPECT_NEAR(p[1], 1.6, 1e-12);
    p = ellsurf({0, 0, 5}, ell);
    EXPECT_NEAR(p[2], 4, 1e-12);
    p = ellsurf({0, 0, 0}, ell);
    EXPECT_EQ(p, (Vec3{0, 0, 0}));
    const Mat3 flat = {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    p = ellsurf({1, 0, 0}, flat);
    EXPECT_NEAR(p[0], 100, 1e-9);
}

} // namespace

namespace {

TEST_F(ViewKeyPixels, UnnamedAtomsAreStars)
{
    // Atom 3 has no name: a star of half-length 4 in the stick style, of
    // its pixel radius in ball and stick; the marker colour is item 13.
    plotcolours[13] = 5;
    viewatoms.at(3).label = "        ";
    for (int style : {2, 3}) {
        SCOPED_TRACE(style);
        draw(style);
        const Viewentry& c = viewatoms.at(3);
        const int r = style == 2 ? 4 : c.pr;
        EXPECT_EQ(px(c.px + r, c.py), 5);
        EXPECT_EQ(px(c.px, c.py - r), 5);
        const int d = std::max(int(std::lround(0.8 * r)), 1);
        EXPECT_EQ(px(c.px + d, c.py + d), 5);
        EXPECT_EQ(px(c.px + r + 1, c.py), background());
    }
}

} // namespace

namespace {

TEST_F(ViewDraw, TriadByViewDistance)
{
    // The triad is drawn for any view distance but 60.06.
    scene(rocksalt, 1, 0);
    const int* in = winstack.inner[1];
    for (double d : {9.0e33, 200.0, 60.06}) {
        SCOPED_TRACE(d);
        viewstate.distance = d;
        draw(1);
        EXPECT_EQ(px(in[0] + 40, in[3] - 40) == viewcolour(11), d != 60.06);
    }
}

} // namespace
