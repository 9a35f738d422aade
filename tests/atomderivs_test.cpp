// Derivatives of the squared structure-factor modulus with respect to the
// atoms' x, y, z, B and stored occupancy, and its rate with the Bragg angle,
// against central differences of |F|^2 computed by strfactors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/intensity.hpp"
#include "engine/normal.hpp"
#include "store/fcsums.hpp"
#include "tests/lssynth.hpp"

namespace {

constexpr int P = 1;

std::vector<double> squaredmoduli()
{
    std::vector<double> f2(std::size_t(nphasework.nrefl[P]) + 1);
    for (int r = 1; r <= nphasework.nrefl[P]; ++r) f2[std::size_t(r)] = setfc(r, 1, P) * setfc(r, 1, P);
    return f2;
}

// Central difference of |F|^2 of every reflection when set(v) moves a value
// from v0 by +-h; set(v0) puts it back.
template <class Set>
std::vector<double> centraldiff(Set set, double v0, double h)
{
    set(v0 + h);
    const auto hi = squaredmoduli();
    set(v0 - h);
    const auto lo = squaredmoduli();
    set(v0);
    std::vector<double> d(hi.size());
    for (std::size_t r = 1; r < d.size(); ++r) d[r] = (hi[r] - lo[r]) / (2 * h);
    return d;
}

// Every reflection's analytic value equals the difference to 1e-6 of the
// largest difference of the set.
void expectsame(const std::vector<double>& fd, const Array3<double>& an, int col, const std::string& what)
{
    double big = 0;
    for (std::size_t r = 1; r < fd.size(); ++r) big = std::max(big, std::fabs(fd[r]));
    ASSERT_GT(big, 0) << what;
    for (int r = 1; r < int(fd.size()); ++r)
        ASSERT_NEAR(an(r, col, P), fd[std::size_t(r)], 1e-6 * big) << what << " reflection " << r;
}

TEST(AtomDerivs, SquaredModulusRatesAreItsDifferences)
{
    struct Case {
        const char* what;
        const char* group; // empty: zincite's own
        int anomalous;
        int waves;
    };
    const Case cases[] = {
        {"P 63 m c with anomalous terms", "", 1, 2},
        {"P 63 m c without anomalous terms", "", 0, 2},
        {"centrosymmetric P -3 m 1", "p -3 m 1", 1, 1},
    };
    for (const Case& c : cases) {
        lssynth::Truth t;
        t.firstdef = 2;
        t.atoms = lssynth::Atoms::femgsite;
        lssynth::setup(1, 200, 0.4, 4, 3, t);
        if (*c.group) lssynth::makegroup(P, c.group);
        datasettings.anomalous = c.anomalous;
        wavecount.count = c.waves;
        // off the special positions, and a site factor of 1/2 on one atom,
        // so that every derivative is a general one
        const double moved[3][3] = {{0.31, 0.69, 0.02}, {0.36, 0.64, -0.03}, {0.30, 0.70, 0.38}};
        for (int a = 1; a <= 3; ++a)
            for (int k = 1; k <= 3; ++k) atomvalue(P, a, k) = moved[a - 1][k - 1];
        phatoms.ph[P].at[2].site = 0.5;
        lsgroups.atoms[P] = 1;

        lssynth::atomamplitudes(P);
        const auto ref = squaredmoduli();
        atomderivs(P, 3);
        for (int r = 1; r <= nphasework.nrefl[P]; ++r)
            ASSERT_NEAR(setfc(r, 1, P) * setfc(r, 1, P), ref[std::size_t(r)], 1e-9 * (1 + ref[std::size_t(r)]))
                << c.what << " |F| of reflection " << r;

        const Array3<double>* an[5] = {&derxph, &deryph, &derzph, &derbph, &derocph};
        const char* names[5] = {"x", "y", "z", "B", "Occ"};
        for (int a = 1; a <= 3; ++a)
            for (int k = 1; k <= 5; ++k) {
                const double v0 = atomvalue(P, a, k);
                auto set = [a, k](double v) {
                    atomvalue(P, a, k) = v;
                    lssynth::atomamplitudes(P);
                };
                expectsame(centraldiff(set, v0, k == 4 ? 1e-5 : 1e-6), *an[k - 1], a,
                           std::string(c.what) + " atom " + std::to_string(a) + " " + names[k - 1]);
            }

        // the rate with theta per radian: the difference in s2 times
        // ds2/dtheta of each wavelength
        std::vector<double> s2(std::size_t(nphasework.nrefl[P]) + 1);
        for (int r = 1; r <= nphasework.nrefl[P]; ++r) s2[std::size_t(r)] = setfc(r, 3, P);
        const double h = 1e-7;
        auto sets2 = [&](double d) {
            for (int r = 1; r <= nphasework.nrefl[P]; ++r) setfc(r, 3, P) = s2[std::size_t(r)] + d;
            strfactors(P, 0, ihkl, setfc, setfc1);
        };
        const auto ds2 = centraldiff(sets2, 0.0, h);
        for (int w = 1; w <= c.waves; ++w) {
            const double lam = w == 1 ? wavecount.lambda1 : wavecount.lambda2;
            std::vector<double> fd(ds2.size());
            for (std::size_t r = 1; r < fd.size(); ++r) {
                const double th = std::asin(lam * std::sqrt(s2[r]));
                fd[r] = ds2[r] * 2 * std::sin(th) * std::cos(th) / (lam * lam);
            }
            expectsame(fd, setfc1, 3 + w, std::string(c.what) + " theta rate of wavelength " + std::to_string(w));
        }
        if (c.waves == 1) {
            for (int r = 1; r <= nphasework.nrefl[P]; ++r) EXPECT_EQ(setfc1(r, 5, P), 0.0) << c.what;
        }
    }
    fcsumsexact = false;
}

// Without the atoms group the per-atom arrays are left alone, while |F|,
// the theta rates and the Lorentz-polarisation factors are still made.
TEST(AtomDerivs, AtomsOffLeavesTheAtomArrays)
{
    lssynth::Truth t;
    t.firstdef = 2;
    t.atoms = lssynth::Atoms::zincite;
    lssynth::setup(1, 200, 0.4, 4, 3, t);
    lsgroups.atoms[P] = 0;
    std::fill(derxph.data.begin(), derxph.data.end(), 0.25);
    for (int r = 1; r <= nphasework.nrefl[P]; ++r) setfc(r, 4, P) = -1;
    selphsym(P);
    selphatoms(P);
    selphaux(P);
    atomderivs(P, 3);
    EXPECT_TRUE(std::all_of(derxph.data.begin(), derxph.data.end(), [](double v) { return v == 0.25; }));
    int rates = 0;
    for (int r = 1; r <= nphasework.nrefl[P]; ++r) {
        EXPECT_GT(setfc(r, 4, P), 0) << r;
        rates += setfc1(r, 4, P) != 0 ? 1 : 0;
    }
    EXPECT_GT(rates, nphasework.nrefl[P] / 2);
    fcsumsexact = false;
}

} // namespace
