// The loaders and writers of the refinement working storage on a structure
// file that the data step wrote for quartz and corundum with two
// wavelengths: point weights from the stored sigmas, second-wavelength rows
// skipped on loading and made again on storing, and a load, store and load
// that leaves every work array and every word of lists 1 and 15 as it was
// (only the times-stored word counts the store). Also the atom type codes
// and the largest atom count of getcoords.

#include "datahelp.hpp"
#include "phasehelp.hpp"
#include "runhelp.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "datain/datastep.hpp"
#include "records/pattern.hpp"
#include "records/workarrays.hpp"
#include "prelim/loaders.hpp"
#include "datain/phtables.hpp"
#include "rietveld/putstate.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"

namespace {

using namespace datahelp;

const fs::path kFixture = fs::path(VARDEL_SOURCE_DIR) / "tests/data/datastep";

// Everything the loaders fill, for comparing two loads.
struct Work {
    std::vector<int> ih;
    std::vector<double> ph, sf, sf1, fo;
    std::vector<double> atoms; // per phase and atom: type index, x y z B Occ, site
    std::vector<double> cells;
    std::array<int, kMaxPhases + 1> nrefl{};
    int maxatoms = 0;
    bool operator==(const Work&) const = default;
};

class Workload : public StepFixture {
protected:
    void TearDown() override
    {
        freereflarrays();
        nphasework = NPhaseWork{};
        StepFixture::TearDown();
    }

    void datastep()
    {
        datacommand({"patt " + (kFixture / "qc.dat").string(), "rang 10 80 0.02", "wave 1.5406 1.54439 0.5",
                     "filetype 2", "reco 10", "phas " + (kFixture / "quartz.pha").string(),
                     "phas " + (kFixture / "corundum.pha").string()});
        int status = 0;
        dataroutine(status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(wavecount.count, 2);
        takelisting();
    }

    static void load()
    {
        nphasework.nphase = phasefiles.count;
        getpattern();
        getcells();
        getsymm();
        getcontents();
        getcoords();
        int n = 0;
        ldrefl(n);
        allocreflarrays(nphasework.maxrefl, nphasework.nphase, patarrays.npts);
        getreflarr(ihkl, phkl, setfc, setfc1);
    }

    static Work snapshot()
    {
        Work w;
        w.ih = ihkl.data;
        w.ph = phkl.data;
        w.sf = setfc.data;
        w.sf1 = setfc1.data;
        w.fo.clear();
        for (int p = 1; p <= nphasework.nphase; ++p) {
            for (int j = 1; j <= nphasework.nrefl[p]; ++j) w.fo.push_back(storedfobs(p, j));
            for (int a = 1; a <= phatoms.ph[p].natoms; ++a) {
                const auto& at = phatoms.ph[p].at[a];
                w.atoms.push_back(at.typeidx);
                for (int k = 1; k <= 5; ++k) w.atoms.push_back(at.rec[k]);
                w.atoms.push_back(at.site);
            }
            for (int j = 1; j <= 6; ++j) w.cells.push_back(phcells.cell[p][j]);
        }
        w.nrefl = nphasework.nrefl;
        w.maxatoms = nphasework.maxatoms;
        return w;
    }

    // Rows of list 6 by (phase, h, k, l): their 2-theta.
    static std::map<std::tuple<int, int, int, int>, double> list6()
    {
        std::map<std::tuple<int, int, int, int>, double> rows;
        int n = 0;
        ldrefl(n);
        std::uint32_t rec[kReflRecLen];
        for (int i = 0; i < n; ++i) {
            getreflrec(rec);
            auto idx = [&](int w) { return int(std::lround(wordreal(rec[w]))); };
            rows[{idx(3), idx(0), idx(1), idx(2)}] = wordreal(rec[9]);
        }
        return rows;
    }

    // Words of list k that differ from before, other than the times-stored
    // word of the list header (word 3).
    static std::vector<int> changedwords(const std::vector<std::uint32_t>& before, int k)
    {
        const std::vector<std::uint32_t> after = getlist(k);
        std::vector<int> changed;
        if (after.size() != before.size()) return {-1};
        for (std::size_t i = 0; i < after.size(); ++i)
            if (i != 2 && after[i] != before[i]) changed.push_back(int(i) + 1);
        return changed;
    }
};

TEST_F(Workload, DataStepFileLoadsStoresAndLoadsAgain)
{
    ASSERT_NO_FATAL_FAILURE(datastep());

    // Sigmas of the first three points: none, sigma^2 = 0.001 (in single
    // precision) and 0.05.
    obspattern.at(1, 6) = 0.0;
    obspattern.at(2, 6) = std::sqrt(0.001);
    obspattern.at(3, 6) = 0.05;
    wrpattern(obspattern.npts);

    const auto stored = list6();
    std::array<int, 3> first{}, second{};
    for (const auto& [key, tth] : stored) {
        const int p = std::get<0>(key);
        (p > 0 ? first : second)[std::size_t(std::abs(p))] += 1;
    }
    ASSERT_GT(second[1] + second[2], 0);
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(second[2], first[2]);

    load();
    EXPECT_EQ(patarrays.w[1], 1.0);
    EXPECT_EQ(patarrays.w[2], 1.0);
    EXPECT_NEAR(patarrays.w[3], 400.0, 1e-3);
    EXPECT_NEAR(patarrays.w[4], 1.0, 0.0); // no sigmas in the file
    EXPECT_EQ(nphasework.nrefl[1], first[1]);
    EXPECT_EQ(nphasework.nrefl[2], first[2]);
    for (int p = 1; p <= 2; ++p)
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
            const auto key = std::make_tuple(p, ihkl(j, 1, p), ihkl(j, 2, p), ihkl(j, 3, p));
            ASSERT_EQ(stored.count(key), 1u);
            EXPECT_EQ(float(setfc(j, 2, p)), float(stored.at(key)));
            // the second-wavelength position follows from the first
            const auto copy = std::make_tuple(-p, ihkl(j, 1, p), ihkl(j, 2, p), ihkl(j, 3, p));
            EXPECT_NEAR(setfc(j, 5, p), stored.at(copy), 1e-4);
        }
    const Work loaded = snapshot();
    const std::vector<std::uint32_t> l1 = getlist(1), l15 = getlist(15);
    int count1 = 0, count15 = 0, first1 = 0, last = 0, hdrlen = 0, length = 0;
    listinfo(1, count1, first1, last, hdrlen, length);
    listinfo(15, count15, first1, last, hdrlen, length);

    // Store: the copies of the second wavelength come back with their own
    // 2-theta.
    putcells();
    putcoords(1);
    putreflarr(ihkl, phkl, setfc, setfc1);
    const auto again = list6();
    ASSERT_EQ(again.size(), stored.size());
    for (const auto& [key, tth] : stored) {
        ASSERT_EQ(again.count(key), 1u);
        if (std::get<0>(key) > 0) {
            EXPECT_EQ(float(again.at(key)), float(tth));
        } else {
            EXPECT_NEAR(again.at(key), tth, 1e-4); // made again from the first wavelength's
        }
    }
    EXPECT_EQ(changedwords(l1, 1), std::vector<int>{});
    EXPECT_EQ(changedwords(l15, 15), std::vector<int>{});
    int n1 = 0, n15 = 0;
    listinfo(1, n1, first1, last, hdrlen, length);
    listinfo(15, n15, first1, last, hdrlen, length);
    EXPECT_GT(n1, count1);
    EXPECT_GT(n15, count15);

    // Load again: the same work arrays.
    freereflarrays();
    phatoms = PhAtoms{};
    phcells = PhCells{};
    load();
    EXPECT_TRUE(snapshot() == loaded);
}

// Reflections that do not fit the work arrays or the table of list 6 end
// the run before anything is written past an array.
TEST_F(Workload, ReflectionsBeyondTheArraysEndTheRun)
{
    ASSERT_NO_FATAL_FAILURE(datastep());
    nphasework.nphase = 2;
    int n = 0;
    ldrefl(n);
    const int most = nphasework.maxrefl;
    ASSERT_GT(most, 1);
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"more rows of a phase than the arrays hold",
         [&] {
             allocreflarrays(most - 1, 2, 1);
             getreflarr(ihkl, phkl, setfc, setfc1);
         },
         " OVERFLOW in getreflarr"},
        {"a row of a phase beyond the work area",
         [&] {
             nphasework.nphase = 1;
             allocreflarrays(most, 1, 1);
             getreflarr(ihkl, phkl, setfc, setfc1);
         },
         " OVERFLOW in getreflarr"},
        {"more than 20000 rows with the second wavelength",
         [&] {
             nphasework.nphase = 3;
             nphasework.nrefl = {0, 3334, 3334, 3334};
             allocreflarrays(3334, 3, 1);
             putreflarr(ihkl, phkl, setfc, setfc1);
         },
         " OVERFLOW in putreflarr"},
        {"more reflections of a phase than the amplitude table holds",
         [&] {
             wavecount.count = 1;
             nphasework.nphase = 1;
             nphasework.nrefl[1] = 5001;
             allocreflarrays(5001, 1, 1);
             putreflarr(ihkl, phkl, setfc, setfc1);
         },
         " OVERFLOW in putreflarr"},
        {"a reflection count beyond the arrays",
         [&] {
             nphasework.nphase = 2;
             nphasework.nrefl[2] = most + 1;
             allocreflarrays(most, 2, 1);
             putreflarr(ihkl, phkl, setfc, setfc1);
         },
         " OVERFLOW in putreflarr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runhelp::Sandbox box;
        const runhelp::Outcome o = box.fork(
            [&] {
                recio::closeunit(6);
                recio::openunit(6, "over.lst", recio::Status::unknown, recio::Form::formatted);
                c.body();
            },
            box.home);
        EXPECT_EQ(o.exitcode, 1);
        const std::vector<std::string> expected = {c.line, "", "", " Vardel ends in error"};
        EXPECT_EQ(box.listing("over.lst"), expected);
    }
}

TEST_F(Workload, TypeCodesAndTheLargestAtomCount)
{
    std::vector<phasehelp::Site> twelve, thirty;
    for (int a = 0; a < 12; ++a) twelve.push_back({a % 2 ? "o" : "si", 0.01 * a, 0.1, 0.2, 0.5, 1, 1});
    for (int a = 0; a < 30; ++a) thirty.push_back({a % 3 ? "o" : "al", 0.02 * a, 0.3, 0.1, 0.4, 1, 1});
    phasehelp::storephase(1, "p 1", {5, 6, 7, 90, 90, 90}, {{"si", 6}, {"o", 6}}, twelve, "a.pha");
    // phase 1's third atom stored with the type code of a negatively
    // scattering type 15 (list 15 keeps the blocks before the one written)
    int natoms = 0, p = 1;
    ldcoord(natoms, p);
    atomtab.type(3) = -1500;
    wrcoord(natoms, 1);
    phasehelp::storephase(2, "p 1", {8, 8, 8, 90, 90, 90}, {{"al", 10}, {"o", 20}}, thirty, "b.pha");

    nphasework.nphase = 2;
    getcoords();
    EXPECT_EQ(nphasework.maxatoms, 30);
    EXPECT_EQ(phatomcount[1], 12);
    EXPECT_EQ(phatomcount[2], 30);
    EXPECT_EQ(phatoms.ph[1].at[3].typeidx, 15);

    nphasework.nphase = 0;
    getcoords();
    EXPECT_EQ(nphasework.maxatoms, -999);
}

} // namespace
