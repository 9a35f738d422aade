// Sorting the reflections of every phase by 2-theta (sortrefD) and the
// overlap groups of the last phase after that sort (ovlgroups).
#include <gtest/gtest.h>

#include "lssynth.hpp"
#include "runhelp.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/sortrefl.hpp"
#include "records/workarrays.hpp"
#include "platform/recio.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Reflection i of phase p has the tag 100 p + i; every carried word is the
// tag plus a column mark, every word that is not carried marks its place.
double tag(int p, int i) { return 100.0 * p + i; }

// Lorentz-polarisation factor of an unpolarised X-ray beam at 2-theta t.
double lp(double t)
{
    const double th = t * kDeg / 2;
    const double c = std::cos(2 * th);
    return (1 + c * c) / 2 / (std::sin(th) * std::sin(2 * th));
}

// Three phases whose reflections interleave in 2-theta, none in order.
const std::vector<std::vector<double>> kTth = {
    {},
    {30.0, 10.0, 50.0, 20.5},
    {25.0, 5.0},
    {40.0, 20.0, 15.0, 60.0, 20.04},
};

void loadphases()
{
    wavecount.count = 2;
    wavecount.lambda1 = 1.540598;
    wavecount.lambda2 = 1.544426;
    datasettings.neutron = 0;
    datasettings.synchrotron = 0;
    datasettings.polcode = 0;
    nphasework = NPhaseWork{};
    nphasework.nphase = 3;
    allocreflarrays(5, 3, 1);
    for (int p = 1; p <= 3; ++p) {
        const auto& t = kTth[std::size_t(p)];
        nphasework.nrefl[std::size_t(p)] = int(t.size());
        for (int i = 1; i <= int(t.size()); ++i) {
            const double g = tag(p, i);
            for (int c = 1; c <= 3; ++c) ihkl(i, c, p) = int(g) * 10 + c;
            ihkl(i, 4, p) = 1 + i % 3;
            setfc(i, 1, p) = g + 0.01;
            setfc(i, 2, p) = t[std::size_t(i - 1)];
            const double s = std::sin(t[std::size_t(i - 1)] * kDeg / 2) / wavecount.lambda1;
            setfc(i, 3, p) = s * s;
            setfc(i, 7, p) = g + 0.07;
            setfc1(i, 1, p) = g + 0.11;
            setfc1(i, 10, p) = g + 0.20;
            setfc1(i, 13, p) = g + 0.23;
            setfc1(i, 2, p) = -g; // not carried
            fobs(i, 5, p) = g + 0.35;
            fobs(i, 1, p) = 1.0 + i; // not carried
            reflwidths.fwhm[std::size_t(p)][std::size_t(i)] = 0.1;
        }
    }
}

// Original places of phase p's reflections in ascending 2-theta.
std::vector<int> ascending(int p)
{
    const auto& t = kTth[std::size_t(p)];
    std::vector<int> order(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) order[i] = int(i) + 1;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return t[std::size_t(a - 1)] < t[std::size_t(b - 1)]; });
    return order;
}

} // namespace

TEST(SortrefD, ThreePhasesEachGetTheirOwnReflectionsInAscendingTwoTheta)
{
    loadphases();
    int count = 0;
    sortrefD(ihkl, setfc, setfc1, fobs, count);
    EXPECT_EQ(count, 11);
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const std::vector<int> order = ascending(p);
        ASSERT_EQ(nphasework.nrefl[std::size_t(p)], int(order.size()));
        for (int i = 1; i <= int(order.size()); ++i) {
            const int from = order[std::size_t(i - 1)];
            const double g = tag(p, from);
            const double t = kTth[std::size_t(p)][std::size_t(from - 1)];
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(ihkl(i, c, p), int(g) * 10 + c);
            EXPECT_EQ(ihkl(i, 4, p), 1 + from % 3);
            EXPECT_EQ(setfc(i, 1, p), g + 0.01);
            EXPECT_EQ(setfc(i, 2, p), t);
            EXPECT_EQ(setfc(i, 7, p), g + 0.07);
            EXPECT_EQ(setfc1(i, 1, p), g + 0.11);
            EXPECT_EQ(setfc1(i, 10, p), g + 0.20);
            EXPECT_EQ(setfc1(i, 13, p), g + 0.23);
            EXPECT_EQ(fobs(i, 5, p), g + 0.35);
            // words that do not travel stay at their place
            EXPECT_EQ(setfc1(i, 2, p), -tag(p, i));
            EXPECT_EQ(fobs(i, 1, p), 1.0 + i);
            // second wavelength and Lorentz-polarisation recomputed
            const double t2 = 2 * std::asin(std::sin(t * kDeg / 2) * wavecount.lambda2 / wavecount.lambda1) / kDeg;
            EXPECT_NEAR(setfc(i, 5, p), t2, 1e-9);
            EXPECT_NEAR(setfc(i, 4, p), lp(t), 1e-9 * lp(t));
            EXPECT_NEAR(setfc(i, 6, p), lp(t2), 1e-9 * lp(t2));
        }
    }
}

TEST(Ovlgroups, SortsThenSharesTheLastPhasesGroups)
{
    loadphases();
    // phase 3 without atoms: every Fcalc is zero, so a group shares by
    // multiplicity; 20.0 and 20.04 (widths 0.1) form a group, the others not
    lssynth::makegroup(3, "p 1");
    phcontents.ph[3].ntypes = 0;
    phatoms.ph[3].natoms = 0;
    for (int i = 1; i <= 5; ++i) fobs(i, 1, 3) = 1.0 + i;
    ovlgroups(ihkl, setfc, setfc1, fobs);
    // sorted 2-theta: 15 (was 3), 20 (2), 20.04 (5), 40 (1), 60 (4); the
    // Fobs column stays by place (2 to 6), so places 2 and 3 share 3 and 4
    const int m2 = ihkl(2, 4, 3), m3 = ihkl(3, 4, 3);
    const double shared = std::sqrt((m2 * 3.0 * 3.0 + m3 * 4.0 * 4.0) / (m2 + m3));
    const double expected[] = {2.0, shared, shared, 5.0, 6.0};
    const double tth[] = {15, 20, 20.04, 40, 60};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(setfc(i, 2, 3), tth[i - 1]) << i;
        EXPECT_NEAR(fobs(i, 1, 3), expected[i - 1], 1e-12) << i;
    }
    // the other phases are sorted but not grouped
    for (int p = 1; p <= 2; ++p)
        for (int i = 1; i <= nphasework.nrefl[std::size_t(p)]; ++i) EXPECT_EQ(fobs(i, 1, p), 1.0 + i);
}

TEST(SortrefD, MoreReflectionsThanTheSortBufferEndTheRunInError)
{
    runhelp::Sandbox box;
    const runhelp::Outcome o = box.fork(
        [] {
            recio::openunit(6, "over.lst", recio::Status::unknown, recio::Form::formatted);
            nphasework = NPhaseWork{};
            nphasework.nphase = 6;
            for (int p = 1; p <= 5; ++p) nphasework.nrefl[std::size_t(p)] = 5000;
            nphasework.nrefl[6] = 1; // 25001 in all
            int count = 0;
            sortrefD(ihkl, setfc, setfc1, fobs, count);
        },
        box.home);
    EXPECT_EQ(o.exitcode, 1);
    const std::vector<std::string> expected = {" OVERFLOW in sortrefD", "", "", " Vardel ends in error"};
    EXPECT_EQ(box.listing("over.lst"), expected);
}
