// Reflection positions of a phase's cell: celltie (cell ties by crystal
// family, reciprocal cell, 2-theta of every reflection) and lsphasecell (the
// same from the solution vector) against 2-theta from the d-spacings of an
// independent crystallographic library (tests/fixtures/celltie.txt, written
// by tools/make-celltie-fixture.py), and the ties of each family.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/datasettings.hpp"
#include "records/workarrays.hpp"
#include "engine/lsphasecell.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/curcell.hpp"

namespace {

struct Refl {
    int h, k, l;
    double tth;
};
// family runs from 1, triclinic, to 6, cubic, as in the table of tie cases below; cell holds three
// lengths and then three angles in degrees.
struct FixPhase {
    std::string name;
    int family = 0;
    std::array<double, 6> cell{};
    std::vector<Refl> refls;
};
struct Fixture {
    double lambda1 = 0;
    std::vector<FixPhase> phases;
};

// A "phase" line starts a new record and each "refl" line goes to the last one, so a phase must
// stand before its reflections. Lines with other keys are passed over, and a file that cannot be
// opened leaves no phases, which SetUp catches by their number.
Fixture readfixture()
{
    Fixture f;
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/celltie.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "lambda1") {
            s >> f.lambda1;
        } else if (key == "phase") {
            FixPhase p;
            s >> p.name >> p.family;
            for (double& x : p.cell) s >> x;
            f.phases.push_back(p);
        } else if (key == "refl") {
            Refl r{};
            s >> r.h >> r.k >> r.l >> r.tth;
            f.phases.back().refls.push_back(r);
        }
    }
    return f;
}

// Puts the phases of the fixture file into the shared records that celltie and lsphasecell work
// on. Phases, reflections and cell places count from 1 there, but from 0 in the vectors read from
// the file.
class CellGeometry : public ::testing::Test {
protected:
    Fixture fx;
    void SetUp() override
    {
        fx = readfixture();
        ASSERT_EQ(fx.phases.size(), 3u);
        wavecount = WaveCount{};
        wavecount.count = 1;
        wavecount.lambda1 = fx.lambda1;
        nphasework = NPhaseWork{};
        nphasework.nphase = int(fx.phases.size());
        std::size_t most = 0;
        // All phases share one array with the same number of rows, so it is sized for the phase
        // with the most reflections.
        for (const auto& p : fx.phases) most = std::max(most, p.refls.size());
        nphasework.maxrefl = int(most);
        // Must come before the loop below, which writes into ihkl and setfc.
        allocreflarrays(nphasework.maxrefl, nphasework.nphase, 1);
        phpars = PhPars{};
        for (std::size_t i = 0; i < fx.phases.size(); ++i) {
            const int p = int(i) + 1;
            const FixPhase& ph = fx.phases[i];
            phfamily[p] = ph.family;
            for (int j = 1; j <= 6; ++j) phcells.cell[p][j] = ph.cell[std::size_t(j - 1)];
            nphasework.nrefl[p] = int(ph.refls.size());
            for (std::size_t r = 0; r < ph.refls.size(); ++r) {
                const int j = int(r) + 1;
                ihkl(j, 1, p) = ph.refls[r].h;
                ihkl(j, 2, p) = ph.refls[r].k;
                ihkl(j, 3, p) = ph.refls[r].l;
                // No 2-theta is negative, so a reflection that the routine under test leaves out
                // fails the comparison.
                setfc(j, 2, p) = -1.0;
            }
        }
    }
    // The records are shared by the whole test program, so the arrays are released and the counts
    // cleared for the tests that follow.
    void TearDown() override
    {
        freereflarrays();
        nphasework = NPhaseWork{};
        wavecount = WaveCount{};
    }
    // Compares place 2 of setfc, 2-theta in degrees, with the library value for each reflection of
    // phase p; after names the routine that has just run.
    void expectpositions(int p, const char* after)
    {
        const FixPhase& ph = fx.phases[std::size_t(p - 1)];
        for (std::size_t r = 0; r < ph.refls.size(); ++r) {
            const Refl& x = ph.refls[r];
            EXPECT_NEAR(setfc(int(r) + 1, 2, p), x.tth, 1e-4)
                << after << ": " << ph.name << " " << x.h << " " << x.k << " " << x.l;
        }
    }
};

TEST_F(CellGeometry, CelltieAndLsphasecellGiveTheLibraryPositions)
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        celltie(p, ihkl, setfc);
        expectpositions(p, "celltie");
    }
    // The solution vector carries the cell; the cell table holds another
    // until lsphasecell copies it.
    for (int p = 1; p <= nphasework.nphase; ++p) {
        for (int j = 1; j <= 6; ++j) {
            phpars.newval(j, p) = phcells.cell[p][j];
            // A cube of edge 3 fits none of the positions expected, so a routine that used the
            // table without copying the solution first would fail.
            phcells.cell[p][j] = j <= 3 ? 3.0 : 90.0;
        }
        // Wipes the results of celltie, which would otherwise pass the second check unaided.
        for (int j = 1; j <= nphasework.nrefl[p]; ++j) setfc(j, 2, p) = -1.0;
    }
    for (int p = 1; p <= nphasework.nphase; ++p) {
        lsphasecell(p);
        expectpositions(p, "lsphasecell");
    }
}

// One crystal family: choice has a 1 for each cell parameter that is free and a 0 for one that is
// tied to another or fixed by symmetry.
struct TieCase {
    const char* what;
    int family;
    std::array<double, 6> cell;
    std::array<int, 6> choice;
    std::array<bool, 3> cosinezero; // cos alpha*, cos beta*, cos gamma* forced to 0
};

class Celltie : public ::testing::TestWithParam<TieCase> {};

TEST_P(Celltie, ChoicesAndReciprocalCosinesByFamily)
{
    const TieCase& c = GetParam();
    wavecount = WaveCount{};
    wavecount.lambda1 = 1.5406;
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    nphasework.maxrefl = 2;
    nphasework.nrefl[1] = 2;
    allocreflarrays(2, 1, 1);
    // The two reflections are 1 0 0 and 1 1 1. Only the indices equal to 1 are written; the others
    // rely on the arrays being zero after allocation.
    ihkl(1, 1, 1) = 1;
    ihkl(2, 1, 1) = 1;
    ihkl(2, 2, 1) = 1;
    ihkl(2, 3, 1) = 1;
    setfc(1, 2, 1) = setfc(2, 2, 1) = 77.0; // whatever was there is recomputed
    phfamily[1] = c.family;
    for (int j = 1; j <= 6; ++j) phcells.cell[1][j] = c.cell[std::size_t(j - 1)];
    const auto cellbefore = phcells.cell[1];

    celltie(1, ihkl, setfc);
    int n = 0;
    for (int j = 1; j <= 6; ++j) {
        EXPECT_EQ(cellchoice.choice[1][j], c.choice[std::size_t(j - 1)]) << c.what << " place " << j;
        n += c.choice[std::size_t(j - 1)];
    }
    // The count is the number of free parameters, for example 1 + 1 = 2 for tetragonal, where only
    // a and c are free.
    EXPECT_EQ(cellchoice.count[1], n) << c.what;
    for (int j = 0; j < 3; ++j)
        if (c.cosinezero[std::size_t(j)]) {
            // Exactly 0 is wanted: the cosine of 90 degrees worked out in floating point is about
            // 6e-17, not 0.
            EXPECT_EQ(phcells.recip[1][4 + j], 0.0) << c.what << " cosine " << j + 1;
        }
    // The current cell holds the same reciprocal cell in words 7 to 12 as the phase table does in
    // places 1 to 6.
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(curcell(6 + j), phcells.recip[1][j]) << c.what;
    // 1 0 0: 2 sin theta = lambda a* whatever the angles
    const double tth100 = 2 * std::asin(1.5406 * phcells.recip[1][1] / 2) * 180 / std::numbers::pi;
    // For the cubic case sin theta = 1.5406 / (2 * 5.431) = 0.1419, so 2-theta is about 16.31
    // degrees.
    EXPECT_NEAR(setfc(1, 2, 1), tth100, 1e-9) << c.what;
    // For 1 1 1 this only shows that the old value was replaced; its position is not checked here.
    EXPECT_NE(setfc(2, 2, 1), 77.0) << c.what;

    // A second call changes nothing: the cell table stays in degrees.
    const auto recip = phcells.recip[1];
    const auto choice = cellchoice.choice[1];
    const double t1 = setfc(1, 2, 1), t2 = setfc(2, 2, 1), s2 = setfc(2, 3, 1);
    // Angles turned into radians in the phase table would be converted once more by this call and
    // give another cell. The same input must give the same bits, so the comparisons are exact.
    celltie(1, ihkl, setfc);
    EXPECT_EQ(phcells.cell[1], cellbefore) << c.what;
    EXPECT_EQ(phcells.recip[1], recip) << c.what;
    EXPECT_EQ(cellchoice.choice[1], choice) << c.what;
    EXPECT_EQ(setfc(1, 2, 1), t1) << c.what;
    EXPECT_EQ(setfc(2, 2, 1), t2) << c.what;
    EXPECT_EQ(setfc(2, 3, 1), s2) << c.what;
    freereflarrays();
}

// Monoclinic has b as its unique axis, so beta alone is free among the angles. Hexagonal does not
// ask for a zero cos gamma*, since gamma* is 60 degrees there. The text in what becomes part of
// the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Families, Celltie,
    ::testing::Values(
        TieCase{"triclinic", 1, {5.1, 7.4, 9.9, 83.2, 102.5, 96.8}, {1, 1, 1, 1, 1, 1}, {false, false, false}},
        TieCase{"monoclinic", 2, {8.5, 5.2, 9.6, 90, 103.2, 90}, {1, 1, 1, 0, 1, 0}, {true, false, true}},
        TieCase{"orthorhombic", 3, {8.5, 5.2, 9.6, 90, 90, 90}, {1, 1, 1, 0, 0, 0}, {true, true, true}},
        TieCase{"tetragonal", 4, {4.6, 4.6, 2.9, 90, 90, 90}, {1, 0, 1, 0, 0, 0}, {true, true, true}},
        TieCase{"hexagonal", 5, {4.9134, 4.9134, 5.4052, 90, 90, 120}, {1, 0, 1, 0, 0, 0}, {true, true, false}},
        TieCase{"cubic", 6, {5.431, 5.431, 5.431, 90, 90, 90}, {1, 0, 0, 0, 0, 0}, {true, true, true}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CelltieHexagonal, KeepsGammaStarOfSixtyDegrees)
{
    wavecount = WaveCount{};
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    allocreflarrays(1, 1, 1);
    phfamily[1] = 5;
    // The leading 0 fills the unused place 0, so that a stands at place 1 and gamma at place 6.
    phcells.cell[1] = {0, 4.9134, 4.9134, 5.4052, 90, 90, 120};
    celltie(1, ihkl, setfc);
    EXPECT_NEAR(phcells.recip[1][6], 0.5, 1e-12);
    // In the hexagonal cell a* = 1 / (a sin 120) = 2 / (a sqrt 3), here about 0.2350.
    EXPECT_NEAR(phcells.recip[1][1], 2 / (4.9134 * std::sqrt(3.0)), 1e-12);
    EXPECT_NEAR(phcells.recip[1][2], phcells.recip[1][1], 1e-12);
    freereflarrays();
}

TEST(Lsphasecell, CubicTiesBAndCToA)
{
    nphasework = NPhaseWork{};
    nphasework.nphase = 1;
    allocreflarrays(1, 1, 1);
    phpars = PhPars{};
    phfamily[1] = 6;
    // The three lengths differ on purpose, so that the checks can tell which of them was taken for
    // all.
    const double v[7] = {0, 5.43, 5.50, 5.38, 90, 90, 90};
    for (int j = 1; j <= 6; ++j) {
        phpars.newval(j, 1) = v[j];
        // Each parameter gets its own e.s.d., 0.001 for a, 0.002 for b and so on, which shows
        // whose e.s.d. was copied.
        phpars.esd(j, 1) = 0.001 * j;
    }
    lsphasecell(1);
    for (int j = 1; j <= 3; ++j) {
        // The tie has to reach the solution vector as well as the phase table and the current
        // cell, or the three would disagree on b and c.
        EXPECT_EQ(phpars.newval(j, 1), 5.43) << j;
        EXPECT_EQ(phcells.cell[1][j], 5.43) << j;
        EXPECT_EQ(curcell(j), 5.43) << j;
        EXPECT_EQ(phpars.esd(j, 1), 0.001) << j;
        EXPECT_EQ(phpars.esdc(j, 1), 0.001) << j;
    }
    EXPECT_EQ(phpars.esdc(5, 1), 0.005); // the angles' e.s.d.s are reported as solved
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(phcells.recip[1][j], 1 / 5.43, 1e-12);

    // tetragonal: only b follows a
    phfamily[1] = 4;
    // The cubic call wrote a over b and c in the solution vector, so both are set apart again
    // before the family changes.
    phpars.newval(2, 1) = 5.50;
    phpars.newval(3, 1) = 5.38;
    lsphasecell(1);
    EXPECT_EQ(phcells.cell[1][2], 5.43);
    EXPECT_EQ(phcells.cell[1][3], 5.38);
    freereflarrays();
}

} // namespace
