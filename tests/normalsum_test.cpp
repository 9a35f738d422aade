// The normal equations summed block by block against the plain sum over the
// points, one derivative row at a time (the reference below: each row built
// from the derivative columns with std::pow for the background powers, then
// w row row^T and w delta row added point by point).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/lscycle.hpp"
#include "engine/normal.hpp"
#include "engine/profderiv.hpp"
#include "tests/lssynth.hpp"

namespace {

// The derivative of row r at point i, as the per-point sum forms it.
double refderiv(int r, int i)
{
    const NormalEq& q = normaleq;
    const int p = q.rows[r].p, pl = q.rows[r].place;
    const int poly = bkgmode.polydegree;
    const bool polymode = (bkgmode.code == 1 || bkgmode.code == 4) && poly > 1;
    const double X = patarrays.tthcorr[i] / bkgmode.reftth - 1.0;
    const bool xsmall = std::fabs(X) <= 1e-7;
    if (p == 0 && pl <= q.nb) {
        const int k = pl - 1;
        if (k == 0) return 1;
        return polymode && !xsmall ? std::pow(X, k) : 0.0;
    }
    if (p == 0 && pl == globslot::zero) {
        double zb = 0;
        if (polymode) {
            double sum = 0;
            for (int k = 1; k < poly; ++k) {
                const double xk = k == 1 ? 1.0 : (xsmall ? 0.0 : std::pow(X, k - 1));
                sum += k * globpars[k + 1] * xk;
            }
            zb = -(2.0 / bkgmode.reftth) * sum;
        }
        return zb + derglob(i, 1);
    }
    if (p == 0) return derglob(i, pl - globslot::zero + 1);
    if (pl <= 6) return phasesets.phrecord[p][phrec::scale] * derps(i, pl, p);
    if (pl == parslot::scale) return phprofile(i, p);
    if (pl <= parslot::u) return derprof(i, pl <= parslot::m2 ? pl - parslot::asym + 4 : pl - parslot::w + 1, p);
    if (pl < 51) return derprof(i, pl - 6, p);
    if (pl <= 2050) {
        const int a = (pl - 51) / 5 + 1, qd = (pl - 51) % 5;
        Array3<double>* arrs[5] = {&derx, &dery, &derz, &derbfac, &derocc};
        double d = (*arrs[qd])(i, a, p);
        const int c = sitecount[p][a], partner = sitepartner[p][a];
        if (c > 1 && partner >= 1) d += (qd == 4 ? -(c - 1) : (c - 1)) * (*arrs[qd])(i, partner, p);
        return d;
    }
    return derprof(i, 8, p);
}

// Derivative columns of every phase for slot 1, as a cycle leaves them.
void derivcolumns()
{
    std::vector<double> y;
    lssynth::calcobs(y);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (lssynth::phaseatoms[p] != lssynth::Atoms::none) {
            selphsym(p);
            selphatoms(p);
            selphaux(p);
            atomderivs(p, 3);
        }
        clearders(p);
        AtomDerivs at{derx, dery, derz, derocc, derbfac, derxph, deryph, derzph, derbph, derocph};
        const int shape =
            phasesets.profiletype[p] == profiletype::pearson7 ? profiletype::pearson7 : profiletype::pseudovoigt;
        dershape(shape, p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, 1);
        dershapeat(shape, p, at, ihkl, phkl, setfc, setfc1, 1);
    }
}

TEST(NormalSum, BlocksEqualThePointByPointSum)
{
    struct Case {
        const char* what;
        int npts;     // a partial last block and more than one block
        int zeroed;   // every zeroed-th point has weight 0 (0: none)
    };
    for (const Case& c : {Case{"2999 points", 2999, 0}, Case{"every seventh point without weight", 1200, 7}}) {
        lssynth::Truth t;
        t.atoms = lssynth::Atoms::zincite;
        t.bkg = {300.0, -40.0, 25.0, -10.0, 4.0, -2.0};
        const int n = lssynth::setup(3, c.npts, 0.04, 6, 11, t);
        lssynth::perturb();
        if (c.zeroed > 0)
            for (int i = 1; i <= c.npts; i += c.zeroed) patarrays.w[i] = 0;
        ASSERT_EQ(lsnumber(1), n);
        derivcolumns();
        sumnormal(n);

        std::vector<double> mat(std::size_t(n) * std::size_t(n), 0.0);
        std::vector<double> rhs(std::size_t(n), 0.0);
        std::vector<double> row(std::size_t(n), 0.0);
        double chi = 0;
        for (int i = 1; i <= c.npts; ++i) {
            const double w = patarrays.w[i];
            const double delta = patarrays.y[i] - patarrays.bkg[i] - patarrays.yc[i];
            chi += w * delta * delta;
            for (int r = 1; r <= n; ++r) row[std::size_t(r - 1)] = refderiv(r, i);
            for (int k = 0; k < n; ++k) {
                rhs[std::size_t(k)] += w * row[std::size_t(k)] * delta;
                for (int j = 0; j < n; ++j)
                    mat[std::size_t(k) + std::size_t(n) * std::size_t(j)] += w * row[std::size_t(k)] * row[std::size_t(j)];
            }
        }
        // Each element against the bound its size can reach: sqrt(M_kk M_jj)
        // for the matrix, sqrt(M_kk chi^2) for the right-hand side.
        auto diag = [&](int k) { return mat[std::size_t(k) + std::size_t(n) * std::size_t(k)]; };
        for (int k = 0; k < n; ++k) {
            ASSERT_GT(diag(k), 0.0) << c.what << ": row " << k + 1;
            EXPECT_NEAR(normaleq.rhs[std::size_t(k) + 1], rhs[std::size_t(k)], 1e-12 * std::sqrt(diag(k) * chi))
                << c.what << ": right-hand side " << k + 1;
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(normaleq(k + 1, j + 1), mat[std::size_t(k) + std::size_t(n) * std::size_t(j)],
                            1e-12 * std::sqrt(diag(k) * diag(j)))
                    << c.what << ": element " << k + 1 << ", " << j + 1;
        }
    }
}

// The accumulation alone on random rows, for row counts that take each tile
// shape, put the deltas in a panel of their own or leave the last panel one
// column short, and for blocks whose length is no multiple of four; rows
// stored column by column (as the cycle hands them over) and point by point;
// every instruction set the processor has. AVX2 and AVX-512 give the same bits.
TEST(NormalSum, TileShapesEqualThePlainSum)
{
    struct Case {
        int n, m;
        bool bycolumn;
    };
    const Case cases[] = {{1, 7, true},    {3, 1, true},     {4, 256, true},  {7, 13, false},  {8, 256, true},
                          {12, 255, true}, {15, 64, true},   {16, 97, false}, {24, 40, true},  {33, 256, true},
                          {47, 129, true}, {48, 256, false}, {60, 256, true}, {64, 30, true},  {95, 50, true}};
    std::vector<std::vector<double>> fused(std::size(cases)); // the sums with fused multiply-adds
    for (int cap = 0; cap <= 2; ++cap) {
        if (lskernel(cap) != cap) continue;
        for (std::size_t ci = 0; ci < std::size(cases); ++ci) {
            const Case& c = cases[ci];
            const std::size_t un = std::size_t(c.n), um = std::size_t(c.m);
            const std::size_t rs = c.bycolumn ? 1 : un, cs = c.bycolumn ? um : 1;
            for (std::size_t j = 0; j < un; ++j)
                std::fill_n(normaleq.mat.begin() + std::size_t(kMaxLsParams) * j, un, 0.0);
            std::fill_n(normaleq.rhs.begin(), un + 1, 0.0);
            std::vector<double> mat(un * un, 0.0), rhs(un, 0.0);
            double chi = 0;
            std::mt19937 gen(17 + unsigned(ci));
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            // two blocks onto the same sums
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<double> J(un * um), w(um), delta(um);
                for (double& v : J) v = u(gen);
                for (double& v : w) v = 1.5 + u(gen);
                for (double& v : delta) v = 10 * u(gen);
                lsaccumulate(c.n, c.m, J.data(), rs, cs, w.data(), delta.data());
                for (std::size_t t = 0; t < um; ++t) {
                    chi += w[t] * delta[t] * delta[t];
                    for (std::size_t k = 0; k < un; ++k) {
                        const double wk = w[t] * J[t * rs + k * cs];
                        rhs[k] += wk * delta[t];
                        for (std::size_t j = 0; j < un; ++j) mat[k + un * j] += wk * J[t * rs + j * cs];
                    }
                }
            }
            lsmirror(c.n);
            for (std::size_t k = 0; k < un; ++k) {
                const double dk = mat[k + un * k];
                EXPECT_NEAR(normaleq.rhs[k + 1], rhs[k], 1e-12 * std::sqrt(dk * chi))
                    << "set " << cap << ", " << c.n << " rows, " << c.m << " points: right-hand side " << k + 1;
                for (std::size_t j = 0; j < un; ++j)
                    EXPECT_NEAR(normaleq(int(k) + 1, int(j) + 1), mat[k + un * j], 1e-12 * std::sqrt(dk * mat[j + un * j]))
                        << "set " << cap << ", " << c.n << " rows, " << c.m << " points: element " << k + 1 << ", "
                        << j + 1;
            }
            if (cap == 0) continue;
            std::vector<double> got(normaleq.rhs.begin() + 1, normaleq.rhs.begin() + c.n + 1);
            for (std::size_t j = 0; j < un; ++j)
                got.insert(got.end(), normaleq.mat.begin() + std::size_t(kMaxLsParams) * j,
                           normaleq.mat.begin() + std::size_t(kMaxLsParams) * j + c.n);
            if (!fused[ci].empty()) {
                EXPECT_EQ(got, fused[ci]) << c.n << " rows: AVX2 and AVX-512 sums differ";
            }
            fused[ci] = got;
        }
    }
    lskernel(2);
}

} // namespace
