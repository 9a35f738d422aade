// Shell sort exchange order, the reflection-table sort and the sharing of
// observed intensity in overlap groups.
#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <cmath>
#include <vector>

#include "records/datasettings.hpp"
#include "engine/sortrefl.hpp"
#include "platform/recio.hpp"
#include "records/workarrays.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "records/workstore.hpp"

// Every row carries its starting position as id and 100 plus that id as filler, so the result
// shows which row went where and whether its words stayed together. Shell sort does not keep equal
// keys in their starting order, so the exact id sequence pins the order of exchanges and not just
// the sorting of the keys.
TEST(Shellsort, ExactOrderWithTies)
{
    // rows of (key, id, filler) starting at word 4 of the buffer
    const double keys[] = {3, 1, 3, 2, 1, 3, 2};
    struct Case {
        int key;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {1, {2, 5, 4, 7, 3, 6, 1}},  // ascending; not the stable order 2 5 4 7 1 3 6
        {-1, {1, 3, 6, 4, 7, 2, 5}}, // descending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Row r takes words 4 + 3r to 6 + 3r, so seven rows fill words 4 to 24. The marks in words
        // 3 and 25 sit right against them and show an index that runs one word too far on either
        // side.
        sortbuf[1] = sortbuf[2] = sortbuf[3] = -5;
        for (int r = 0; r < 7; ++r) {
            sortbuf[4 + 3 * r] = keys[r];
            sortbuf[5 + 3 * r] = r + 1;
            sortbuf[6 + 3 * r] = 100 + r + 1;
        }
        sortbuf[4 + 3 * 7] = -9;
        // The arguments are the first word of the first row, the number of rows, the words per row
        // and the key word within a row, counted from 1. A negative key word sorts in descending
        // order.
        shellsort(4, 7, 3, c.key);
        std::vector<int> ids;
        for (int r = 0; r < 7; ++r) {
            ids.push_back(int(sortbuf[5 + 3 * r]));
            EXPECT_EQ(sortbuf[6 + 3 * r], 100 + sortbuf[5 + 3 * r]); // whole rows move
            EXPECT_EQ(sortbuf[4 + 3 * r], keys[ids.back() - 1]);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(sortbuf[3], -5); // words outside the rows untouched
        EXPECT_EQ(sortbuf[4 + 3 * 7], -9);
    }
}

TEST(Shellsort, SingleRowAndKeyWord)
{
    sortbuf[1] = 9;
    sortbuf[2] = 1;
    shellsort(1, 1, 2, 1);
    EXPECT_EQ(sortbuf[1], 9);
    // sorting on the second word of each row
    const double rows[] = {0, 5, 1, 4, 2, 3, 3, 2};
    for (int i = 0; i < 8; ++i) sortbuf[i + 1] = rows[i];
    // The four rows are (0,5), (1,4), (2,3) and (3,2). They already ascend in their first word, so
    // only a sort on the second word turns them round to (3,2), (2,3), (1,4), (0,5).
    shellsort(1, 4, 2, 2);
    const double want[] = {3, 2, 2, 3, 1, 4, 0, 5};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sortbuf[i + 1], want[i]);
}

TEST(Sortticks, SortsOnTwoThetaAndLeavesColumnFive)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 2;
    nphasework.nrefl[1] = 2;
    nphasework.nrefl[2] = 1;
    wavecount.count = 2; // six rows: each reflection has a second-wavelength copy
    const double tth[] = {30.0, 10.0, 20.0, 30.1, 10.1, 20.1};
    for (int r = 1; r <= 6; ++r) {
        // The value 100 r + c names its own row and column, for example 305 for row 3, column 5.
        // Column 12 is then overwritten with the 2-theta that serves as the sort key.
        for (int c = 1; c <= 13; ++c) reftable(r, c) = 100 * r + c;
        reftable(r, 12) = tth[r - 1];
    }
    // This is smaller than every key in use, so row 7 would move to the front if the sort took in
    // more than the (2 + 1) x 2 = 6 rows.
    reftable(7, 12) = 1.0; // beyond the rows
    sortticks();
    // The wavelength count is global and would otherwise stay at 2 for the tests that run after
    // this one.
    wavecount.count = 0;
    const int order[] = {2, 5, 3, 6, 1, 4};
    for (int r = 1; r <= 6; ++r) {
        const int from = order[r - 1];
        EXPECT_EQ(reftable(r, 12), tth[from - 1]) << r;
        for (int c : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13}) EXPECT_EQ(reftable(r, c), 100 * from + c) << r << " " << c;
        EXPECT_EQ(reftable(r, 5), 100 * r + 5) << r;
    }
    EXPECT_EQ(reftable(7, 12), 1.0);
}

namespace {

struct Refl {
    double tth;
    int mult;
    double fcalc, fobs, fwhm;
};

// Phase 1 of the work arrays holds the given reflections.
void loadphase(const std::vector<Refl>& refl)
{
    const int n = int(refl.size());
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    nphasework.nrefl[1] = n;
    ihkl.allocate(n, 4, 1);
    setfc.allocate(n, 7, 1);
    fobs.allocate(n, 5, 1);
    for (int i = 1; i <= n; ++i) {
        const Refl& r = refl[std::size_t(i - 1)];
        ihkl(i, 4, 1) = r.mult;
        setfc(i, 1, 1) = r.fcalc;
        setfc(i, 2, 1) = r.tth;
        fobs(i, 1, 1) = r.fobs;
        reflwidths.fwhm[1][std::size_t(i)] = r.fwhm;
    }
}

} // namespace

// A reflection joins the group of the one before it when their distance is at most 0.8 times the
// width of that earlier one. In the first case the sum of mult times Fcalc squared is 2*1 + 4*4 =
// 18, so the total of 22 gives Fobs squared of 1*22/18 and 4*22/18. When every Fcalc is zero that
// sum cannot divide, and the multiplicities 2 + 4 = 6 take its place.
TEST(Ovlshare, GroupsAndSharing)
{
    struct Case {
        const char* what;
        std::vector<Refl> refl;
        std::vector<double> fobs; // expected Fobs after sharing
    };
    // two reflections of mult 2 and 4 with Fobs 3 and 1: total 2*9 + 4*1 = 22
    const Case cases[] = {
        {"0.05 apart with FWHM 0.1 share by Fcalc^2", {{20.0, 2, 1.0, 3.0, 0.1}, {20.05, 4, 2.0, 1.0, 0.1}},
         {std::sqrt(1 * 22.0 / 18.0), std::sqrt(4 * 22.0 / 18.0)}},
        {"0.09 apart stay single", {{20.0, 2, 1.0, 3.0, 0.1}, {20.09, 4, 2.0, 1.0, 0.1}}, {3.0, 1.0}},
        {"all Fcalc zero share by multiplicity", {{20.0, 2, 0.0, 3.0, 0.1}, {20.05, 4, 0.0, 1.0, 0.1}},
         {std::sqrt(22.0 / 6), std::sqrt(22.0 / 6)}},
        {"a single reflection keeps its Fobs", {{20.0, 6, 5.0, 2.5, 0.1}}, {2.5}},
        {"the previous width decides", {{20.0, 1, 1.0, 1.0, 0.2}, {20.15, 1, 1.0, 1.0, 0.01}, {20.16, 1, 1.0, 4.0, 0.1}},
         {1.0, 1.0, 4.0}}, // 0.15 <= 0.8 x 0.2 joins; 0.01 > 0.8 x 0.01 does not
        {"the last reflection starts its own group", {{20.0, 1, 1.0, 2.0, 0.1}, {21.0, 3, 1.0, 7.0, 0.1}}, {2.0, 7.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sharing overwrites Fobs in place, so each case loads its own reflections first.
        loadphase(c.refl);
        ovlshare(1, ihkl, setfc, fobs);
        for (std::size_t i = 0; i < c.fobs.size(); ++i)
            EXPECT_NEAR(fobs(int(i) + 1, 1, 1), c.fobs[i], 1e-12) << "reflection " << i + 1;
    }
}

TEST(Ovlshare, EveryGroupKeepsItsSumOfMultTimesFobsSquared)
{
    // a chain of 12 reflections with mixed spacing and widths
    std::vector<Refl> refl;
    double t = 15.0;
    for (int i = 0; i < 12; ++i) {
        refl.push_back({t, 1 + i % 4, 0.5 + (i * 7 % 5), 1.0 + i * 0.3, 0.1});
        // The wide step follows reflections 1, 4, 7 and 10, so the groups are 1, 2 to 4, 5 to 7, 8
        // to 10 and 11 to 12.
        t += (i % 3 == 0) ? 0.2 : 0.05;
    }
    loadphase(refl);
    ovlshare(1, ihkl, setfc, fobs);
    // groups by the rule: steps of 0.05 join (<= 0.08), 0.2 does not
    std::size_t start = 0;
    // The index runs one past the last reflection so that the final group is closed and compared
    // too. The bound is tested before refl[i] is read.
    for (std::size_t i = 1; i <= refl.size(); ++i) {
        // The small allowance absorbs the rounding that builds up in t through repeated addition.
        if (i < refl.size() && refl[i].tth - refl[i - 1].tth <= 0.08 + 1e-9) continue;
        double before = 0, after = 0;
        for (std::size_t j = start; j < i; ++j) {
            before += refl[j].mult * refl[j].fobs * refl[j].fobs;
            const double f = fobs(int(j) + 1, 1, 1);
            after += refl[j].mult * f * f;
        }
        EXPECT_NEAR(after, before, 1e-9) << "group from " << start + 1;
        start = i;
    }
}

// The two phases hold 10001 reflections, which two wavelengths turn into 20002 rows. The overflow
// ends the run with exit code 1, so the call goes through box.fork and the listing is read
// afterwards from the file opened on unit 6.
TEST(Sortticks, MoreRowsThanTheTableEndTheRunInError)
{
    runhelp::Sandbox box;
    const runhelp::Outcome o = box.fork(
        [] {
            recio::openunit(6, "over.lst", recio::Status::unknown, recio::Form::formatted);
            nphasework = NPhaseWork{};
            nphasework.nphase = 2;
            nphasework.nrefl[1] = 6000;
            nphasework.nrefl[2] = 4001;
            wavecount.count = 2;
            sortticks();
        },
        box.home);
    EXPECT_EQ(o.exitcode, 1);
    const auto lst = box.listing("over.lst");
    const std::vector<std::string> expected = {" OVERFLOW in sortticks", "", "", " Vardel ends in error"};
    EXPECT_EQ(lst, expected);
}
