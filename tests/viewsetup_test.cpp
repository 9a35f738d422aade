// The viewer's set-up: the cell and its orthogonalisation against gemmi,
// the Jacobi eigen-decomposition against numpy, rotations and the presets
// that turn a direction onto the viewing axis, the bond rule, the user's
// bond list, and list 31 of the restraints.

#include "viewhelp.hpp"

#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace {

using namespace viewhelp;

// Checks the set-up numerics by running each routine on a small scene and comparing the results it
// leaves in globals with reference values or with properties that must hold. Tests that need a
// real cell store a phase with load and then call orthsetup or setup; the others fill viewatoms
// directly through ViewAxesScene. The order of calls matters: the matrices must exist before bonds
// are sought, and listbonds(2) or orientangle must set the turn in viewstate before rotmatrix
// reads it. As the globals outlive a test, each scene starts from a reset state.
class ViewSetup : public ViewFixture {};

// Expands along the first row. For an orthogonalisation matrix this is the cell volume with a
// sign, so a left-handed set of axes would fail the comparison too.
double det3(const Mat3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3 transpose(const Mat3& m)
{
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

TEST_F(ViewSetup, CellAgainstGemmi)
{
    for (const Cellref& c : viewref().cells) {
        SCOPED_TRACE(c.cell[0]);
        load("p 1", {c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]}, {{"c", 1}},
             {{"c", 0.1, 0.2, 0.3, 1.0, 1, 1}});
        orthsetup();
        // A copy, not a reference: the second orthsetup below overwrites orthmat and is compared
        // with this one.
        const Mat3 o = orthmat.o;
        EXPECT_NEAR(det3(o), c.volume, 1e-5 * c.volume);
        EXPECT_NEAR(viewcell.volume, c.volume, 1e-5 * c.volume);
        // O'O is the metric tensor.
        const Mat3 g = matmul3(transpose(o), o);
        // The reference packs a symmetric matrix as its diagonal first, then elements 12, 13 and
        // 23.
        const double gref[3][3] = {{c.g[0], c.g[3], c.g[4]}, {c.g[3], c.g[1], c.g[5]}, {c.g[4], c.g[5], c.g[2]}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(g[i][j], gref[i][j], 1e-4) << i << j;
        // orthmat.d must be the inverse of o, turning Cartesian coordinates back into fractions.
        const Mat3 id = matmul3(orthmat.d, o);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(id[i][j], i == j ? 1 : 0, 1e-6);
        const bool rectangular = c.cell[3] == 90 && c.cell[4] == 90 && c.cell[5] == 90;
        for (int i = 0; i < 3 && rectangular; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j) {
                    EXPECT_NEAR(o[i][j], 0, 1e-6);
                    EXPECT_NEAR(orthmat.d[i][j], 0, 1e-6);
                }

        // A second set-up gives the same matrices; the cells stay in degrees.
        orthsetup();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(orthmat.o[i][j], o[i][j]);
        // Entries 3 to 5 are the angles. A conversion to radians left in place would show here as,
        // for example, 1.57 instead of 90.
        for (int k = 3; k < 6; ++k) {
            EXPECT_NEAR(specsym.cell[k], c.cell[k], 1e-4);
            EXPECT_NEAR(viewcell.cell[k], c.cell[k], 1e-4);
        }
    }

    // The triclinic cell in full: c along Z, a in the X-Z plane.
    load("p 1", {5, 6, 7, 80, 95, 100}, {{"c", 1}}, {{"c", 0.1, 0.2, 0.3, 1.0, 1, 1}});
    orthsetup();
    // The columns are the axes a, b and c. Column 1 has length 5 with z = 5 cos 95 = -0.43578 and
    // x = 5 sin 95 = 4.98097; the z of b is 6 cos 80 = 1.04189.
    const double want[3][3] = {{4.98097, -0.95472, 0}, {0, 5.83121, 0}, {-0.43578, 1.04189, 7}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(orthmat.o[i][j], want[i][j], 1e-5) << i << j;
}

TEST(ViewAxes, JacobiAgainstNumpy)
{
    for (const Eigref& e : viewref().eigs) {
        SCOPED_TRACE(e.name);
        Mat3 a = {{{e.a[0], e.a[3], e.a[4]}, {e.a[3], e.a[1], e.a[5]}, {e.a[4], e.a[5], e.a[2]}}};
        Vec3 values{};
        Mat3 vectors{};
        int status = 0;
        jacobi(a, values, vectors, status);
        EXPECT_EQ(status, 1);
        std::array<int, 3> idx = {0, 1, 2};
        // The order in which jacobi returns the values is not assumed: idx lists them ascending,
        // as the reference does, and leads to the matching column of vectors.
        std::sort(idx.begin(), idx.end(), [&](int p, int q) { return values[p] < values[q]; });
        for (int k = 0; k < 3; ++k) {
            const double ref = e.values[k];
            EXPECT_NEAR(values[idx[k]], ref, 1e-5 * std::max(1.0, std::fabs(ref)));
            // Equal eigenvalues leave their vectors free to turn within a plane, so only a value
            // that differs from both sorted neighbours has a vector worth comparing.
            const bool distinct = (k == 0 || std::fabs(e.values[k - 1] - ref) > 1e-6) &&
                                  (k == 2 || std::fabs(e.values[k + 1] - ref) > 1e-6);
            if (!distinct) continue;
            double dot = 0;
            // Computed vectors are columns, reference vectors are runs of three numbers. The sign
            // of an eigenvector is arbitrary, hence the absolute value of the product.
            for (int i = 0; i < 3; ++i) dot += vectors[i][idx[k]] * e.vectors[3 * k + i];
            EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << "vector " << k;
        }
        // The vectors stay orthonormal when two values are equal (to the
        // single-precision cosine of 45 degrees the rotations use).
        const Mat3 vtv = matmul3(transpose(vectors), vectors);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(vtv[i][j], i == j ? 1 : 0, 1e-6);
    }
}

// A scene of bare entries without a stored phase or cell. The reset on both sides keeps entries
// from leaking between tests, because atom only appends.
class ViewAxesScene : public ::testing::Test {
protected:
    void SetUp() override { resetviewer(); }
    void TearDown() override { resetviewer(); }
    // Entries count from 1, so ndisp is raised before it is used as the index. A radius of zero or
    // below makes an entry that is not shown.
    void atom(const Vec3& p, double radius)
    {
        Viewentry& e = viewatoms.at(++viewatoms.ndisp);
        e.pos = p;
        e.radius = radius;
        e.base = viewatoms.ndisp;
    }
};

TEST_F(ViewAxesScene, PlanarRingNormalIsEigenvectorOne)
{
    // A benzene-like ring of radius 1.39 in the plane with normal n.
    const Vec3 n = {0.48, -0.36, 0.8};
    // u is perpendicular to n (0.288 - 0.288 + 0 = 0) and w is n x u, so u and w are unit vectors
    // spanning the ring's plane.
    const Vec3 u = {0.6, 0.8, 0}, w = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    for (int k = 0; k < 6; ++k) {
        const double t = k * 3.14159265358979 / 3;
        Vec3 p{};
        // The ring is centred on (4, 4, 4), away from the origin, so that the shift to the
        // centroid can be seen: the x sum is 24 before princaxes and 0 after.
        for (int i = 0; i < 3; ++i) p[i] = 4 + 1.39 * (std::cos(t) * u[i] + std::sin(t) * w[i]);
        atom(p, 0.3);
    }
    int count = 0;
    princaxes(count, 1);
    EXPECT_EQ(count, 6);
    double dot = 0;
    for (int i = 0; i < 3; ++i) dot += principal.vectors[i][0] * n[i];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-6);
    // A planar ring has no spread along its normal, so the first eigenvalue, the smallest,
    // vanishes.
    EXPECT_LT(principal.values[0], 1e-9);
    // The positions now have their centroid at the origin.
    double sx = 0;
    for (int i = 1; i <= 6; ++i) sx += viewatoms.at(i).pos[0];
    EXPECT_NEAR(sx, 0, 1e-9);
}

TEST_F(ViewAxesScene, NoShownAtomKeepsTheVectors)
{
    atom({1, 2, 3}, -0.3);
    atom({2, 2, 3}, 0);
    // A permutation rather than the unit matrix, so that resetting the vectors would be noticed.
    // Likewise count starts at 5 to show that the 0 is really written.
    const Mat3 before = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    principal.vectors = before;
    int count = 5;
    princaxes(count, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(principal.vectors, before);
    EXPECT_EQ(viewatoms.at(1).pos, (Vec3{1, 2, 3}));
}

TEST(ViewRotation, VectorAxisMatchesCoordinateAxes)
{
    viewstate = Viewstate{};
    for (int k = 1; k <= 3; ++k)
        for (int angle = -170; angle <= 180; angle += 10) {
            viewstate.angle = angle;
            viewstate.axis = k;
            Mat3 byaxis = kUnit3;
            rotmatrix(byaxis);
            // Axis code 4 turns about the vector chosen by vecno, which counts from 1: vecno 3 is
            // rvec[2]. The length 2.5 shows that the vector need not be normalised.
            viewstate.axis = 4;
            viewstate.vecno = 3;
            viewstate.rvec[2] = {0, 0, 0};
            viewstate.rvec[2][std::size_t(k - 1)] = 2.5;
            Mat3 byvector = kUnit3;
            rotmatrix(byvector);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(byvector[i][j], byaxis[i][j], 1e-12) << k << " " << angle;
        }
    // Axis code 0 leaves the matrix alone.
    viewstate.axis = 0;
    // Twice the unit matrix, since a reset to the unit matrix would otherwise go unseen.
    Mat3 m = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
    rotmatrix(m);
    EXPECT_EQ(m[0][0], 2);
    viewstate = Viewstate{};
}

TEST_F(ViewAxesScene, PresetTurnsLeastSpreadOntoViewAxis)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> g;
    for (int t = 0; t < 20; ++t) {
        // Three normal deviates scaled to unit length give directions spread evenly over the
        // sphere.
        Vec3 v = {g(rng), g(rng), g(rng)};
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (double& x : v) x /= len;
        for (int i = 0; i < 3; ++i) principal.vectors[i][0] = v[i];
        // Mode 2 takes the first principal vector and leaves the turn in viewstate, where
        // rotmatrix finds it. Either end of the vector may face the viewer, so only the size of z
        // is checked.
        listbonds(2);
        Mat3 m = kUnit3;
        rotmatrix(m);
        const Vec3 r = matvec(m, v);
        EXPECT_NEAR(r[0], 0, 1e-5);
        EXPECT_NEAR(r[1], 0, 1e-5);
        EXPECT_NEAR(std::fabs(r[2]), 1, 1e-5);
    }
}

TEST(ViewRotation, OrientAngleTurnsDirectionOntoPlusZ)
{
    viewstate = Viewstate{};
    std::mt19937 rng(11);
    std::normal_distribution<double> g;
    int tested = 0;
    while (tested < 40) {
        const Vec3 v = {g(rng), g(rng), g(rng)};
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // The ratio is the sine of the angle to the viewing axis. From 0.999 on the angle is set
        // to exactly 90, too coarse for the 1e-4 limit below; the fixed cases cover that range.
        if (std::sqrt(v[0] * v[0] + v[1] * v[1]) / len >= 0.999) continue;
        ++tested;
        orientangle(v[0], v[1], v[2]);
        Mat3 m = kUnit3;
        rotmatrix(m);
        const Vec3 r = matvec(m, v);
        // Rounding can push the cosine just past 1, where acos would give NaN; the clamp prevents
        // that.
        EXPECT_LT(std::acos(std::clamp(r[2] / len, -1.0, 1.0)), 1e-4);
    }
    struct Case {
        Vec3 v;
        double angle;
    };
    // (1, 0, 0.04) has the ratio 0.9992, so it gives 90 although its true angle is about 87.7
    // degrees.
    const Case cases[] = {{{0, 0, 2}, 0}, {{0, 0, -2}, 180}, {{1, 0, 0.04}, 90}, {{0, -3, -0.1}, 90}};
    for (const Case& c : cases) {
        orientangle(c.v[0], c.v[1], c.v[2]);
        EXPECT_EQ(viewstate.angle, c.angle);
        EXPECT_EQ(viewstate.axis, 4.0);
    }
    // Along the viewing axis the turn is about the axis itself.
    orientangle(0, 0, -1);
    EXPECT_EQ(viewstate.rvec[0][2], 1.0);
    viewstate = Viewstate{};
}

// ----------------------------------------------------------------- bonds

TEST_F(ViewAxesScene, BondRule)
{
    struct Case {
        const char* label1;
        const char* label2;
        double r1, r2, span, d;
        bool bonded;
    };
    // Span 0 (no species) uses 2.05 A: 1.70 to 2.46. Radii 0.25 and 0.3
    // give 1.65 A: 1.30 to 2.06. A peak "Q" never bonds, a "q" label does.
    const Case cases[] = {
        {"X1", "X2", 0.3, 0.3, 0, 2.4, true},      {"X1", "X2", 0.3, 0.3, 0, 2.5, false},
        {"X1", "X2", 0.3, 0.3, 0, 1.69, false},    {"X1", "X2", 0.25, 0.3, 1.5, 1.29, false},
        {"X1", "X2", 0.25, 0.3, 1.5, 1.31, true},  {"X1", "X2", 0.25, 0.3, 1.5, 2.05, true},
        {"X1", "X2", 0.25, 0.3, 1.5, 2.07, false}, {"Q1", "X2", 0.3, 0.3, 0, 2.0, false},
        {"X1", "Q2", 0.3, 0.3, 0, 2.0, false},     {"q1", "X2", 0.3, 0.3, 0, 2.0, true},
    };
    for (const Case& c : cases) {
        resetviewer();
        atom({0.3, 0.2, 0.1}, c.r1);
        // (0.6, 0.8) is a unit vector, so the two atoms are exactly d apart.
        atom({0.3 + c.d * 0.6, 0.2 + c.d * 0.8, 0.1}, c.r2);
        viewatoms.at(1).label = padto(c.label1, 8);
        viewatoms.at(2).label = padto(c.label2, 8);
        viewatoms.at(1).span = c.span;
        viewatoms.at(2).span = c.span;
        autobonds(3);
        EXPECT_EQ(bondtab.nbond, c.bonded ? 1 : 0) << c.label1 << " " << c.r1 << " " << c.d;
    }
}

TEST_F(ViewSetup, UserBondRecords)
{
    load("p 1", {5, 6, 7, 90, 90, 90}, {{"si", 1}, {"o", 2}},
         {{"si", 0.1, 0.1, 0.1, 1, 1, 1}, {"o", 0.3, 0.1, 0.1, 1, 1, 1}, {"o", 0.1, 0.3, 0.1, 1, 1, 1}});
    userbondlist.count = 6;
    // Each record is atom, atom, state. The first is switched off by -1 and stays so; the second
    // is made and becomes 1; atoms 0, -1 and 4 do not exist among three, so those records stay 0;
    // the last is made again.
    userbondlist.rec = {{1, 2, -1}, {1, 2, 0}, {0, 2, 0}, {-1, 3, 0}, {2, 4, 0}, {3, 1, 1}};
    setup();
    ASSERT_EQ(nbase, 3);
    // Two user bonds, then the twelve cell edges.
    ASSERT_EQ(bondtab.nbond, 2 + 12);
    EXPECT_EQ(bondtab.h(1), 1);
    EXPECT_EQ(bondtab.m(1), 2);
    EXPECT_EQ(bondtab.h(2), 3);
    EXPECT_EQ(bondtab.m(2), 1);
    // The cell's corner entries follow the base atoms, so an end above nbase marks a cell edge.
    EXPECT_EQ(bondtab.h(3), nbase + 1);
    EXPECT_EQ(bondtab.ncopy, bondtab.nbond);
    const int states[] = {-1, 1, 0, 0, 0, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(userbondlist.rec[std::size_t(k)].state, states[k]) << k;
}

TEST_F(ViewSetup, FullTableKeepsCellEdges)
{
    // Eight Si-O pairs at 1.6 A; a table of 16 has room for 4 bonds.
    std::vector<Site> sites;
    // Partners are 0.08 x 20 = 1.6 A apart along b, while neighbouring pairs are 0.1 x 30 = 3 A
    // apart along a and stay unbonded.
    for (int k = 0; k < 8; ++k) {
        sites.push_back({"si", 0.05 + 0.1 * k, 0.1, 0.1, 1, 1, 1});
        sites.push_back({"o", 0.05 + 0.1 * k, 0.1 + 1.6 / 20, 0.1, 1, 1, 1});
    }
    load("p 1", {30, 20, 20, 90, 90, 90}, {{"si", 8}, {"o", 8}}, sites);
    orthsetup();
    autobonds(3);
    ASSERT_EQ(bondtab.nbond, 8 + 12);
    // The twelve edges keep their places, which leaves 16 - 12 = 4 for atom bonds; the others are
    // dropped.
    bondtab.cap = 16;
    cellpoints();
    for (int mode : {1, 3}) {
        autobonds(mode);
        ASSERT_EQ(bondtab.nbond, 16) << mode;
        for (int k = 1; k <= 4; ++k) EXPECT_LE(bondtab.h(k), nbase);
        for (int k = 5; k <= 16; ++k) EXPECT_GT(bondtab.h(k), nbase);
    }
    EXPECT_EQ(bondtab.ncopy, 16);

    userbondlist.count = 8;
    for (int k = 0; k < 8; ++k) userbondlist.rec.push_back({2 * k + 1, 2 * k + 2, 0});
    listbonds(1);
    EXPECT_EQ(bondtab.nbond, 16);
    EXPECT_GT(bondtab.h(16), nbase);
    // The fourth pair takes the last free place and is marked as made; the fifth finds none and
    // keeps state 0.
    EXPECT_EQ(userbondlist.rec[3].state, 1);
    EXPECT_EQ(userbondlist.rec[4].state, 0);
}

// ---------------------------------------------------------------- list 31

TEST_F(ViewSetup, RestraintList)
{
    restrtab.count = 0;
    wrrestr();
    int count = 0, first = 0, last = 0, hdrlen = 0, length = 0;
    listinfo(31, count, first, last, hdrlen, length);
    // With no restraints no list is written, which listinfo reports as a first address below 1.
    EXPECT_LT(first, 1);

    restrtab.count = Restrtab::kMax;
    restrtab.bondword = 17;
    // Distances (kind 1) and angles (kind 2) alternate, and only angles name a third atom. Atom
    // numbers wrap within 1 to 400: record 399 is an angle on atoms 400, 1 and 2.
    for (int r = 0; r < Restrtab::kMax; ++r)
        restrtab.rec[std::size_t(r)] = {double(1 + r % 2), 1.39 + r * 0.001, 0.02, double(r % 400 + 1),
                                        double((r + 1) % 400 + 1), double(r % 2 ? (r + 2) % 400 + 1 : 0)};
    wrrestr();
    listinfo(31, count, first, last, hdrlen, length);
    ASSERT_GE(first, 1);
    EXPECT_EQ(length, 10 + 6000);
    std::vector<float> w(static_cast<std::size_t>(length));
    bsfget(first, w.data(), length);
    // The header holds its own length, the words per record, the record count and bondword, in
    // words 6 to 9.
    EXPECT_EQ(w[5], 10.0f);
    EXPECT_EQ(w[6], 6.0f);
    EXPECT_EQ(w[7], 1000.0f);
    EXPECT_EQ(w[8], 17.0f);
    // The list holds single precision, so each double is narrowed first and can then be compared
    // exactly.
    for (int r = 0; r < Restrtab::kMax; ++r)
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ(w[std::size_t(10 + 6 * r + k)], float(restrtab.rec[std::size_t(r)][std::size_t(k)])) << r;
}

} // namespace
