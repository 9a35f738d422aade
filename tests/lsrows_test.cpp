// The derivative rows of the normal equations against central differences
// of the calculated pattern, each parameter moved the way a cycle applies its
// shift (a cell length with the lengths the crystal family ties to it, an
// atom on a shared site with its partner: the same coordinate and B moves,
// the opposite occupancy move).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/lscycle.hpp"
#include "engine/lssolve.hpp"
#include "engine/normal.hpp"
#include "engine/profderiv.hpp"
#include "tests/lssynth.hpp"

namespace {

void setrow(const LsRow& r, double v) { lssynth::setvalue(r.p, r.place, v); }

// Fills the derivative columns of every phase for the slot, as the cycle does.
void derivcolumns(int slot)
{
    for (int p = 1; p <= nphasework.nphase; ++p) lssynth::lpcolumns(p);
    std::vector<double> y;
    lssynth::calcobs(y);
    lsnumber(slot);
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
        dershape(shape, p, derprof, derps, derop, ihkl, phkl, setfc, setfc1, slot);
        dershapeat(shape, p, at, ihkl, phkl, setfc, setfc1, slot);
    }
}

TEST(LsRows, EveryRowIsTheDifferenceOfThePattern)
{
    struct Case {
        const char* what;
        int nph;
        bool perturbed;
        int firstdef = 0;
        lssynth::Atoms atoms = lssynth::Atoms::none;
    };
    // The zincite phases take |F| from their atoms (the cell rows then carry
    // the rate of |F|^2 with the angle) and refine every value of every atom
    // that has rows.
    for (const Case& c : {Case{"one phase at the truth", 1, false}, Case{"one phase perturbed", 1, true},
                          Case{"three phases perturbed", 3, true},
                          Case{"zincite atoms", 1, true, 2, lssynth::Atoms::zincite},
                          Case{"Fe/Mg shared site", 1, true, 2, lssynth::Atoms::femgsite},
                          Case{"three phases, zincite atoms", 3, true, 0, lssynth::Atoms::zincite}}) {
        lssynth::Truth t;
        t.firstdef = c.firstdef;
        t.atoms = c.atoms;
        lssynth::setup(c.nph, 1500, 0.05, 4, 3, t);
        if (c.perturbed) lssynth::perturb();
        for (int p = 1; p <= c.nph; ++p)
            for (int a = 1; a <= phatomcount[p]; ++a)
                for (int k = 1; k <= 5; ++k) refflags(1, lssynth::atomplace(a, k), p) = 1;
        // Every peak window spans the whole pattern: a point entering or
        // leaving a window is a jump of the pattern that no derivative
        // describes.
        for (int p = 1; p <= c.nph; ++p)
            for (int i = 1; i <= nphasework.nrefl[p]; ++i) phkl(i, 5, p) = 1e4;
        derivcolumns(1);
        const int n = normaleq.n;
        const int npts = patarrays.npts;
        std::vector<std::vector<double>> rows(std::size_t(npts) + 1, std::vector<double>(std::size_t(n)));
        for (int i = 1; i <= npts; ++i) lsderrow(i, rows[std::size_t(i)].data());
        std::vector<double> yp, ym;
        for (int r = 1; r <= n; ++r) {
            const LsRow row = normaleq.rows[r];
            const double v0 = parvalue(row.p, row.place);
            const double h = std::max(std::fabs(v0) * 1e-6, 1e-8);
            setrow(row, v0 + h);
            lssynth::calcobs(yp);
            setrow(row, v0 - h);
            lssynth::calcobs(ym);
            setrow(row, v0);
            // A derivative that vanishes (an atom's x on a special position)
            // leaves only the rounding of the pattern in the difference.
            double num = 0, den = 0, big = 0, ysq = 0;
            for (int i = 1; i <= npts; ++i) {
                ysq += yp[std::size_t(i)] * yp[std::size_t(i)];
                const double fd = (yp[std::size_t(i)] - ym[std::size_t(i)]) / (2 * h);
                const double an = rows[std::size_t(i)][std::size_t(r - 1)];
                num += (fd - an) * (fd - an);
                den += fd * fd;
                big = std::max(big, std::fabs(fd));
            }
            const double rounding = 8 * std::numeric_limits<double>::epsilon() * std::sqrt(ysq) / h;
            EXPECT_LE(std::sqrt(num), 1e-4 * std::sqrt(den) + rounding + 1e-9)
                << c.what << ": phase " << row.p << " place " << row.place << " |fd| " << std::sqrt(den)
                << " |an-fd| " << std::sqrt(num);
        }
    }
}

// Every shift is damped by the factor of its group; zero moves with the cell.
TEST(LsSolve, EachRowTakesTheDampingOfItsGroup)
{
    struct Case {
        int p, place;
        double DampFac::*factor;
    };
    const Case cases[] = {
        {0, 1, &DampFac::bkg},         {0, globslot::zero, &DampFac::cell},
        {0, globslot::abs1, &DampFac::general}, {1, parslot::cell, &DampFac::cell},
        {1, parslot::asym, &DampFac::general},  {1, parslot::scale, &DampFac::general},
        {1, 51, &DampFac::atoms},
    };
    const int n = int(std::size(cases));
    printlevel = 0;
    patarrays.npts = 100;
    chisq.current = 50;
    dampfac = DampFac{0.2, 0.7, 0.3, 0.4};
    normaleq.n = n;
    for (int i = 1; i <= n; ++i) {
        normaleq.rows[i] = LsRow{cases[i - 1].p, cases[i - 1].place};
        normaleq.rhs[i] = 1.0;
        for (int j = 1; j <= n; ++j) normaleq(i, j) = i == j ? 1.0 : 0.0;
        phpars.prev(cases[i - 1].place, cases[i - 1].p) = 0.0;
    }
    lssolve(1, n);
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(phpars.newval(c.place, c.p), dampfac.*c.factor) << "phase " << c.p << " place " << c.place;
}

} // namespace
