// The normal equations summed block by block against the plain sum over the
// points, one derivative row at a time (the reference below: each row built
// from the derivative columns with std::pow for the background powers, then
// w row row^T and w delta row added point by point).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
        if (phasesets.profiletype[p] == profiletype::pearson7) {
            derpvii(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, 1);
            derpviiat(p, at, ihkl, phkl, setfc, setfc1, 1);
        } else {
            derpvoigt(p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, 1);
            derpvoigtat(p, at, ihkl, phkl, setfc, setfc1, 1);
        }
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

} // namespace
