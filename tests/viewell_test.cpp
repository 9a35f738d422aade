// Thermal ellipsoids: the radius factor of the probability, the drawn
// outline of an isotropic atom, the symmetry transforms, an anisotropic
// tensor against numpy, unusable tensors, atoms without a positive B, and
// the bond ends of style 6.

#include "guiharness.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "platform/platform.hpp"
#include "store/coords.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace viewhelp;
using windowhelp::px;

TEST(ViewEllipsoid, RadiusFactorOfTheProbability)
{
    EXPECT_NEAR(ellscale(0.5), 1.5382, 1e-4);
    EXPECT_NEAR(ellscale(0.9), 2.5003, 1e-4);
    EXPECT_NEAR(ellscale(0.99), 3.3682, 1e-4);
    double prev = 0;
    for (double p : {0.5, 0.97, 0.975, 0.976, 0.98, 0.99, 0.999}) {
        const double c = ellscale(p);
        EXPECT_GT(c, prev) << p;
        prev = c;
    }
    // p is limited to 0.999.
    EXPECT_EQ(ellscale(0.9999), ellscale(0.999));
}

class ViewEll : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        guiharness::openmain();
        platform::clearlog();
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        ViewFixture::TearDown();
    }
    // A phase of the given atoms, loaded and set up in the unit orientation.
    void scene(const std::string& group, std::array<double, 6> cell, const std::vector<Elem>& elems,
               const std::vector<Site>& sites)
    {
        load(group, cell, elems, sites);
        blanklabels();
        setup();
        setvieworient(kUnit3);
        orient();
    }
    void draw(int style)
    {
        viewstate.style = style;
        viewfit();
        int status = 0;
        viewredraw(1, status);
    }
    // The farthest step from (x, y) along direction (dx, dy) with a pixel
    // of colour c beside it (a one-pixel outline may pass between the
    // samples of a slanted ray).
    static double reach(int x, int y, double dx, double dy, int c)
    {
        double far = 0;
        for (double t = 0; t < 200; t += 0.25) {
            const int qx = int(std::lround(x + t * dx)), qy = int(std::lround(y + t * dy));
            bool hit = false;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) hit = hit || px(qx + i, qy + j) == c;
            if (hit) far = t;
        }
        return far;
    }
    // Message boxes whose log line holds every piece (the text is logged
    // with "|" where the box broke it).
    int boxes(const std::string& text, const std::string& more = "")
    {
        int n = 0;
        for (const std::string& l : platform::eventlog())
            if (l.rfind("msgbox ", 0) == 0 && l.find(text) != std::string::npos && l.find(more) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(ViewEll, IsotropicOutlineSectionsAndAxes)
{
    // B = 1: radius 1.5382 sqrt(1 / 78.957) = 0.1731 A at p = 0.5.
    // A hydrogen 3 A away keeps the picture wider than 1 A.
    scene("p 1", {10, 10, 10, 90, 90, 90}, {{"o", 1}, {"h", 1}},
          {{"o", 0.5, 0.5, 0.5, 1.0, 1, 1}, {"h", 0.8, 0.5, 0.5, 1.0, 1, 1}});
    viewstate.labels = 0;
    viewstate.distance = 60.06;
    draw(6);
    const Viewentry& e = viewatoms.at(1);
    const double r = 0.1731 * plotxform.xscale;
    ASSERT_GT(r, 20);
    const double d = std::sqrt(0.5);
    for (const auto& dir : {std::array<double, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {d, d}, {-d, d}, {d, -d}, {-d, -d}})
        EXPECT_NEAR(reach(e.px, e.py, dir[0], dir[1], e.colour) - 1, r, 1.5) << dir[0] << " " << dir[1];
    // Inside: the vertical and horizontal diameters (the sections across X
    // and Y), the body background elsewhere.
    const int h = int(r / 2);
    EXPECT_EQ(px(e.px + h, e.py), e.colour);
    EXPECT_EQ(px(e.px - h, e.py), e.colour);
    EXPECT_EQ(px(e.px, e.py + h), e.colour);
    EXPECT_EQ(px(e.px, e.py - h), e.colour);
    EXPECT_EQ(px(e.px + h, e.py + h), winscheme[1][4]);
    EXPECT_EQ(boxes("W A R N I N G"), 0);
}

TEST_F(ViewEll, SymmetryTransformsAreRotations)
{
    for (const char* g : {"p 63/m m c", "p 1 21/c 1"}) {
        SCOPED_TRACE(g);
        const bool hex = g[2] == '6';
        scene(g, hex ? std::array<double, 6>{3.2, 3.2, 5.2, 90, 90, 120} : std::array<double, 6>{6.1, 7.3, 8.2, 90, 104.5, 90},
              {{"c", 4}}, {{"c", 0.11, 0.23, 0.37, 1.0, 1, 1}});
        viewatoms.ndisp = nbase;
        int status = 0;
        expandview(status, 1);
        ASSERT_GT(viewsym.nops, 2);
        const Mat3 m = {{{0.5, 0.1, 0.02}, {0.1, 0.3, -0.05}, {0.02, -0.05, 0.8}}};
        const int n = viewsym.nops / 2; // the inverted copies follow
        for (int k = 1; k <= viewsym.nops; ++k) {
            Mat3 a = kUnit3;
            tenssym(a, k); // A A'
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], i == j ? 1 : 0, 1e-5) << k;
            if (k > n) continue;
            Mat3 p = m, q = m;
            tenssym(p, k);
            tenssym(q, k + n);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(p[i][j], q[i][j], 1e-9) << k;
        }
    }
}

TEST_F(ViewEll, MonoclinicTensorAgainstNumpy)
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/viewer-ellipsoid.txt");
    std::string line, key;
    double cell[6] = {}, uc[6] = {}, values[3] = {}, vectors[9] = {}, frac[9] = {};
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s >> key;
        std::string word;
        if (key == "utens") {
            for (double& v : cell) s >> v;
        } else if (key == "ucart") {
            for (double& v : uc) s >> v;
        } else if (key == "ueig") {
            s >> word;
            for (double& v : values) s >> v;
            s >> word;
            for (double& v : vectors) s >> v;
        } else if (key == "ufrac") {
            for (double& v : frac) s >> v;
        }
    }
    ASSERT_EQ(cell[0], 10);
    scene("p 1 2/m 1", {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]}, {{"c", 4}},
          {{"c", 0.11, 0.23, 0.37, 1.0, 1, 1}});
    ellmat.u(1) = {{{uc[0], uc[3], uc[4]}, {uc[3], uc[1], uc[5]}, {uc[4], uc[5], uc[2]}}};
    viewbase.tensmark[0] = 0;
    ellset(1);
    ASSERT_EQ(ellmat.use[0], 1);
    const double c = ellscale(0.5);
    // The axes in ascending order of their radii.
    const Mat3& ax = ellmat.ax(1);
    std::vector<std::pair<double, int>> order;
    for (int k = 0; k < 3; ++k) {
        const Vec3 p = ellsurf({ax[0][k], ax[1][k], ax[2][k]}, ellmat.m(1));
        order.push_back({std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), k});
    }
    std::sort(order.begin(), order.end());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(order[std::size_t(k)].first, c * std::sqrt(values[k]), 1e-4);
        const int col = order[std::size_t(k)].second;
        const Vec3 f = matvec(orthmat.d, {ax[0][col], ax[1][col], ax[2][col]});
        const double sign = f[0] * frac[3 * k] + f[1] * frac[3 * k + 1] + f[2] * frac[3 * k + 2] < 0 ? -1 : 1;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sign * f[i], frac[3 * k + i], 1e-6);
    }
    // Larger probabilities give larger ellipsoids.
    double prev = 0;
    for (double p : {0.5, 0.97, 0.975, 0.976, 0.98, 0.99, 0.999}) {
        viewstate.ellprob = p;
        ellset(1);
        const Vec3 q = ellsurf({ax[0][0], ax[1][0], ax[2][0]}, ellmat.m(1));
        const double rr = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        EXPECT_GT(rr, prev) << p;
        prev = rr;
    }
}

TEST_F(ViewEll, UnusableTensorAndNoPositiveB)
{
    platform::loadscript("key <Enter>\n"); // the warning box
    scene("p 1", {10, 10, 10, 90, 90, 90}, {{"o", 2}},
          {{"o", 0.4, 0.5, 0.5, 1.0, 1, 1}, {"o", 0.6, 0.5, 0.5, 0.0, 1, 1}});
    viewstate.labels = 0;
    // Atom 2 has B = 0: its ball-and-stick circle, no box.
    EXPECT_EQ(ellmat.use[1], 0);
    EXPECT_EQ(boxes("W A R N I N G"), 0);
    // Atom 1 gets a tensor that is not positive definite.
    ellmat.u(1) = {{{0.02, 0, 0}, {0, -0.01, 0}, {0, 0, 0.01}}};
    viewbase.tensmark[0] = 0;
    ellset(1);
    EXPECT_EQ(boxes("msgbox \"W A R N I N G ...\" \"Problems with anisotropic thermal parameters",
                    "atom O(1): set to isotropic.\""), 1);
    EXPECT_EQ(ellmat.use[0], 1);
    const Vec3 p = ellsurf({1, 0, 0}, ellmat.m(1));
    EXPECT_NEAR(p[0], ellscale(0.5) * std::sqrt(1.0 / 78.95684), 1e-6);
    draw(6);
    const Viewentry& a = viewatoms.at(1);
    const Viewentry& b = viewatoms.at(2);
    // Everything stays inside the drawing area: a sphere of the isotropic
    // radius, and atom 2 as an outline circle with the background inside.
    EXPECT_NEAR(reach(a.px, a.py, 0, -1, a.colour) - 1, ellscale(0.5) * std::sqrt(1.0 / 78.95684) * plotxform.xscale, 1.5);
    EXPECT_EQ(px(b.px, b.py - b.pr), b.colour);
    EXPECT_EQ(px(b.px + b.pr / 2, b.py - b.pr / 2), winscheme[1][4]);
    const int* in = winstack.inner[1];
    for (int y = 0; y < graphwin.height; ++y)
        for (int x = 0; x < graphwin.width; ++x)
            if (x < in[0] || x > in[2] || y < in[1] || y > in[3]) {
                ASSERT_NE(px(x, y), a.colour) << x << " " << y;
            }
}

TEST_F(ViewEll, BondEndsOnEllipsoidAndSphere)
{
    // C-H along x: the C end moves onto the ellipsoid (B = 1), the H end
    // stays on the sphere the caller computed.
    scene("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"h", 1}},
          {{"c", 0.5, 0.5, 0.5, 1.0, 1, 1}, {"h", 0.609, 0.5, 0.5, 1.0, 1, 1}});
    const Viewentry& c = viewatoms.at(1);
    const Viewentry& h = viewatoms.at(2);
    ASSERT_TRUE(hasellipsoid(1));
    ASSERT_FALSE(hasellipsoid(2));
    double x1 = 123, y1 = 456, x2 = 789, y2 = 321;
    ellbond(2, 1, 1.0, 1.0, x1, y1, x2, y2);
    const double r = ellscale(0.5) * std::sqrt(1.0 / 78.95684);
    EXPECT_NEAR(std::hypot(x1 - c.pos[0], y1 - c.pos[1]), r, 1e-6);
    EXPECT_NEAR((x1 - c.pos[0]) * (h.pos[0] - c.pos[0]) + (y1 - c.pos[1]) * (h.pos[1] - c.pos[1]),
                r * std::hypot(h.pos[0] - c.pos[0], h.pos[1] - c.pos[1]), 1e-6);
    EXPECT_EQ(x2, 789);
    EXPECT_EQ(y2, 321);
}

} // namespace

namespace {

TEST_F(ViewEll, QuartzEllipsoidsSnapshot)
{
    // Quartz in style 6: silicon with a tensor drawn out along c (Z), the
    // oxygens isotropic; bonds end on the surfaces.
    const int items[14] = {0, 12, 10, 9, 14, 13, 11, 6, 2, 7, 8, 0, 1, 5};
    for (int i = 1; i <= 13; ++i) plotcolours[std::size_t(i)] = items[i];
    storequartz(1);
    loadback();
    blanklabels();
    setup();
    const double u = 0.5 / 78.95684;
    ellmat.u(1) = {{{u, 0, 0}, {0, u, 0}, {0, 0, 4 * u}}};
    viewbase.tensmark[0] = 0;
    ellset(1);
    setvieworient(kUnit3);
    orient();
    viewatoms.ndisp = nbase;
    int status = 0;
    expandview(status, 1);
    Mat3 step = kUnit3;
    viewturn(-70, 1, step); // c towards the top of the window
    viewturn(20, 2, step);
    viewstate.labels = 0;
    draw(6);
    windowhelp::expectgolden("viewer_quartz_ellipsoids");
}

} // namespace
