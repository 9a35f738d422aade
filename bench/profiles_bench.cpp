// BM_Profiles: one profile evaluation of a three-phase pattern (corundum,
// fluorite and zincite with Cu K-alpha1/K-alpha2, 2-theta 10-150 degrees in
// steps of 0.02, 7001 points), every phase once with both wavelengths.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "records/datasettings.hpp"
#include "engine/profiles.hpp"
#include "records/workarrays.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

namespace {

// Multiplying by kDeg turns degrees into radians, dividing turns radians into degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

// Cell and symmetry data from which setup generates the reflections of one phase. For a cubic
// phase c is not read.
struct PhaseDef {
    int shape;
    int fam; // 5 hexagonal, 6 cubic
    double a, c;
    int lattice; // 0 primitive, 1 rhombohedral (obverse), 2 face-centred
};

// Returns 1/d squared for the indices. Any family other than 6 is computed as hexagonal. For
// fluorite 1 1 1 it is 3 / 5.4631^2 = 0.1005.
double invd2(const PhaseDef& ph, int h, int k, int l)
{
    if (ph.fam == 6)
        return (h * h + k * k + l * l) / (ph.a * ph.a);
    return 4.0 / 3.0 * (h * h + h * k + k * k) / (ph.a * ph.a) + l * l / (ph.c * ph.c);
}

// Tells whether the lattice lets a reflection appear. Rhombohedral keeps 1 0 4 (-1 + 0 + 4 = 3)
// and drops 1 0 2 (sum 1). A negative sum works too, since its remainder is 0 exactly when it
// divides by 3. Face-centred needs indices all even or all odd. Primitive drops only 0 0 l with
// odd l.
bool allowed(const PhaseDef& ph, int h, int k, int l)
{
    if (ph.lattice == 1)
        return (-h + k + l) % 3 == 0;
    if (ph.lattice == 2)
        return (h % 2 == 0) == (k % 2 == 0) && (k % 2 == 0) == (l % 2 == 0);
    return !(h == 0 && k == 0 && l % 2 != 0);
}

// Builds the pattern grid, the reflection lists and the phase parameters the three benchmarks
// share. It allocates the reflection arrays, so each benchmark releases them at its end before the
// next call allocates again.
void setup()
{
    const PhaseDef defs[3] = {
        {profiletype::pearson7, 5, 4.7589, 12.991, 1},    // corundum
        {profiletype::pseudovoigt, 6, 5.4631, 5.4631, 2}, // fluorite
        {profiletype::pearson7, 5, 3.2498, 5.2066, 0},    // zincite
    };
    wavecount.count = 2;
    wavecount.lambda1 = 1.540598;
    wavecount.lambda2 = 1.544426;
    wavecount.ratio = 0.5;
    const int n = 7001;
    patarrays.npts = n;
    patarrays.tthmin = 10.0;
    patarrays.step = 0.02;
    patarrays.tthmax = 10.0 + (n - 1) * 0.02;
    // The corrected angles equal the plain ones, which agrees with the zero shift of 0 set below.
    for (int j = 1; j <= n; ++j)
        patarrays.tth[j] = patarrays.tthcorr[j] = 10.0 + (j - 1) * 0.02;
    globpars[globslot::zero] = 0.0;

    // reflections of each phase inside the range for both wavelengths
    struct R {
        double tth1, tth2, s2;
        int h, k, l;
    };
    // Phases count from 1, so element 0 stays empty.
    std::vector<R> refl[4];
    for (int p = 1; p <= 3; ++p) {
        const auto& ph = defs[p - 1];
        for (int h = 0; h <= 12; ++h)
            for (int k = 0; k <= h; ++k)
                for (int l = (ph.fam == 6 ? 0 : -20); l <= (ph.fam == 6 ? k : 20); ++l) {
                    // Skips 0 0 0, which has no spacing, and 0 0 -l, which repeats 0 0 l.
                    if (h == 0 && k == 0 && l <= 0)
                        continue;
                    // In the primitive hexagonal phase -l has the same spacing as l and would
                    // enter twice. The rhombohedral phase keeps negative l because its lattice
                    // rule treats the two signs differently.
                    if (ph.fam == 5 && ph.lattice == 0 && l < 0)
                        continue;
                    if (!allowed(ph, h, k, l))
                        continue;
                    // s2 is (sin theta / lambda) squared, that is 1/(4 d^2), so lambda times its
                    // root is sin theta. Fluorite 1 1 1 gives s2 = 0.0251, x1 = 0.244 and 2-theta
                    // of about 28.27 degrees.
                    const double s2 = invd2(ph, h, k, l) / 4;
                    const double x1 = wavecount.lambda1 * std::sqrt(s2), x2 = wavecount.lambda2 * std::sqrt(s2);
                    // lambda2 is the longer wavelength, so x2 below 1 also keeps x1 within the
                    // domain of asin.
                    if (x2 >= 1)
                        continue;
                    const double t1 = 2 * std::asin(x1) / kDeg, t2 = 2 * std::asin(x2) / kDeg;
                    // t1 is below t2, so testing t1 at the low end and t2 at the high end keeps
                    // both lines within 10 to 150 degrees.
                    if (t1 < 10.0 || t2 > 150.0)
                        continue;
                    refl[p].push_back({t1, t2, s2, h, k, l});
                }
        // The loops run over indices, not angles, so the list must be sorted to give reflection
        // numbers that rise with 2-theta.
        std::sort(refl[p].begin(), refl[p].end(), [](const R& a, const R& b) { return a.tth1 < b.tth1; });
    }
    // The arrays are shared by all phases and must hold the longest of the three lists.
    const int maxrefl = int(std::max({refl[1].size(), refl[2].size(), refl[3].size()}));
    allocreflarrays(maxrefl, 3, n);
    nphasework.nphase = 3;
    nphasework.maxrefl = maxrefl;
    for (int p = 1; p <= 3; ++p) {
        const auto& ph = defs[p - 1];
        nphasework.nrefl[p] = int(refl[p].size());
        phasesets.profiletype[p] = ph.shape;
        auto& rec = phasesets.phrecord[p];
        // The start values depend on the shape, and m0 lies inside the limits set below: 1.6 in
        // 0.95 to 20 for Pearson VII, 0.5 in 0 to 1 for pseudo-Voigt.
        rec[phrec::asym] = ph.shape == profiletype::pearson7 ? 0.02 : 0.001;
        rec[phrec::m0] = ph.shape == profiletype::pearson7 ? 1.6 : 0.5;
        rec[phrec::m1] = 0.2;
        rec[phrec::w] = 0.004;
        rec[phrec::v] = -0.002;
        rec[phrec::u] = 0.006;
        rec[phrec::scale] = 1e-3;
        phasesets.mixmin[p] = ph.shape == profiletype::pearson7 ? 0.95 : 0.0;
        phasesets.mixmax[p] = ph.shape == profiletype::pearson7 ? 20.0 : 1.0;
        phasesets.po[p][1] = phasesets.po[p][2] = phasesets.po[p][3] = 1.0;
        for (int i = 1; i <= nphasework.nrefl[p]; ++i) {
            const auto& r = refl[p][std::size_t(i - 1)];
            ihkl(i, 1, p) = r.h;
            ihkl(i, 2, p) = r.k;
            ihkl(i, 3, p) = r.l;
            // One fixed number per crystal family, not worked out from the indices.
            ihkl(i, 4, p) = ph.fam == 6 ? 24 : 12;
            // A smooth fall with s2 times a ripple between 0.7 and 1.3 makes the values uneven yet
            // the same in every run.
            setfc(i, 1, p) = 40.0 * std::exp(-0.5 * r.s2) * (1.0 + 0.3 * std::sin(1.7 * i));
            setfc(i, 2, p) = r.tth1;
            setfc(i, 3, p) = r.s2;
            for (int w = 0; w < 2; ++w) {
                const double th = (w == 0 ? r.tth1 : r.tth2) * kDeg / 2;
                const double c2 = std::cos(2 * th);
                // Lorentz-polarisation factor, in column 4 for the first wavelength and 6 for the
                // second. Theta stays between 5 and 75 degrees, so neither sine reaches zero.
                setfc(i, w == 0 ? 4 : 6, p) = (1 + c2 * c2) / 2 / (std::sin(th) * std::sin(2 * th));
            }
            setfc(i, 5, p) = r.tth2;
            setfc(i, 7, p) = 1.0 + 0.5 * std::fabs(std::sin(0.9 * i));
            phkl(i, 5, p) = 5.0;
            setfc1(i, 1, p) = setfc1(i, 10, p) = setfc1(i, 13, p) = 1.0;
            setfc1(i, 14, p) = setfc1(i, 15, p) = 1.0;
        }
    }
}

void BM_Profiles(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        // The clearing is inside the timed loop, so its cost is part of the result.
        std::fill(derglob.data.begin(), derglob.data.end(), 0.0);
        for (int p = 1; p <= 3; ++p) {
            profshape(phasesets.profiletype[p] == profiletype::pearson7 ? profiletype::pearson7 : profiletype::pseudovoigt,
                      p, derglob, ihkl, phkl, setfc, setfc1);
        }
        benchmark::DoNotOptimize(phprofile.data.data());
    }
    state.counters["reflections"] = nphasework.nrefl[1] + nphasework.nrefl[2] + nphasework.nrefl[3];
    freereflarrays();
}

// The Rietveld partition of the same three phases over the same windows:
// observed counts = 1.05 x calculated, background 10.
void BM_PhaseProfiles(benchmark::State& state)
{
    // Profiles and patterns are prepared before the loop; only phaseprofiles is timed.
    setup();
    printlevel = 1;
    for (int p = 1; p <= 3; ++p) {
        phaseon[p] = 1;
        profshape(phasesets.profiletype[p] == profiletype::pearson7 ? profiletype::pearson7 : profiletype::pseudovoigt, p,
                  derglob, ihkl, phkl, setfc, setfc1);
    }
    // The calculated counts are summed from the profiles just computed, so this loop must follow
    // them. yc leaves the background out: yc = 100 gives y = 10 + 105 = 115.
    for (int j = 1; j <= patarrays.npts; ++j) {
        double yc = 0;
        for (int p = 1; p <= 3; ++p) yc += phasesets.phrecord[p][phrec::scale] * phprofile(j, p);
        patarrays.yc[j] = yc;
        patarrays.bkg[j] = 10.0;
        patarrays.y[j] = 10.0 + 1.05 * yc;
    }
    for (auto _ : state) {
        phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
        benchmark::DoNotOptimize(fobs.data.data());
    }
    freereflarrays();
}

// Three passes of the window factors of the same phases.
void BM_PeakWindows(benchmark::State& state)
{
    // Unlike the partition benchmark, no profiles are computed beforehand; the phases only have to
    // be switched on.
    setup();
    for (int p = 1; p <= 3; ++p) phaseon[p] = 1;
    for (auto _ : state) {
        peakwindows(1, 3, -1, ihkl, phkl, setfc, setfc1);
        benchmark::DoNotOptimize(phkl.data.data());
    }
    freereflarrays();
}

} // namespace

BENCHMARK(BM_Profiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhaseProfiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeakWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
