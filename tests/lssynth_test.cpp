// Synthetic refinements through the least-squares cycle: patterns computed
// from known values with Poisson noise, refined from a perturbed start until
// the convergence test clears the flags; and the allocation count of a cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/lscycle.hpp"
#include "engine/lu.hpp"
#include "engine/normal.hpp"
#include "tests/lssynth.hpp"

namespace {
std::atomic<bool> countingallocs{false};
std::atomic<long> bigallocs{0};
std::size_t bigsize = 0;
} // namespace

// Counts, while switched on, the allocations of at least `bigsize` bytes: a
// per-point array of the pattern.
void* operator new(std::size_t size)
{
    if (countingallocs.load(std::memory_order_relaxed) && size >= bigsize) ++bigallocs;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort takes its buffer through them), so
// that every allocation and release goes through the same pair.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingallocs.load(std::memory_order_relaxed) && size >= bigsize) ++bigallocs;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Row {
    int p, place;
    double truth;
};

// The refined values with their true values.
std::vector<Row> truthrows(int nph, int nbkg)
{
    std::vector<Row> rows;
    for (int b = 1; b <= nbkg; ++b) rows.push_back({0, b, globpars[b]});
    rows.push_back({0, globslot::zero, globpars[globslot::zero]});
    for (int p = 1; p <= nph; ++p)
        for (int pl : lssynth::refinedplaces(p)) rows.push_back({p, pl, parvalue(p, pl)});
    return rows;
}

// Refined places of phase p in slot k, as the driver counts them.
void countgroups(int k, int nph)
{
    for (int p = 1; p <= nph; ++p) {
        int t = 0;
        for (int pl = 1; pl <= 50 + 5 * phatomcount[p]; ++pl) t += lsrefined(k, p, pl) ? 1 : 0;
        lsgroups.total[p] = t;
    }
}

// Cycles through slots 1 and 2 until the convergence test has cleared the
// flags, as the refinement driver does with a rejected cycle; returns the
// number of cycles, or 0 when 100 were not enough.
int refine(int nph)
{
    for (int cycles = 1; cycles <= 100;) {
        for (int k = 1; k <= 2 && cycles <= 100; ++k, ++cycles) {
            countgroups(k, nph);
            const int n = countlsp(k);
            if (n == 0) return cycles - 1;
            lscycle(2, k, 2, n);
            // A rejected cycle: the driver starts again from the damping bases.
            if (KSTOP > 0) {
                KSTOP = 0;
                dampfac = shiftbase;
            }
            if (globflags(1, globgroup::bkg) == 0 && globflags(2, globgroup::bkg) == 0) return cycles;
        }
    }
    return 0;
}

// sqrt(sigma^2 [(J^T W J)^-1]_pp) for every row, J formed by central
// differences of the pattern at the current values and sigma^2 the weighted
// sum of squares over N - n.
std::vector<double> differenceesds(const std::vector<Row>& rows)
{
    const int n = int(rows.size()), npts = patarrays.npts;
    const std::size_t nn = rows.size();
    std::vector<double> y0, yp, ym;
    lssynth::calcobs(y0);
    std::vector<std::vector<double>> J(nn);
    for (int r = 0; r < n; ++r) {
        const Row& row = rows[std::size_t(r)];
        const double v0 = parvalue(row.p, row.place);
        const double h = std::max(std::fabs(v0) * 1e-6, 1e-8);
        lssynth::setvalue(row.p, row.place, v0 + h);
        lssynth::calcobs(yp);
        lssynth::setvalue(row.p, row.place, v0 - h);
        lssynth::calcobs(ym);
        lssynth::setvalue(row.p, row.place, v0);
        auto& col = J[std::size_t(r)];
        col.resize(std::size_t(npts) + 1);
        for (int i = 1; i <= npts; ++i) col[std::size_t(i)] = (yp[std::size_t(i)] - ym[std::size_t(i)]) / (2 * h);
    }
    double chi2 = 0;
    for (int i = 1; i <= npts; ++i) {
        const double d = patarrays.y[i] - y0[std::size_t(i)];
        chi2 += patarrays.w[i] * d * d;
    }
    std::vector<double> m(nn * nn);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            double s = 0;
            for (int i = 1; i <= npts; ++i)
                s += patarrays.w[i] * J[std::size_t(a)][std::size_t(i)] * J[std::size_t(b)][std::size_t(i)];
            m[std::size_t(a) + std::size_t(n) * std::size_t(b)] = s;
        }
    std::vector<int> indx(nn);
    double dsign = 0;
    int flag = 0;
    ludecomp(m.data(), n, n, indx.data(), dsign, flag);
    std::vector<double> esd(nn);
    for (int p = 0; p < n; ++p) {
        std::vector<double> e(nn, 0.0);
        e[std::size_t(p)] = 1;
        lusolve(m.data(), n, n, indx.data(), e.data());
        esd[std::size_t(p)] = std::sqrt(chi2 / double(npts - n) * e[std::size_t(p)]);
    }
    return esd;
}

// From the perturbed start the refinements converge through the damped
// cycles; every refined value lies within 4 e.s.d.s of its truth, and at least
// 95 % of the values of the refinements together within 2 (a one-phase
// refinement has only 14 values, of which one or two may fairly fall
// between 2 and 4 e.s.d.s).
TEST(LsSynthetic, RefinementsConvergeToTheTruth)
{
    struct Case {
        const char* what;
        int nph, npts;
        int firstdef = 0;
        lssynth::Atoms atoms = lssynth::Atoms::none;
    };
    int values = 0, within2 = 0;
    // zincite with atoms refines z of O and both B besides its cell and
    // profile, its |F| taken from the atoms in every cycle
    for (const Case& c : {Case{"one phase", 1, 4000}, Case{"three phases", 3, 4000},
                          Case{"zincite with atoms", 1, 4000, 2, lssynth::Atoms::zincite}}) {
        const int nbkg = 4;
        lssynth::Truth t;
        t.firstdef = c.firstdef;
        t.atoms = c.atoms;
        lssynth::setup(c.nph, c.npts, 0.02, nbkg, 11, t);
        const std::vector<Row> rows = truthrows(c.nph, nbkg);
        lssynth::perturb();
        const int cycles = refine(c.nph);
        ASSERT_GT(cycles, 0) << c.what;
        std::cout << c.what << ": converged after " << cycles << " cycles\n";
        for (const Row& r : rows) {
            const double esd = phpars.esdc(r.place, r.p);
            const double v = parvalue(r.p, r.place);
            ASSERT_GT(esd, 0) << c.what << " phase " << r.p << " place " << r.place;
            EXPECT_LE(std::fabs(v - r.truth), 4 * esd) << c.what << " phase " << r.p << " place " << r.place;
            within2 += std::fabs(v - r.truth) <= 2 * esd ? 1 : 0;
            ++values;
        }
        for (int p = 1; p <= c.nph; ++p) EXPECT_EQ(blockmarks.cell[p], 0) << c.what << " phase " << p;
        // the cell e.s.d.s are those of the differences of the pattern
        const std::vector<double> fdesd = differenceesds(rows);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].p == 0 || rows[r].place > 6) continue;
            EXPECT_NEAR(phpars.esdc(rows[r].place, rows[r].p), fdesd[r], 0.05 * fdesd[r])
                << c.what << " phase " << rows[r].p << " cell place " << rows[r].place;
        }
    }
    EXPECT_GE(within2, 0.95 * double(values)) << within2 << " of " << values;
}

// A second cycle allocates no array over the pattern points.
TEST(LsSynthetic, SecondCycleAllocatesNoPointArray)
{
    const int n = lssynth::setup(3, 3000, 0.02, 4, 5);
    lssynth::perturb();
    lscycle(5, 1, 1, n);
    bigsize = std::size_t(patarrays.npts) * sizeof(double);
    bigallocs = 0;
    countingallocs = true;
    lscycle(5, 1, 1, n);
    countingallocs = false;
    EXPECT_EQ(bigallocs.load(), 0);
}

} // namespace
