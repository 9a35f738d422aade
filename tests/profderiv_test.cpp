// Profile derivatives against central differences of the calculated profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "profile_fixture.hpp"
#include "store/cell.hpp"

namespace {

// Builds a synthetic one-phase model in the shared global records, fills its derivative columns
// once with the analytic routines, then moves one parameter at a time and compares each column
// with the change of the profile. build comes first, since it resets the records and allocates the
// arrays; analytic runs the profile before the derivatives, which read constants the profile
// leaves in phkl. centraldiff changes a value through a setter, and recompute carries it into the
// reflection tables before each profile call. Further checks cover atomic columns, refine flags
// and window limits.
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr int P = 1;
constexpr int kPoints = 300;
constexpr int kRefl = 12;

// One test configuration. fam runs from 1 to 6 and selects the cell row, the linked cell
// parameters and the radiation settings; aniso adds tensors to the width and shape parameters.
struct Model {
    int shape;
    int fam;
    bool aniso;
    bool twowaves;
};

// Indexed by family number, hence the empty row 0. A row holds three lengths and three angles in
// degrees. Rows must obey their family's constraints, such as the two equal axes and the 120
// degrees of row 5, because the cell test moves linked lengths together from one base value.
const double kCells[7][6] = {
    {},
    {6.12, 7.43, 8.91, 78.3, 96.7, 104.2},
    {9.87, 5.62, 7.35, 90, 113.4, 90},
    {4.913, 5.405, 12.18, 90, 90, 90},
    {4.594, 4.594, 2.959, 90, 90, 90},
    {4.759, 4.759, 12.992, 90, 90, 120},
    {5.4631, 5.4631, 5.4631, 90, 90, 90},
};

// per-reflection synthetic orientation model: PO_k = param_k^e exp(kappa (theta1 - 0.5))
struct PoModel {
    // Entries 1 to 3 go with the orientation parameters po1 to po3, matching the one-based loops
    // that fill and read them.
    double e[4];
    double kappa[4];
};
// Filled once by build and only read by recompute, so the orientation factor stays the same
// function while its parameter and angle are varied.
std::array<PoModel, kRefl + 1> pomodel;

// Writes reciprocal lengths to r[1] to r[3] and reciprocal cosines to r[4] to r[6]; r[4] belongs
// to axes 2 and 3, r[5] to 1 and 3, r[6] to 1 and 2. With right angles V is the product of the
// lengths and r[1] is 1 / c[1], for example 1 / 4.913 = 0.2035 in family 3.
void reciprocal(int p)
{
    const auto& c = phcells.cell[p];
    const double ca = std::cos(c[4] * kDeg), cb = std::cos(c[5] * kDeg), cg = std::cos(c[6] * kDeg);
    const double sa = std::sin(c[4] * kDeg), sb = std::sin(c[5] * kDeg), sg = std::sin(c[6] * kDeg);
    const double V = c[1] * c[2] * c[3] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    auto& r = phcells.recip[p];
    r[1] = c[2] * c[3] * sa / V;
    r[2] = c[1] * c[3] * sb / V;
    r[3] = c[1] * c[2] * sg / V;
    r[4] = (cb * cg - ca) / (sb * sg);
    r[5] = (ca * cg - cb) / (sa * sg);
    r[6] = (ca * cb - cg) / (sa * sb);
}

// Takes theta in radians, not 2-theta. At theta = 30 degrees D is 0.5 x 0.866 = 0.433 and the
// default branch gives Pz = (1 + 0.25) / 2 = 0.625, so the result is 1.443. A divisor of 1e-4 or
// less yields 1.0 instead of a huge quotient.
double lpvalue(double theta)
{
    const double s2t = std::sin(2 * theta), c2t = std::cos(2 * theta);
    double D = std::sin(theta) * s2t;
    if (datasettings.neutron == 1)
        D *= 2;
    double Pz = 1;
    const double K = datasettings.polfrac, c = c2t * c2t;
    // Synchrotron and neutron data keep Pz = 1 whatever polcode says.
    if (datasettings.synchrotron != 1 && datasettings.neutron != 1) {
        if (datasettings.polcode == 1)
            Pz = (1 + K * c) / (1 + K);
        else if (datasettings.polcode == 2)
            Pz = ((1 - K) * c + K) / 2;
        else
            Pz = (1 + c) / 2;
    }
    return std::fabs(D) > 1e-4 ? Pz / D : 1.0;
}

// Everything a cycle's second pass recomputes from the cell and the
// global values: reciprocal cell, s2, both 2-thetas, Lp, roughness terms,
// and the synthetic orientation factors.
void recompute()
{
    // Has to precede the loop: a changed cell parameter reaches the peak positions only through
    // these reciprocal values.
    reciprocal(P);
    const auto& r = phcells.recip[P];
    const double p1 = globpars[globslot::abs1], q = globpars[globslot::abs2];
    // N is the roughness expression R at sin(theta) = 1, so R / N is 1 there. With 0.15 and 0.4, N
    // = 0.91; at sin(theta) = 0.5, R = 1 - 0.3 + 0.24 = 0.94 and the factor is 1.033.
    const double N = 1 - p1 + p1 * q;
    for (int i = 1; i <= kRefl; ++i) {
        const double h = ihkl(i, 1, P), k = ihkl(i, 2, P), l = ihkl(i, 3, P);
        const double invd2 = h * h * r[1] * r[1] + k * k * r[2] * r[2] + l * l * r[3] * r[3] +
                             2 * h * k * r[1] * r[2] * r[6] + 2 * h * l * r[1] * r[3] * r[5] +
                             2 * k * l * r[2] * r[3] * r[4];
        // A quarter of 1/d^2 is (sin(theta) / lambda)^2, which is why one s2 serves both
        // wavelengths in the arcsines below.
        const double s2 = invd2 / 4;
        setfc(i, 3, P) = s2;
        const double th1 = std::asin(wavecount.lambda1 * std::sqrt(s2));
        setfc(i, 2, P) = 2 * th1 / kDeg;
        setfc(i, 4, P) = lpvalue(th1);
        // With one wavelength the second angle stays equal to the first, so the second-wave
        // roughness columns 15, 18 and 19 still get defined values while setfc columns 5 and 6 are
        // left alone.
        double th2 = th1;
        if (wavecount.count == 2) {
            th2 = std::asin(wavecount.lambda2 * std::sqrt(s2));
            setfc(i, 5, P) = 2 * th2 / kDeg;
            setfc(i, 6, P) = lpvalue(th2);
        }
        const double th[3] = {0, th1, th2};
        for (int pass = 1; pass <= 2; ++pass) {
            const double s = std::sin(th[pass]);
            const double R = 1 - p1 / s + p1 * q / (s * s);
            setfc1(i, pass == 1 ? 14 : 15, P) = R / N;
            // Quotient rule for R / N. By abs1, R changes at q / s^2 - 1 / s and N at q - 1; by
            // abs2, on the next line, the rates are p1 / s^2 and p1.
            setfc1(i, pass == 1 ? 16 : 18, P) = (N * (q / (s * s) - 1 / s) - (q - 1) * R) / (N * N);
            setfc1(i, pass == 1 ? 17 : 19, P) = (N * p1 / (s * s) - p1 * R) / (N * N);
        }
        // Column numbers in setfc1 for each of the three orientation parameters: the factor
        // itself, its derivative by the parameter, and its derivative by theta1 in radians.
        const int pocol[4] = {0, 1, 10, 13}, dcol[4] = {0, 2, 8, 11}, rcol[4] = {0, 3, 9, 12};
        for (int k2 = 1; k2 <= 3; ++k2) {
            const double par = phasesets.po[P][k2];
            const auto& m = pomodel[i];
            // The power needs a positive parameter, and the derivative below divides by it; the
            // base values 1.1, 0.9 and 1.2 satisfy both.
            const double po = std::pow(par, m.e[k2]) * std::exp(m.kappa[k2] * (th1 - 0.5));
            setfc1(i, pocol[k2], P) = po;
            setfc1(i, dcol[k2], P) = m.e[k2] * po / par;
            setfc1(i, rcol[k2], P) = m.kappa[k2] * po;
        }
    }
}

// Sets the base values around which the differences are taken. It must follow the reset of the
// phase, which clears the whole record, and precede setaniso, which scales its tensors from these
// values.
void setshape(int shape)
{
    auto& rec = phasesets.phrecord[P];
    rec[phrec::scale] = 2.5;
    rec[phrec::w] = 0.3;
    rec[phrec::v] = -0.1;
    rec[phrec::u] = 0.4;
    rec[phrec::asym] = 0.002;
    switch (shape) {
    case profiletype::pearson7:
        rec[phrec::asym] = 0.03;
        rec[phrec::m0] = 1.8;
        rec[phrec::m1] = 0.3;
        rec[phrec::m2] = -0.05;
        // The lower limit stays above 1/2, since Pearson VII needs the digamma function at m -
        // 1/2, which has a pole at zero.
        phasesets.mixmin[P] = 0.6;
        phasesets.mixmax[P] = 30;
        break;
    case profiletype::pseudovoigt:
        rec[phrec::m0] = 0.5;
        rec[phrec::m1] = 0.2;
        rec[phrec::m2] = -0.05;
        phasesets.mixmin[P] = 0;
        phasesets.mixmax[P] = 1;
        break;
    case profiletype::lorentzian:
        rec[phrec::v] = 0.3;
        // The Lorentzian goes without u; setaniso likewise gives this shape tensors for w and v
        // only.
        rec[phrec::u] = 0.0;
        break;
    default:
        break;
    }
}

// Needs the reciprocal cosines and the isotropic record values. Without the jitter each tensor
// would be the isotropic value x on the diagonal and x times the reciprocal cosine off it, so the
// jitter of at most 8 percent is what makes the widths depend on direction.
void setaniso(int shape)
{
    const int used = shape == profiletype::gaussian ? 3 : shape == profiletype::lorentzian ? 2 : 6;
    const auto& r = phcells.recip[P];
    auto& rec = phasesets.phrecord[P];
    const int iso[7] = {0, phrec::w, phrec::v, phrec::u, phrec::m0, phrec::m1, phrec::m2};
    const double off[3] = {r[6], r[5], r[4]}; // 12, 13, 23
    anisoflags.count[P] = used;
    for (int g = 1; g <= used; ++g) {
        anisoflags.sw[P][g] = 1;
        const double x = rec[iso[g]];
        // Six consecutive places per parameter, in the order 11, 22, 33, 12, 13, 23. The derprof
        // columns from 9 on follow the same layout, so the second parameter starts at column 15.
        const int first = phrec::aniso_w + 6 * (g - 1);
        for (int k = 0; k < 6; ++k) {
            const double jitter = 1 + 0.08 * std::sin(3.1 * g + 1.7 * k);
            rec[first + k] = x * (k < 3 ? 1.0 : off[k - 3]) * jitter;
        }
    }
}

// Builds the synthetic phase of a model: twelve reflections over 300 points
// whose windows cover the whole grid, so no window edge crosses a point.
void build(const Model& m)
{
    // Must come first: it clears the wavelengths, radiation settings, global parameters and refine
    // flags that the following lines fill.
    pfx::resetphase(P, m.shape);
    // The grid runs from 20 to 20 + 299 x 0.25 = 94.75 degrees, which leaves room on both sides of
    // the chosen reflections. The point count is also needed by setrefls.
    pfx::setgrid(20.0, 0.25, kPoints);
    wavecount.lambda1 = 1.5406;
    if (m.twowaves) {
        wavecount.count = 2;
        wavecount.lambda2 = 1.5444;
        wavecount.ratio = 0.5;
    }
    // cover the polarization branches across the families
    datasettings.absorb = 1;
    // Families 1 and 2 take polcode 1 and 2, families 3 and 6 the default branch; families 4 and 5
    // switch polarization off through the synchrotron and neutron flags.
    datasettings.polcode = m.fam % 3;
    datasettings.polfrac = 0.8;
    datasettings.synchrotron = m.fam == 4;
    datasettings.neutron = m.fam == 5;
    globpars[globslot::abs1] = 0.15;
    globpars[globslot::abs2] = 0.4;
    phfamily[P] = m.fam;
    for (int k = 0; k < 6; ++k)
        phcells.cell[P][k + 1] = kCells[m.fam][k];
    phasesets.po[P][poval::po1] = 1.1;
    phasesets.po[P][poval::po2] = 0.9;
    phasesets.po[P][poval::po3] = 1.2;
    phasesets.po[P][poval::f02] = 0.2;
    phasesets.po[P][poval::f03] = 0.15;
    setshape(m.shape);
    // The reflection search below and setaniso both read the reciprocal cell, so it has to exist
    // before recompute runs.
    reciprocal(P);

    // twelve reflections spread over 28..88 degrees
    struct H {
        double tth;
        int h, k, l;
    };
    std::vector<H> all;
    const auto& r = phcells.recip[P];
    for (int h = -3; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
            for (int l = -4; l <= 4; ++l) {
                if (h == 0 && k == 0 && l == 0)
                    continue;
                const double invd2 = h * h * r[1] * r[1] + k * k * r[2] * r[2] + l * l * r[3] * r[3] +
                                     2 * h * k * r[1] * r[2] * r[6] + 2 * h * l * r[1] * r[3] * r[5] +
                                     2 * k * l * r[2] * r[3] * r[4];
                const double s = wavecount.lambda1 * std::sqrt(invd2) / 2;
                // No Bragg angle exists once sin(theta) reaches 1, and the arcsine would be
                // undefined above it.
                if (s >= 1)
                    continue;
                const double tth = 2 * std::asin(s) / kDeg;
                if (tth > 28 && tth < 88)
                    all.push_back({tth, h, k, l});
            }
    std::sort(all.begin(), all.end(), [](const H& a, const H& b) {
        // Opposite indices such as h k l and -h -k -l share an angle, so ties are settled by the
        // indices to keep the selection reproducible.
        return a.tth != b.tth ? a.tth < b.tth : std::tie(a.h, a.k, a.l) < std::tie(b.h, b.k, b.l);
    });
    ASSERT_GE(int(all.size()), kRefl);
    pfx::setrefls(P, kRefl);
    for (int i = 1; i <= kRefl; ++i) {
        // Integer division picks twelve entries from the first to the last of the sorted list.
        // With 50 candidates, i = 1 gives entry 0, i = 2 gives 49 / 11 = 4 and i = 12 gives 49. At
        // least twelve candidates are needed for the picks to be distinct.
        const auto& x = all[std::size_t(i - 1) * (all.size() - 1) / (kRefl - 1)];
        ihkl(i, 1, P) = x.h;
        ihkl(i, 2, P) = x.k;
        ihkl(i, 3, P) = x.l;
        ihkl(i, 4, P) = 1 + i % 4;
        setfc(i, 1, P) = 10.0 + 3.0 * std::sin(1.3 * i);
        setfc(i, 7, P) = 1.5;
        // The window is counted in peak widths and multiplied by the factor 1.5 in setfc column 7,
        // so each peak reaches 1500 widths to either side.
        phkl(i, 5, P) = 1000.0;
        auto& pm = pomodel[i];
        for (int k = 1; k <= 3; ++k) {
            pm.e[k] = 0.5 + 0.3 * std::cos(i + 2.0 * k);
            // The synthetic factor depends on theta1 alone; with two wavelengths kappa is zero, so
            // the factor does not vary with angle at all.
            pm.kappa[k] = m.twowaves ? 0.0 : 0.4 * std::sin(0.7 * i + k);
        }
    }
    if (m.aniso)
        setaniso(m.shape);
    recompute();

    // The derivative routines skip groups and parameters that are not switched on, so everything
    // the tests compare is enabled here.
    lsgroups.cell[P] = lsgroups.profile[P] = lsgroups.anisow[P] = lsgroups.anisob[P] = 1;
    lsgroups.atoms[P] = 1;
    lsgroups.poplanes[P] = 3;
    lsgroups.pofracs[P] = 2;
    for (int place = 1; place <= 50; ++place)
        refflags(1, place, P) = 1;
    for (int place = parslot::po1; place <= parslot::f03; ++place)
        refflags(1, place, P) = 1;
    phatomcount[P] = 2;
    // 44 profile columns are 7 width, asymmetry and shape parameters, 1 orientation parameter and
    // 6 x 6 = 36 tensor components.
    allocderivs(kPoints, 44, kRefl, 2, 1);
}

std::vector<double> profilevalues(bool scaled)
{
    // The profile routine adds to derglob without clearing it, so values of an earlier call would
    // otherwise pile up.
    std::fill(derglob.data.begin(), derglob.data.end(), 0.0);
    pfx::profile(P, phasesets.profiletype[P]);
    const double s = scaled ? phasesets.phrecord[P][phrec::scale] : 1.0;
    std::vector<double> y(kPoints);
    for (int j = 1; j <= kPoints; ++j)
        y[j - 1] = s * phprofile(j, P);
    return y;
}

// central difference of the (scaled) profile for a parameter set by set()
std::vector<double> centraldiff(const std::function<void(double)>& set, double base, double eps, bool scaled)
{
    set(base + eps);
    // The setter changes only the parameter itself; without this step the peaks would keep their
    // old positions, Lp, roughness and orientation factors.
    recompute();
    const auto yp = profilevalues(scaled);
    set(base - eps);
    recompute();
    const auto ym = profilevalues(scaled);
    set(base);
    // Restores the reflection tables but does not run the profile again: phkl, phprofile and
    // derglob still belong to base - eps on return. A caller that needs them at the base must call
    // profilevalues first.
    recompute();
    std::vector<double> d(kPoints);
    for (int j = 0; j < kPoints; ++j)
        d[j] = (yp[j] - ym[j]) / (2 * eps);
    return d;
}

// the analytic columns at the base values
void analytic()
{
    profilevalues(true); // derglob and phkl of the base
    for (auto* a : {&derprof, &derps, &derop})
        std::fill(a->data.begin(), a->data.end(), 0.0);
    // Reads phkl as left by the profile call above, so the two must run at the same parameter
    // values.
    pfx::derivs(P, phasesets.profiletype[P]);
}

// Compares whole columns against one tolerance, 1e-6 of the largest magnitude in either. Points
// far from a peak are thus not held to a relative error of their own. A parameter without effect
// gives a zero difference, and then the analytic column must be exactly zero too.
void expectcolumn(const double* col, const std::vector<double>& fd, const std::string& what)
{
    double big = 0, worst = 0;
    int at = 0;
    for (int j = 0; j < kPoints; ++j) {
        big = std::max({big, std::fabs(col[j]), std::fabs(fd[j])});
        if (std::fabs(col[j] - fd[j]) > worst) {
            worst = std::fabs(col[j] - fd[j]);
            at = j + 1;
        }
    }
    // The message is built only on failure, which implies worst > 0 and therefore a valid
    // one-based point in at.
    EXPECT_LE(worst, 1e-6 * big) << what << ": largest magnitude " << big << ", worst point " << at
                                 << " analytic " << col[at - 1] << " difference quotient " << fd[at - 1];
}

std::string label(const Model& m)
{
    return std::string(pfx::shapename(m.shape)) + " family " + std::to_string(m.fam) +
           (m.aniso ? " anisotropic" : " isotropic") + (m.twowaves ? " two wavelengths" : " one wavelength");
}

const int kShapes[] = {profiletype::pearson7, profiletype::gaussian, profiletype::lorentzian,
                       profiletype::pseudovoigt};

TEST(ProfileDerivatives, ProfileAnisotropicOrientationAndGlobalColumns)
{
    for (int shape : kShapes)
        for (bool aniso : {false, true})
            for (bool two : {false, true}) {
                const Model m{shape, 1, aniso, two};
                build(m);
                analytic();
                const std::string tag = label(m);
                auto& rec = phasesets.phrecord[P];
                // place is captured by value because it ends with the call, while rec refers to
                // the global record and outlives the setter.
                auto viarecord = [&](int place) { return [&rec, place](double v) { rec[place] = v; }; };
                // derprof 1-7
                const int places[8] = {0, phrec::w, phrec::v, phrec::u, phrec::asym, phrec::m0, phrec::m1, phrec::m2};
                for (int c = 1; c <= 7; ++c) {
                    const double base = rec[places[c]];
                    // The step is relative to the base but never below 1e-7, so a parameter whose
                    // base is zero, such as u of the Lorentzian, still gets moved.
                    const auto fd = centraldiff(viarecord(places[c]), base, 1e-6 * std::max(std::fabs(base), 0.1), true);
                    expectcolumn(derprof.column(c, P), fd, tag + " derprof " + std::to_string(c));
                }
                // anisotropic tensors
                if (aniso) {
                    // Covers all six tensors even when a shape uses fewer. For the Gaussian,
                    // columns 27 to 44 belong to tensors left switched off.
                    for (int c = 9; c <= 44; ++c) {
                        const int place = phrec::aniso_w + c - 9;
                        const double base = rec[place];
                        const auto fd = centraldiff(viarecord(place), base, 1e-6 * std::max(std::fabs(base), 0.1), true);
                        expectcolumn(derprof.column(c, P), fd, tag + " derprof " + std::to_string(c));
                    }
                }
                // orientation: PO-1 in derprof 8, the others in derop
                auto& po = phasesets.po[P];
                auto viapo = [&](int k) { return [&po, k](double v) { po[k] = v; }; };
                expectcolumn(derprof.column(8, P), centraldiff(viapo(poval::po1), po[poval::po1], 1e-6, true),
                             tag + " derprof 8");
                const int opplace[5] = {0, poval::po2, poval::f02, poval::po3, poval::f03};
                for (int c = 1; c <= 4; ++c)
                    expectcolumn(derop.column(c, P), centraldiff(viapo(opplace[c]), po[opplace[c]], 1e-6, true),
                                 tag + " derop " + std::to_string(c));
                // global columns of the profile routine
                profilevalues(true);
                const std::vector<double> dz(derglob.column(1), derglob.column(1) + kPoints);
                const std::vector<double> da1(derglob.column(2), derglob.column(2) + kPoints);
                const std::vector<double> da2(derglob.column(3), derglob.column(3) + kPoints);
                // The step 2^-20 is a power of two, so doubling it for the 2-theta shift and
                // dividing by 2 eps add no rounding.
                expectcolumn(dz.data(), centraldiff([](double v) { pfx::setzero(v); }, 0.0, std::ldexp(1.0, -20), true),
                             tag + " derglob zero");
                expectcolumn(da1.data(),
                             centraldiff([](double v) { globpars[globslot::abs1] = v; }, 0.15, 1e-6, true),
                             tag + " derglob Abs1");
                expectcolumn(da2.data(),
                             centraldiff([](double v) { globpars[globslot::abs2] = v; }, 0.4, 1e-6, true),
                             tag + " derglob Abs2");
            }
    freereflarrays();
    freederivs();
}

TEST(ProfileDerivatives, CellColumnsOfEveryFamily)
{
    // which parameters each family refines, and which move with them
    const std::vector<std::vector<int>> moves[7] = {
        {},
        {{1}, {2}, {3}, {4}, {5}, {6}},
        {{1}, {2}, {3}, {}, {5}, {}},
        {{1}, {2}, {3}, {}, {}, {}},
        {{1, 2}, {}, {3}, {}, {}, {}},
        {{1, 2}, {}, {3}, {}, {}, {}},
        {{1, 2, 3}, {}, {}, {}, {}, {}},
    };
    for (int shape : kShapes)
        for (int fam = 1; fam <= 6; ++fam)
            for (bool aniso : {false, true})
                for (bool two : {false, true}) {
                    const Model m{shape, fam, aniso, two};
                    build(m);
                    analytic();
                    const std::string tag = label(m);
                    for (int k = 1; k <= 6; ++k) {
                        const auto& moved = moves[fam][k - 1];
                        // A parameter the family fixes, or one that follows another length, must
                        // have an untouched zero column; its share belongs to the leading
                        // parameter.
                        if (moved.empty()) {
                            for (int j = 1; j <= kPoints; ++j)
                                ASSERT_EQ(derps(j, k, P), 0.0) << tag << " fixed parameter " << k;
                            continue;
                        }
                        auto& cell = phcells.cell[P];
                        const double base = cell[k];
                        // Linked lengths move together, so for family 6 the column of the first
                        // length is the rate when all three change at once. Tensors are not
                        // rebuilt here and stay constant while the cell moves.
                        auto set = [&cell, &moved](double v) {
                            for (int q : moved)
                                cell[q] = v;
                        };
                        // Lengths step by a millionth of themselves, angles by 1e-5 degrees, so
                        // the angle columns are rates per degree.
                        const double eps = k <= 3 ? 1e-6 * base : 1e-5;
                        // The differences are taken without the scale factor 2.5 because the derps
                        // columns do not contain it.
                        expectcolumn(derps.column(k, P), centraldiff(set, base, eps, false),
                                     tag + " derps " + std::to_string(k));
                    }
                }
    freereflarrays();
    freederivs();
}

TEST(ProfileDerivatives, AtomicChainIsTheRateWithTheSquaredModulus)
{
    for (int shape : kShapes)
        for (bool two : {false, true}) {
            const Model m{shape, 3, false, two};
            build(m);
            const int r0 = 5;
            Array3<double>* in[5] = {&derxph, &deryph, &derzph, &derbph, &derocph};
            Array3<double>* out[5] = {&derx, &dery, &derz, &derbfac, &derocc};
            const int atom[5] = {1, 1, 2, 2, 1};
            // A unit rate for one atom in one reflection reduces the chain rule to a single term,
            // so the output column must equal the rate of the profile with F^2 of that reflection.
            for (int q = 0; q < 5; ++q)
                (*in[q])(r0, atom[q], P) = 1.0;
            profilevalues(true);
            pfx::atomderivs(P, shape);
            const double F0 = setfc(r0, 1, P);
            // The variable is F^2, hence the square root in the setter. recompute does not write
            // setfc column 1, so the changed value survives until the profile runs.
            const auto fd = centraldiff([r0](double f2) { setfc(r0, 1, P) = std::sqrt(f2); }, F0 * F0, 1e-4, true);
            for (int q = 0; q < 5; ++q) {
                expectcolumn(out[q]->column(atom[q], P), fd, label(m) + " atomic array " + std::to_string(q));
                // With two atoms, 3 - atom is the other one, whose input rates were left at zero.
                const double* other = out[q]->column(3 - atom[q], P);
                EXPECT_TRUE(std::all_of(other, other + kPoints, [](double v) { return v == 0.0; }));
            }
            // nothing without the atoms group
            freederivs();
            // Fresh arrays remove the columns just computed, so a nonzero derx afterwards could
            // come only from the call with the atoms group off.
            allocderivs(kPoints, 44, kRefl, 2, 1);
            for (int q = 0; q < 5; ++q)
                (*in[q])(r0, atom[q], P) = 1.0;
            lsgroups.atoms[P] = 0;
            pfx::atomderivs(P, shape);
            EXPECT_TRUE(std::all_of(derx.data.begin(), derx.data.end(), [](double v) { return v == 0.0; }));
        }
    freereflarrays();
    freederivs();
}

TEST(ProfileDerivatives, FlagsGroupsAndWindows)
{
    for (int shape : kShapes) {
        build({shape, 3, false, false});
        // a cleared refine flag or group switch leaves the column as it was
        refflags(1, parslot::w, P) = 0;
        refflags(1, parslot::cell + 1, P) = 0;
        lsgroups.pofracs[P] = 0;
        profilevalues(true);
        // 0.5 marks untouched entries: a skipped column keeps it, whereas a column cleared or
        // computed by mistake would not.
        std::fill(derprof.data.begin(), derprof.data.end(), 0.5);
        std::fill(derps.data.begin(), derps.data.end(), 0.5);
        std::fill(derop.data.begin(), derop.data.end(), 0.5);
        pfx::derivs(P, shape);
        for (int j = 1; j <= kPoints; ++j) {
            EXPECT_EQ(derprof(j, 1, P), 0.5);
            EXPECT_EQ(derps(j, 2, P), 0.5);
            EXPECT_EQ(derop(j, 2, P), 0.5);
            EXPECT_EQ(derop(j, 4, P), 0.5);
        }
        // Point 150 lies at 20 + 149 x 0.25 = 57.25 degrees, well inside the range of the peaks,
        // and shows that neighbouring columns were still computed.
        EXPECT_NE(derprof(150, 2, P), 0.5);
        EXPECT_NE(derps(150, 1, P), 0.5);
        EXPECT_NE(derop(150, 1, P), 0.5);

        // with ordinary windows every derivative lives exactly where the peaks do
        for (int i = 1; i <= kRefl; ++i)
            phkl(i, 5, P) = 2.0;
        profilevalues(true);
        std::fill(derprof.data.begin(), derprof.data.end(), 0.0);
        // Column 1 was switched off above; it has to be refined again for the comparison with the
        // profile.
        refflags(1, parslot::w, P) = 1;
        pfx::derivs(P, shape);
        for (int j = 1; j <= kPoints; ++j)
            EXPECT_EQ(phprofile(j, P) != 0.0, derprof(j, 1, P) != 0.0) << pfx::shapename(shape) << " point " << j;
    }
    freereflarrays();
    freederivs();
}

} // namespace
