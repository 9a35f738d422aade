// d-spacing derivatives by crystal family, and the anisotropic index terms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "records/datasettings.hpp"
#include "engine/dspacing.hpp"
#include "records/workarrays.hpp"
#include "engine/hklterms.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"

namespace {

// Puts one reflection into phase 1 of the shared tables that dtthcell reads; all of them count
// from 1, hence the i + 1 for the cell. Each call allocates the reflection arrays again, and the
// tests free them once at their end.
void setup(int fam, const double cell[6], int h, int k, int l, double d)
{
    allocreflarrays(1, 1, 10);
    nphasework.nrefl[1] = 1;
    phfamily[1] = fam;
    for (int i = 0; i < 6; ++i)
        phcells.cell[1][i + 1] = cell[i];
    ihkl(1, 1, 1) = h;
    ihkl(1, 2, 1) = k;
    ihkl(1, 3, 1) = l;
    // This slot holds 1/(4 d^2), which by Bragg's law is (sin theta / lambda)^2; d = 2 gives
    // 0.0625.
    setfc(1, 3, 1) = 1.0 / (4 * d * d);
    // Clearing the flags turns the width results off, so a test that wants them must set its flags
    // after this call.
    anisoflags = {};
}

TEST(Dtthcell, MatchesCentralDifferencesOfEveryFamily)
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/dspacing_cells.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0;
    // Indexed by the family number 1 to 6; slot 0 stays unused.
    bool seen[7] = {};
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int fam, h, k, l;
        double cell[6], d, ref[6];
        s >> fam;
        for (double& v : cell)
            s >> v;
        s >> h >> k >> l >> d;
        for (double& v : ref)
            s >> v;
        // A failed extraction sticks to the stream, so this one check covers all 17 numbers of the
        // row.
        ASSERT_TRUE(s) << line;
        setup(fam, cell, h, k, l, d);
        std::array<double, 6> dinv;
        std::array<double, 3> wres;
        dtthcell(1, dinv, 1, 0.1, wres, 0.3, ihkl, setfc);
        double scale = 0;
        for (double v : ref)
            scale = std::max(scale, std::fabs(v));
        // The tolerance follows the largest reference of the row, with a floor for small ones: a
        // largest value of 0.05 allows 5.1e-9.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(dinv[i], ref[i], 1e-7 * scale + 1e-10) << line << " position " << i + 1;
        // setup cleared the anisotropy flags, so the width results must be exactly zero, not
        // merely small.
        for (double v : wres)
            EXPECT_EQ(v, 0.0);
        seen[fam] = true;
        ++rows;
    }
    EXPECT_GT(rows, 0);
    for (int f = 1; f <= 6; ++f)
        EXPECT_TRUE(seen[f]) << "family " << f;
    freereflarrays();
}

TEST(Dtthcell, EdgeCases)
{
    // cubic: only a, equal to -(1/d)/a
    {
        const double cell[6] = {5.0, 5.0, 5.0, 90, 90, 90};
        // For a cubic cell 1/d = sqrt(h^2 + k^2 + l^2)/a, here sqrt(14)/5 = 0.748, so its
        // derivative by a is -0.748/5 = -0.150.
        const double d = 5.0 / std::sqrt(1 + 4 + 9.0);
        setup(6, cell, 1, 2, 3, d);
        std::array<double, 6> dinv;
        std::array<double, 3> wres;
        dtthcell(1, dinv, 1, 0.1, wres, 0.3, ihkl, setfc);
        EXPECT_NEAR(dinv[0], -(1 / d) / 5.0, 1e-14);
        for (int i = 1; i < 6; ++i)
            EXPECT_EQ(dinv[i], 0.0);
    }
    // monoclinic with beta 90: the orthorhombic results and d hl/(ac) for beta
    {
        const double cell[6] = {6.0, 7.0, 8.0, 90, 90, 90};
        const int h = 2, k = 1, l = 3;
        // With beta at 90 the cross term in hl vanishes from 1/d^2, but its derivative does not:
        // by beta in radians, 1/d changes at d hl/(ac) = 1.917 * 6/48 = 0.240.
        const double d = 1 / std::sqrt(h * h / 36.0 + k * k / 49.0 + l * l / 64.0);
        setup(2, cell, h, k, l, d);
        std::array<double, 6> mono, ortho;
        std::array<double, 3> wres;
        dtthcell(1, mono, 1, 0.1, wres, 0.3, ihkl, setfc);
        // Only the family changes; cell, indices and d stay as setup left them, so both results
        // belong to the same reflection.
        phfamily[1] = 3;
        dtthcell(1, ortho, 1, 0.1, wres, 0.3, ihkl, setfc);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(mono[i], ortho[i], 1e-14);
        EXPECT_NEAR(mono[4], d * h * l / (6.0 * 8.0), 1e-14);
        EXPECT_EQ(mono[3], 0.0);
        EXPECT_EQ(mono[5], 0.0);
    }
    // orthorhombic with h = 0: no dependence on a
    {
        const double cell[6] = {6.0, 7.0, 8.0, 90, 90, 90};
        // With h = 0 the edge a drops out of 1/d^2, so its derivative is exactly zero, while a
        // longer b still lowers 1/d.
        setup(3, cell, 0, 2, 1, 1 / std::sqrt(4 / 49.0 + 1 / 64.0));
        std::array<double, 6> dinv;
        std::array<double, 3> wres;
        dtthcell(1, dinv, 1, 0.1, wres, 0.3, ihkl, setfc);
        EXPECT_EQ(dinv[0], 0.0);
        EXPECT_LT(dinv[1], 0.0);
    }
    freereflarrays();
}

// width H of a reflection whose w, v and u follow their tensors
double anisowidth(int shape, const std::array<double, 3>& recip, int h, int k, int l, double d,
                  double theta)
{
    const auto& rec = phasesets.phrecord[1];
    // Contracts the six tensor entries starting at first with the indices and reciprocal axes,
    // then scales by d^2. The gradient dq is not used, so the differences stay independent of it.
    auto q = [&](int first) {
        std::array<double, 3> dq;
        return anisograd(&rec[first], h, k, l, recip[0], recip[1], recip[2], dq) * d * d;
    };
    const double t = std::tan(theta);
    // The Lorentzian width is linear in its two terms; the other shape adds three terms in tan
    // theta to give H squared, hence the root.
    if (shape == profiletype::lorentzian)
        return q(phrec::aniso_w) * t + q(phrec::aniso_v) / std::cos(theta);
    return std::sqrt(q(phrec::aniso_w) + q(phrec::aniso_v) * t + q(phrec::aniso_u) * t * t);
}

TEST(Dtthcell, WidthResultsAreWidthRatesWithTheReciprocalAxes)
{
    const double cell[6] = {6.0, 7.0, 8.0, 80, 95, 100};
    const int h = 2, k = -1, l = 3;
    // d is a fixed number, not worked out from the cell: the rates are taken at constant d.
    const double d = 1.7, theta = 0.6;
    const double g[6] = {0.30, 0.25, 0.35, 0.02, -0.03, 0.01};
    for (int shape : {profiletype::pearson7, profiletype::lorentzian}) {
        for (int fam : {1, 4, 6}) {
            setup(fam, cell, h, k, l, d);
            phasesets.profiletype[1] = shape;
            anisoflags.count[1] = 3;
            anisoflags.sw[1][anisosw::w] = anisoflags.sw[1][anisosw::v] = anisoflags.sw[1][anisosw::u] = 1;
            // The tensors are multiples of g, so for the root form H^2 = q(w) (1 - 0.3 t + 0.5
            // t^2), and at theta 0.6 the bracket is 1.029, which keeps the sign of q(w).
            for (int j = 0; j < 6; ++j) {
                phasesets.phrecord[1][phrec::aniso_w + j] = g[j];
                phasesets.phrecord[1][phrec::aniso_v + j] = -0.3 * g[j];
                phasesets.phrecord[1][phrec::aniso_u + j] = 0.5 * g[j];
            }
            const std::array<double, 3> recip = {0.17, 0.15, 0.13};
            // dtthcell gets no reciprocal axes as arguments, so they go in here; the differences
            // below move copies of their own.
            curcell(7) = recip[0];
            curcell(8) = recip[1];
            curcell(9) = recip[2];
            const double H = anisowidth(shape, recip, h, k, l, d, theta);
            std::array<double, 6> dinv;
            std::array<double, 3> wres;
            dtthcell(1, dinv, 1, H, wres, theta, ihkl, setfc);
            std::array<double, 3> fd{};
            // A central difference errs by about e squared, and rounding adds about 1e-10, both
            // well below the 1e-7 allowed.
            const double e = 1e-6;
            for (int x = 0; x < 3; ++x) {
                auto up = recip, dn = recip;
                up[x] += e;
                dn[x] -= e;
                fd[x] = (anisowidth(shape, up, h, k, l, d, theta) - anisowidth(shape, dn, h, k, l, d, theta)) /
                        (2 * e);
            }
            std::array<double, 3> expect = fd;
            // Family 4 ties b to a, so moving a moves both axes: the two rates add up in the first
            // slot and the second stays zero. Family 6 ties all three.
            if (fam == 4)
                expect = {fd[0] + fd[1], 0.0, fd[2]};
            if (fam == 6)
                expect = {fd[0] + fd[1] + fd[2], 0.0, 0.0};
            for (int x = 0; x < 3; ++x)
                EXPECT_NEAR(wres[x], expect[x], 1e-7) << "shape " << shape << " family " << fam << " axis " << x;
        }
    }
    // These tables are global and would carry the tensors and flags into later tests.
    phasesets = {};
    anisoflags = {};
    freereflarrays();
}

TEST(Hklterms, ProductsOfIndicesAndReciprocalAxes)
{
    allocreflarrays(2, 1, 10);
    phcells.recip[1][1] = 0.2;
    phcells.recip[1][2] = 0.25;
    phcells.recip[1][3] = 0.1;
    ihkl(1, 1, 1) = 1;
    ihkl(2, 1, 1) = 2;
    ihkl(2, 2, 1) = -1;
    ihkl(2, 3, 1) = 3;
    // Only h was set for reflection 1, so the zeros expected below need k and l to start at zero
    // after the allocation.
    hklterms(1, 1, ihkl);
    EXPECT_DOUBLE_EQ(anisoterms.t[1], 0.04);
    for (int k = 2; k <= 6; ++k)
        EXPECT_EQ(anisoterms.t[k], 0.0) << k;
    hklterms(1, 2, ihkl);
    // Slots 1 to 3 are squares such as (2 * 0.2)^2 = 0.16; slots 4 to 6 are the doubled products
    // hk, hl and kl, here -0.2, 0.24 and -0.15. Slot 0 is unused.
    const double expect[7] = {0, 0.16, 0.0625, 0.09, 2 * 2 * -1 * 0.2 * 0.25, 2 * 2 * 3 * 0.2 * 0.1,
                              2 * -1 * 3 * 0.25 * 0.1};
    for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR(anisoterms.t[k], expect[k], 1e-15) << k;
    freereflarrays();
}

} // namespace
