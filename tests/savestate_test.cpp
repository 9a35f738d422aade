// The saved refinement state in lists 32 to 36: Save, changes, Restore
// brings the saved values back; a second process restores what the first
// saved; a saved state that does not fit the work area is refused.
#include "datahelp.hpp"
#include "phasehelp.hpp"

#include <sys/wait.h>

#include "base/listing.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "prelim/phasechain.hpp"
#include "prelim/loaders.hpp"
#include "datain/phtables.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "rietveld/savestate.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "tools/synthpattern.hpp"

#include <cmath>
#include <vector>

namespace {

using namespace datahelp;
using namespace phasehelp;

// With a step of 0.02 from 20 degrees the last of the 400 points lies at 20 + 0.02 * 399 = 27.98.
constexpr int kPoints = 400;

// SetUp writes the reflections and the pattern of a two-phase project to the structure file, and
// loadwork fills the global work area from it. A test then saves, damages the state with spoil or
// loadwork and a change, restores, and compares. The work area is global, so each test depends on
// SetUp to rebuild it.
class Savestate : public StepFixture {
protected:
    void SetUp() override
    {
        StepFixture::SetUp();
        quartzcorundum(2);
        tthrange.min = 20;
        tthrange.max = 20 + 0.02 * (kPoints - 1);
        tthrange.step = 0.02;
        int overflow = 0, status = 0;
        genrefl(overflow, status);
        ASSERT_EQ(status, 0);
        std::vector<double> col1(kMaxReflRows, 0.0), col2(2 * std::size_t(kMaxReflRows), 1.0);
        for (int i = 1; i <= reftable.rows; ++i) reftable.at(i, 13) = 5.0;
        wrrefl(col1, col2);
        obspattern = Obspattern{};
        // The counts run from 100 to 106 in a repeating pattern of seven, so neighbouring points
        // differ. Columns 1 and 7 hold the same angle.
        for (int i = 1; i <= kPoints; ++i) {
            obspattern.at(i, 1) = 20 + 0.02 * (i - 1);
            obspattern.at(i, 2) = 100 + i % 7;
            obspattern.at(i, 3) = 10;
            obspattern.at(i, 7) = obspattern.at(i, 1);
        }
        // The reflections and the pattern must both be written before loadwork, which reads them
        // back.
        wrpattern(kPoints);
        loadwork();
    }
    void TearDown() override
    {
        // The reflection arrays are released before the base class takes down the project they
        // belong to.
        freereflarrays();
        StepFixture::TearDown();
    }
    // The working storage of a refinement of both phases.
    void loadwork()
    {
        nphasework = NPhaseWork{};
        nphasework.nphase = 2;
        getpattern();
        getcells();
        getsymm();
        getcontents();
        getcoords();
        // One array size serves both phases, so it has to be the larger of the two reflection
        // counts. The allocation must come before getreflarr fills the arrays.
        nphasework.maxrefl = std::max(phasefiles.nrefl[1], phasefiles.nrefl[2]);
        allocreflarrays(nphasework.maxrefl, 2, patarrays.npts);
        getreflarr(ihkl, phkl, setfc, setfc1);
        for (int p = 1; p <= 2; ++p) {
            phasechain(p, ihkl, phkl, setfc, setfc1, 5.0);
            phatomuse[p] = phatomcount[p];
            phaseon[p] = 1;
            profredo[p] = 1;
            phasesets.profiletype[p] = profiletype::gaussian;
            phasesets.phrecord[p][phrec::w] = 0.01;
            // Gives 0.25 and 0.5, so values restored into the wrong phase would show.
            phasesets.phrecord[p][phrec::scale] = 0.25 * p;
            for (int k = 1; k <= 3; ++k) phasesets.po[p][k] = 1.0;
        }
        bkgmode = Bkgmode{};
        bkgmode.code = bkgcode::polynomial;
        bkgmode.polydegree = 1;
        bkgmode.reftth = 24;
        globpars = {};
        globpars[1] = 10;
        int status = 0;
        // Comes last because it needs the phases, the background and the global parameters set
        // above. It fills the calculated pattern that Snapshot records.
        calcpattern(derglob, ihkl, phkl, setfc, setfc1, status);
    }
    // Returns -1 for a list that has not been written and a positive address for one that has,
    // which is how the tests see whether a save took place.
    static int firstaddress(int k)
    {
        int count = 0, first = 0, last = 0, hdrlen = 0, length = 0;
        listinfo(k, count, first, last, hdrlen, length);
        return first;
    }
    // Changes of a strategy that made things worse.
    void spoil()
    {
        // The damage is spread over both phases and over records, cells, atoms and structure
        // factors, all of which Snapshot covers. The profredo flags go to 0, so a 1 seen
        // afterwards must come from the restore. The pattern is calculated again at the end so
        // that it differs too.
        phasesets.phrecord[1][phrec::scale] = 9.0;
        phasesets.phrecord[2][phrec::w] = 0.5;
        phcells.cell[1][1] += 0.1;
        phatoms.ph[2].at[1].rec[3] += 0.05;
        setfc(1, 1, 1) = 0.0;
        for (int p = 1; p <= 2; ++p) profredo[p] = 0;
        int status = 0;
        calcpattern(derglob, ihkl, phkl, setfc, setfc1, status);
    }
};

// Flattens the state into one list. The order matters: v[0] is the scale of phase 1, which
// RestoreBringsTheSavedStateBack uses directly. The length depends on the atom, reflection and
// point counts, so two snapshots of different shape differ in size.
struct Snapshot {
    std::vector<double> v;
    static Snapshot take()
    {
        Snapshot s;
        for (int p = 1; p <= 2; ++p) {
            s.v.push_back(phasesets.phrecord[p][phrec::scale]);
            s.v.push_back(phasesets.phrecord[p][phrec::w]);
            for (int k = 1; k <= 6; ++k) s.v.push_back(phcells.cell[p][k]);
            for (int a = 1; a <= phatoms.ph[p].natoms; ++a)
                for (int k = 1; k <= 5; ++k) s.v.push_back(phatoms.ph[p].at[a].rec[k]);
            for (int j = 1; j <= nphasework.nrefl[p]; ++j) s.v.push_back(setfc(j, 1, p));
        }
        for (int i = 1; i <= patarrays.npts; ++i) s.v.push_back(patarrays.yc[i]);
        return s;
    }
};

void expectsame(const Snapshot& a, const Snapshot& b)
{
    ASSERT_EQ(a.v.size(), b.v.size());
    // The tolerance is 1e-5 for values up to 1 and relative above that, so a value of 100 may be
    // off by 0.001.
    for (std::size_t i = 0; i < a.v.size(); ++i)
        EXPECT_NEAR(a.v[i], b.v[i], 1e-5 * std::max(1.0, std::fabs(a.v[i]))) << "value " << i;
}

} // namespace

TEST_F(Savestate, RestoreBringsTheSavedStateBack)
{
    EXPECT_EQ(firstaddress(36), -1); // nothing saved yet
    const Snapshot saved = Snapshot::take();
    double ycsum = 0;
    for (int i = 1; i <= kPoints; ++i) ycsum += patarrays.yc[i];
    // A pattern of zeros would compare equal even if nothing had been restored.
    ASSERT_GT(ycsum, 0.0);
    savestate(ihkl, phkl, setfc, setfc1);
    for (int k = 32; k <= 36; ++k) EXPECT_GT(firstaddress(k), 0) << "list " << k;

    spoil();
    // Shows that spoil took effect, 9.0 against the saved 0.25; otherwise the comparison below
    // would prove nothing.
    EXPECT_NE(phasesets.phrecord[1][phrec::scale], saved.v[0]);
    ASSERT_TRUE(restorestate(derglob, ihkl, phkl, setfc, setfc1));
    expectsame(saved, Snapshot::take());
    EXPECT_EQ(profredo[1], 1);
    EXPECT_EQ(profredo[2], 1);
}

TEST_F(Savestate, ASecondProcessRestoresWhatTheFirstSaved)
{
    const Snapshot saved = Snapshot::take();
    // Buffered output must be written before the fork, or both processes would hold a copy of it
    // and could write it twice.
    recio::flushall();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child starts with a copy of the parent's work area, so it saves the same values that
        // the snapshot holds. It leaves by _exit, which runs no destructors or exit handlers, so
        // both flushes have to be called by hand. Status 3 means that list 36 was not written.
        savestate(ihkl, phkl, setfc, setfc1);
        bsfflush();
        recio::flushall();
        ::_exit(firstaddress(36) > 0 ? 0 : 3);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    // Tells a child killed by a signal from one that ended with a bad status; WEXITSTATUS has a
    // meaning only after a normal exit.
    ASSERT_TRUE(WIFEXITED(wstatus));
    ASSERT_EQ(WEXITSTATUS(wstatus), 0);

    // this process opens the structure file again, as a later run would
    recio::closeunit(30);
    ASSERT_TRUE(cfzgen::openstored((dir / "mix.bin")));
    spoil();
    ASSERT_TRUE(restorestate(derglob, ihkl, phkl, setfc, setfc1));
    expectsame(saved, Snapshot::take());
}

TEST_F(Savestate, AStateThatDoesNotFitIsRefused)
{
    struct Row {
        const char* name;
        void (*change)();
    };
    // Each row changes one size: 399 points against the saved 400, one phase against two, or
    // arrays one reflection shorter than the longer phase needs. The functions capture nothing and
    // work on the global state.
    const Row rows[] = {
        {"a pattern of another length", [] { patarrays.npts -= 1; }},
        {"another phase count", [] { nphasework.nphase = 1; }},
        {"arrays too short for the saved reflections",
         [] { allocreflarrays(nphasework.maxrefl - 1, 2, patarrays.npts); }},
    };
    savestate(ihkl, phkl, setfc, setfc1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Undoes the change made by the row before, so each refusal has a single cause.
        loadwork();
        r.change();
        // 3.0 differs from the saved 0.25, so a restore that copied part of the data before
        // refusing would be noticed. The sizes are noted after the change for the same reason.
        const double scale = phasesets.phrecord[1][phrec::scale] = 3.0;
        const int npts = patarrays.npts, nph = nphasework.nphase;
        for (int p = 1; p <= 2; ++p) profredo[p] = 0;
        // Empties the listing collected so far, so the single box counted below comes from the
        // restore.
        takelisting();
        EXPECT_FALSE(restorestate(derglob, ihkl, phkl, setfc, setfc1));
        EXPECT_EQ(phasesets.phrecord[1][phrec::scale], scale);
        EXPECT_EQ(patarrays.npts, npts);
        EXPECT_EQ(nphasework.nphase, nph);
        EXPECT_EQ(profredo[1], 0);
        const auto boxes = boxesof(takelisting());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(holds(boxes[0], "Saved data do not match the current project: not restored"));
    }
    // A refusal leaves the saved lists usable: once the work area fits again, the same state is
    // restored.
    loadwork();
    EXPECT_TRUE(restorestate(derglob, ihkl, phkl, setfc, setfc1));
}
