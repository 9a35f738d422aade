// Peak-profile functions: shapes, normalisation, windows and edge cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "profile_fixture.hpp"
#include "stophelp.hpp"

namespace {

// Places one or a few reflections by hand, runs the profile routine and checks the resulting
// pattern, along with the constants the routine leaves in phkl, against closed-form values. single
// does the whole sequence of reset, grid, arrays, reflection, width and profile; cases that need
// other settings repeat that order themselves, because the reset clears the settings and the
// arrays must exist before a reflection is written. State lives in global records and arrays, so
// each call replaces the pattern of the one before, and tests free the reflection arrays when they
// are done.
constexpr double kPi = std::numbers::pi;
constexpr int P = 1; // the phase used

// Gives phase P of the shape a width H at the Bragg angle of tth and the
// shape parameter (m for Pearson VII, eta for pseudo-Voigt).
void setwidth(int shape, double H, double tth, double shp = 0.0)
{
    auto& rec = phasesets.phrecord[P];
    // The Lorentzian width goes as v / cos(theta), so v is the width times the cosine, with theta
    // = tth / 2. The other shapes take H^2 from w: H = 0.25 gives w = 0.0625. A negative H keeps
    // its sign only on the Lorentzian path.
    if (shape == profiletype::lorentzian) {
        rec[phrec::w] = 0.0;
        rec[phrec::v] = H * std::cos(tth * kPi / 360.0);
    } else {
        rec[phrec::w] = H * H;
    }
    rec[phrec::m0] = shp;
}

// One reflection at tth on a grid; returns the profile values.
std::vector<double> single(int shape, double H, double shp, double tth, double tmin, double step, int n,
                           double window = 5.0, double winfactor = 1.0)
{
    // The order matters: the reset clears the record that setwidth fills, setrefls takes the
    // number of points from the grid, and putrefl writes into the arrays setrefls allocates and
    // uses the wavelength.
    pfx::resetphase(P, shape);
    pfx::setgrid(tmin, step, n);
    pfx::setrefls(P, 1);
    pfx::putrefl(P, 1, tth, 1.0, window, winfactor);
    setwidth(shape, H, tth, shp);
    // eta is a mixing fraction, so the pseudo-Voigt gets limits of 0 and 1 instead of the wide
    // ones from the reset.
    if (shape == profiletype::pseudovoigt) {
        phasesets.mixmin[P] = 0.0;
        phasesets.mixmax[P] = 1.0;
    }
    pfx::profile(P, shape);
    // Returns a copy, since phprofile is overwritten by the next call. Index 0 of the result is
    // grid point 1.
    return std::vector<double>(phprofile.column(P), phprofile.column(P) + n);
}

// shp is m for Pearson VII and eta for the pseudo-Voigt; area is the expected integral and matters
// only in the area test.
struct ShapeCase {
    int shape;
    double shp;
    double area;
};

TEST(Profiles, AreaIsOneOverTheWindow)
{
    // grid of H/1000 over +-2000 H, evaluated in chunks of the pattern capacity
    const double H = 0.5, tth = 60.0, step = H / 1000;
    // Four million steps in total. The division is integral, so a capacity that does not divide
    // them would leave out the upper end of the range.
    const int chunk = kMaxPoints, chunks = 4000 * 1000 / chunk;
    const ShapeCase cases[] = {
        {profiletype::pearson7, 2.0, 1.0},
        {profiletype::pearson7, 5.0, 1.0},
        {profiletype::pearson7, 20.0, 1.0},
        {profiletype::gaussian, 0.0, 1.0},
        {profiletype::pseudovoigt, 0.4, 1.0},
        {profiletype::lorentzian, 0.0, 2.0 / kPi * std::atan(4000.0)},
    };
    for (const auto& c : cases) {
        double area = 0;
        for (int k = 0; k < chunks; ++k) {
            // Each chunk starts one step after the last point of the previous one, so no point is
            // counted twice. The peak stays at 60 degrees while the grid moves past it.
            const double t0 = tth - 2000 * H + double(k) * chunk * step;
            // The window of 2000 widths reaches 1000 degrees to each side, exactly the range
            // summed over. Its limit is what cuts the Lorentzian tails.
            const auto y = single(c.shape, H, c.shp, tth, t0, step, chunk, 2000.0);
            for (double v : y)
                area += v * step;
        }
        if (c.shape == profiletype::pseudovoigt) // its Lorentzian part is truncated too
            EXPECT_NEAR(area, 0.6 + 0.4 * 2.0 / kPi * std::atan(4000.0), 1e-5) << pfx::shapename(c.shape);
        else
            EXPECT_NEAR(area, c.area, 1e-5) << pfx::shapename(c.shape) << " m " << c.shp;
    }
    freereflarrays();
}

TEST(Profiles, HalfMaximumAtHalfWidth)
{
    // H = 0.25 and a step of 0.125 put grid points at Delta = 0 and +-H/2
    const ShapeCase cases[] = {{profiletype::pearson7, 2.5, 0}, {profiletype::gaussian, 0, 0},
                               {profiletype::lorentzian, 0, 0}, {profiletype::pseudovoigt, 0.3, 0}};
    for (const auto& c : cases) {
        const auto y = single(c.shape, 0.25, c.shp, 40.0, 35.0, 0.125, 81);
        const int j0 = 40; // 35 + 40 x 0.125 = 40.0 (0-based index)
        // Neighbouring points are 0.125 = H / 2 from the peak, where a curve whose full width at
        // half maximum is H must have fallen to one half. All these grid values are exact in
        // binary.
        EXPECT_NEAR(y[j0 - 1] / y[j0], 0.5, 1e-9) << pfx::shapename(c.shape);
        EXPECT_NEAR(y[j0 + 1] / y[j0], 0.5, 1e-9) << pfx::shapename(c.shape);
    }
    freereflarrays();
}

TEST(Profiles, LimitingShapesAgree)
{
    const double H = 0.3, tth = 50.0, tmin = 48.5, step = 0.01;
    const int n = 301;
    const auto lor = single(profiletype::lorentzian, H, 0, tth, tmin, step, n);
    const auto gau = single(profiletype::gaussian, H, 0, tth, tmin, step, n);
    const auto p1 = single(profiletype::pearson7, H, 1.0, tth, tmin, step, n);
    const auto pbig = single(profiletype::pearson7, H, 1e6, tth, tmin, step, n);
    const auto v0 = single(profiletype::pseudovoigt, H, 0.0, tth, tmin, step, n);
    const auto v1 = single(profiletype::pseudovoigt, H, 1.0, tth, tmin, step, n);
    for (int j = 0; j < n; ++j) {
        const double dl = tmin + j * step - tth;
        EXPECT_NEAR(p1[j], lor[j], 1e-12 * lor[j]) << "m = 1 at " << dl;
        // Pearson VII approaches the Gaussian with a relative gap of about x^2 / (2m), where x = 4
        // ln 2 (dl / H)^2. At two widths x is 11.1 and the gap 6e-5, under the 1e-4 allowed; at
        // the grid ends, five widths out, it would be about 2.4e-3.
        if (std::fabs(dl) <= 2 * H) {
            EXPECT_NEAR(pbig[j], gau[j], 1e-4 * gau[j]) << "m = 1e6 at " << dl;
        }
        // The tolerance is tied to the profile's first value plus a small absolute term, because
        // the Gaussian is practically zero in the tails and a relative test would have nothing to
        // measure.
        EXPECT_NEAR(v0[j], gau[j], 1e-14 * gau[0] + 1e-14) << "eta = 0 at " << dl;
        EXPECT_NEAR(v1[j], lor[j], 1e-14 * lor[0]) << "eta = 1 at " << dl;
    }
    freereflarrays();
}

TEST(Profiles, PearsonSevenNormalisationRatio)
{
    // R is Gamma(m) / Gamma(m - 1/2): for m = 1 it is 1 / sqrt(pi) = 0.5642, for m = 2 it is 1 /
    // 0.8862 = 1.1284. dR is its derivative by m, R times the difference of the two digamma
    // values; NAN marks rows where it is not checked.
    const struct {
        double m, R, dR;
    } cases[] = {{1.0, 0.5641895835, NAN},  {1.5, 0.8862269255, 0.5438824615}, {2.0, 1.1283791671, NAN},
                 {10.0, 3.0419357094, 0.1643092833}, {20.0, 4.3876671206, NAN}};
    for (const auto& c : cases) {
        // The returned pattern is not needed; the call is made for phkl, where Pearson VII leaves
        // R in column 1 and dR/dm in column 2.
        single(profiletype::pearson7, 0.2, c.m, 40.0, 39.0, 0.05, 41);
        EXPECT_NEAR(phkl(1, 1, P), c.R, 1e-9) << c.m;
        if (!std::isnan(c.dR)) {
            EXPECT_NEAR(phkl(1, 2, P), c.dR, 1e-9) << c.m;
        }
    }
    freereflarrays();
}

TEST(ProfilesDeathTest, DigammaPoleEndsTheRun)
{
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of continuing from a fork of the current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // m0 = 0.3 clamped up to the mixing minimum 0.5: m - 1/2 = 0
    EXPECT_EXIT(
        asmain([&] {
            // The exit assertion matches its pattern against standard error only, so standard
            // output is redirected there before the run.
            dup2(2, 1); // the listing line goes to standard output
            pfx::resetphase(P, profiletype::pearson7);
            pfx::setgrid(39.0, 0.05, 41);
            pfx::setrefls(P, 1);
            pfx::putrefl(P, 1, 40.0);
            phasesets.phrecord[P][phrec::w] = 0.04;
            phasesets.phrecord[P][phrec::m0] = 0.3;
            // Set by hand rather than through single, which would leave the lower limit at 0 and
            // let m0 = 0.3 pass unclamped.
            phasesets.mixmin[P] = 0.5;
            phasesets.mixmax[P] = 20.0;
            pfx::profile(P, profiletype::pearson7);
        }),
        testing::ExitedWithCode(1), "ERROR IN MMPSI");
}

// Returns the zero-based index of the first point with any contribution, or -1 for an empty
// pattern. The exact comparison works because points outside all windows stay at exactly 0, and so
// the index marks the window edge.
int firstnonzero(const std::vector<double>& y)
{
    for (std::size_t j = 0; j < y.size(); ++j)
        if (y[j] != 0.0)
            return int(j);
    return -1;
}

int lastnonzero(const std::vector<double>& y)
{
    for (int j = int(y.size()) - 1; j >= 0; --j)
        if (y[j] != 0.0)
            return j;
    return -1;
}

const int kShapes[] = {profiletype::pearson7, profiletype::gaussian, profiletype::lorentzian,
                       profiletype::pseudovoigt};

TEST(Profiles, EdgeCases)
{
    // Each entry pairs a description with a self-contained run that resets the phase itself, so
    // entries do not depend on their order.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"zero reflections leave a zero row and derglob unchanged",
         [] {
             for (int s : kShapes) {
                 pfx::resetphase(P, s);
                 pfx::setgrid(30, 0.1, 50);
                 // The helper still allocates room for one reflection but records a count of zero,
                 // so the routine runs with valid arrays and nothing to add.
                 pfx::setrefls(P, 0);
                 // The two fill values separate two behaviours: the profile row is cleared on
                 // every call, so 7.0 must vanish, while derglob is only added to, so 3.0 must
                 // remain.
                 std::fill(phprofile.column(P), phprofile.column(P) + 50, 7.0);
                 std::fill(derglob.data.begin(), derglob.data.end(), 3.0);
                 pfx::profile(P, s);
                 for (int j = 1; j <= 50; ++j) {
                     EXPECT_EQ(phprofile(j, P), 0.0);
                     for (int c = 1; c <= 3; ++c)
                         EXPECT_EQ(derglob(j, c), 3.0);
                 }
             }
         }},
        {"one-point window: Pearson VII adds nothing, the others add",
         [] {
             for (int s : kShapes) {
                 // H = 0.01 (clamped), half-width 0.05 around a grid point, step 0.125
                 const auto y = single(s, 0.0, s == profiletype::pearson7 ? 2.0 : 0.5, 40.0, 35.0, 0.125, 81);
                 if (s == profiletype::lorentzian)
                     continue; // width 0 is its own case below
                 // The window of 0.05 is narrower than the step of 0.125, leaving only the point
                 // at 40.0, index 40. Pearson VII requires more than one point in the window and
                 // skips the reflection.
                 const int nz = firstnonzero(y);
                 if (s == profiletype::pearson7) {
                     EXPECT_EQ(nz, -1);
                 } else {
                     EXPECT_EQ(nz, 40) << pfx::shapename(s);
                     EXPECT_EQ(lastnonzero(y), 40) << pfx::shapename(s);
                 }
             }
             // Width 0.01 is passed directly because the window of a Lorentzian follows the
             // unclamped width; with 5 widths it gives the same half-width of 0.05.
             const auto y = single(profiletype::lorentzian, 0.01, 0, 40.0, 35.0, 0.125, 81);
             EXPECT_EQ(firstnonzero(y), 40);
             EXPECT_EQ(lastnonzero(y), 40);
         }},
        {"the strongest reflection's window is twice as wide; exact and inexact lower ends",
         [] {
             for (int s : kShapes) {
                 // H = 0.25, 2 FWHM: D = 0.5 starts on a grid point, D = 1.0 too
                 const auto y1 = single(s, 0.25, 2.0, 40.0, 35.0, 0.125, 81, 2.0, 1.0);
                 const auto y2 = single(s, 0.25, 2.0, 40.0, 35.0, 0.125, 81, 2.0, 2.0);
                 // A half-width of 0.5 is 4 steps, so points 36 to 44 around index 40 are filled,
                 // both ends included. The factor 2 makes it 8 steps, 32 to 48.
                 EXPECT_EQ(firstnonzero(y1), 36) << pfx::shapename(s);
                 EXPECT_EQ(lastnonzero(y1), 44) << pfx::shapename(s);
                 EXPECT_EQ(firstnonzero(y2), 32) << pfx::shapename(s);
                 EXPECT_EQ(lastnonzero(y2), 48) << pfx::shapename(s);
                 // D = 0.45: lo = 39.55 lies between points; the next one above is first
                 const auto y3 = single(s, 0.25, 2.0, 40.0, 35.0, 0.125, 81, 1.8, 1.0);
                 // 0.45 / 0.125 = 3.6, so only three whole steps fit on each side of index 40.
                 EXPECT_EQ(firstnonzero(y3), 37) << pfx::shapename(s);
                 EXPECT_EQ(lastnonzero(y3), 43) << pfx::shapename(s);
             }
         }},
        {"u = v = w = 0 gives H = 0.01; a huge u gives H^2 = 10",
         [] {
             single(profiletype::gaussian, 0.0, 0, 40.0, 35.0, 0.125, 81);
             // For the Gaussian, phkl column 1 is the height sqrt(4 ln 2 / pi) / H, here 93.9, and
             // column 2 the exponent constant 4 ln 2 / H^2, here 27726. Both show that H was
             // raised to 0.01.
             EXPECT_NEAR(phkl(1, 1, P), std::sqrt(4 * std::log(2.0) / kPi) / 0.01, 1e-9);
             EXPECT_NEAR(phkl(1, 2, P), 4 * std::log(2.0) / 0.0001, 1e-6);
             single(profiletype::pearson7, 0.0, 1.0, 40.0, 35.0, 0.125, 81);
             EXPECT_NEAR(phkl(1, 4, P), 4.0 / 0.0001, 1e-6); // m = 1: C4 = 4/H^2
             single(profiletype::pseudovoigt, 0.0, 0.5, 40.0, 35.0, 0.125, 81);
             // Column 3 of phkl is the Lorentzian height 2 / (pi H), about 63.7 at H = 0.01.
             EXPECT_NEAR(phkl(1, 3, P), 2.0 / kPi / 0.01, 1e-9);
             pfx::resetphase(P, profiletype::gaussian);
             pfx::setgrid(35.0, 0.125, 81);
             pfx::setrefls(P, 1);
             pfx::putrefl(P, 1, 40.0);
             phasesets.phrecord[P][phrec::u] = 1e6;
             pfx::profile(P, profiletype::gaussian);
             // The cap acts on H^2, not on H: the constant becomes 2.7726 / 10 = 0.277.
             EXPECT_NEAR(phkl(1, 2, P), 4 * std::log(2.0) / 10.0, 1e-12);
         }},
        {"Lorentzian of width 0.005: clamped CL, unclamped height and window",
         [] {
             // window 0.005 x 20 = 0.1 around 40.0 on a step of 0.0625: 39.9375 .. 40.0625
             const auto y = single(profiletype::lorentzian, 0.005, 0, 40.0, 39.0, 0.0625, 33, 20.0);
             // The constant in the denominator uses the clamped width, 4 / 0.01^2 = 40000, whereas
             // the height 2 / (pi x 0.005) = 127.3 and the window keep 0.005.
             EXPECT_NEAR(phkl(1, 4, P), 40000.0, 1e-6);
             EXPECT_NEAR(phkl(1, 3, P), 2.0 / kPi / 0.005, 1e-6);
             // 0.1 / 0.0625 = 1.6, so one point on each side of index 16, which lies at 40.0
             // degrees.
             EXPECT_EQ(firstnonzero(y), 15);
             EXPECT_EQ(lastnonzero(y), 17);
             EXPECT_NEAR(y[16], 2.0 / kPi / 0.005, 1e-6);
         }},
        {"a negative Lorentzian width adds nothing",
         [] {
             const auto y = single(profiletype::lorentzian, -0.2, 0, 40.0, 35.0, 0.125, 81);
             EXPECT_EQ(firstnonzero(y), -1);
         }},
        {"Asym = 0: symmetric profile, odd zero-shift derivative",
         [] {
             for (int s : kShapes) {
                 single(s, 0.3, s == profiletype::pearson7 ? 3.0 : 0.5, 40.0, 35.0, 0.125, 81);
                 // Twelve steps of 0.125 are 1.5 degrees, the window of 5 widths of 0.3. Point 41
                 // is the peak in one-based numbering.
                 for (int k = 1; k <= 12; ++k) {
                     EXPECT_NEAR(phprofile(41 + k, P), phprofile(41 - k, P), 1e-14 * phprofile(41, P));
                     EXPECT_NEAR(derglob(41 + k, 1), -derglob(41 - k, 1), 1e-12 * std::fabs(derglob(42, 1)));
                 }
                 // Shifting the zero moves the pattern sideways, so at the top of a symmetric peak
                 // the rate is exactly zero.
                 EXPECT_EQ(derglob(41, 1), 0.0);
             }
         }},
        {"the shape parameter clamped at the lower limit",
         [] {
             pfx::resetphase(P, profiletype::pearson7);
             pfx::setgrid(35.0, 0.125, 81);
             pfx::setrefls(P, 2);
             pfx::putrefl(P, 1, 38.0);
             pfx::putrefl(P, 2, 42.0);
             phasesets.phrecord[P][phrec::w] = 0.04;
             phasesets.phrecord[P][phrec::m0] = 0.6;
             phasesets.phrecord[P][phrec::m1] = 0.1;
             // With m0 = 0.6 and m1 = 0.1 the parameter falls below 1.5 at both peaks, so both
             // must end up with the same ratio R(1.5).
             phasesets.mixmin[P] = 1.5;
             phasesets.mixmax[P] = 20.0;
             pfx::profile(P, profiletype::pearson7);
             for (int i = 1; i <= 2; ++i)
                 EXPECT_NEAR(phkl(i, 1, P), 0.8862269255, 1e-9); // R(1.5)
         }},
        {"one and two wavelengths",
         [] {
             for (int s : kShapes) {
                 const double shp = s == profiletype::pearson7 ? 2.0 : 0.5;
                 auto setup = [&](double tth1, int waves) {
                     pfx::resetphase(P, s);
                     pfx::setgrid(35.0, 0.125, 81);
                     pfx::setrefls(P, 1);
                     pfx::putrefl(P, 1, tth1);
                     // These second-wave values are written in every run but take effect only when
                     // the wavelength count is 2, so the runs with count 0 are plain single peaks.
                     setfc(1, 5, P) = 41.0;   // second wavelength
                     setfc(1, 6, P) = 0.8;    // its Lp
                     setfc1(1, 15, P) = 0.9;  // its roughness factor
                     setwidth(s, 0.2, 40.0, shp);
                     // Without this term the Gaussian would have the same width at 40 and 41
                     // degrees, and the last comparison of this case could not tell the two passes
                     // apart.
                     phasesets.phrecord[P][phrec::u] = 0.05; // the width changes with the angle
                     phasesets.mixmax[P] = s == profiletype::pseudovoigt ? 1.0 : 1e7;
                     wavecount.count = waves;
                     wavecount.lambda2 = 1.5444;
                     wavecount.ratio = 0.5;
                     pfx::profile(P, s);
                     return std::vector<double>(phprofile.column(P), phprofile.column(P) + 81);
                 };
                 const auto one = setup(40.0, 0);
                 // The sum lets one expression serve every shape: the width constant sits in
                 // column 2 for the Gaussian and in column 4 for the Lorentzian and Pearson VII.
                 const double c4one = phkl(1, 2, P) + phkl(1, 4, P);
                 const auto at41 = setup(41.0, 0);
                 const double c4at41 = phkl(1, 2, P) + phkl(1, 4, P);
                 const auto two = setup(40.0, 2);
                 // the second peak carries ratio x Lp2 x SR2 = 0.36
                 for (int j = 0; j < 81; ++j)
                     EXPECT_NEAR(two[j], one[j] + 0.36 * at41[j], 1e-12 * one[40]) << pfx::shapename(s) << j;
                 // The second wavelength is processed last and overwrites the constants in phkl,
                 // so they must equal those of a single peak at 41.0, bit for bit.
                 EXPECT_EQ(phkl(1, 2, P) + phkl(1, 4, P), c4at41) << "constants of the second pass";
                 EXPECT_NE(c4at41, c4one);
             }
         }},
        {"a window wholly outside the grid adds nothing",
         [] {
             for (int s : kShapes) {
                 const double shp = s == profiletype::pearson7 ? 2.0 : 0.5;
                 // the windows end 0.05 below the first point and begin 0.05 above the last
                 EXPECT_EQ(firstnonzero(single(s, 0.1, shp, 34.75, 35.0, 0.125, 81, 2.0)), -1);
                 // The half-width is 2 x 0.1 = 0.2 degrees and the grid ends at 45.0, so the
                 // window starts at 45.05.
                 EXPECT_EQ(firstnonzero(single(s, 0.1, shp, 45.25, 35.0, 0.125, 81, 2.0)), -1);
             }
         }},
        {"setfc columns 2 and 5 and the 2-theta limits are restored exactly",
         [] {
             for (int s : kShapes) {
                 pfx::resetphase(P, s);
                 // A step of 0.013 and a zero shift of 0.0371 have no exact binary form, so
                 // undoing a shift by arithmetic could leave a difference in the last bit, which
                 // the exact comparisons below would catch.
                 pfx::setgrid(35.1, 0.013, 700, 0.0371);
                 pfx::setrefls(P, 3);
                 for (int i = 1; i <= 3; ++i) {
                     pfx::putrefl(P, i, 36.0 + 2.1 * i);
                     setfc(i, 5, P) = 36.1 + 2.1 * i;
                 }
                 setwidth(s, 0.1, 40.0, s == profiletype::pearson7 ? 2.0 : 0.5);
                 wavecount.count = 2;
                 wavecount.lambda2 = 1.5444;
                 wavecount.ratio = 0.5;
                 // Copies the whole table, so a stray write to any other column is noticed as well
                 // as one to columns 2 and 5.
                 const auto before = setfc.data;
                 const double lo = patarrays.tthmin, hi = patarrays.tthmax;
                 pfx::profile(P, s);
                 EXPECT_EQ(setfc.data, before);
                 EXPECT_EQ(patarrays.tthmin, lo);
                 EXPECT_EQ(patarrays.tthmax, hi);
             }
         }},
    };
    for (const auto& [name, run] : cases) {
        // Adds the description to failure messages, as the expectations inside the lambdas do not
        // name their case. A failed one does not stop the remaining entries.
        SCOPED_TRACE(name);
        run();
    }
    freereflarrays();
}

} // namespace
