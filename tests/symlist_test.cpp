// List 2 (symmetry of every phase) and the structure-factor sums over the
// stored operators of every space group.

#include "bsffixture.hpp"

#include "base/cmdfile.hpp"
#include "store/coords.hpp"
#include "store/fcsums.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "grouphelp.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

using namespace bsftest;

namespace {

// Takes the symbols from the fixture's "group " lines in file order. A line "group 14 p 21/c"
// loses its first six characters, the number goes to n, and the rest without its leading blanks,
// "p 21/c", is kept. If the file cannot be opened the result is empty, which the size check in
// EveryGroupComesBackAsWritten catches.
std::vector<std::string> groupsymbols()
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/spacegroups.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("group ", 0) == 0) {
            std::istringstream s(line.substr(6));
            int n = 0;
            s >> n;
            std::string rest;
            std::getline(s, rest);
            // Each group line must carry a symbol after its number: if nothing but blanks follows,
            // find_first_not_of gives npos and substr throws.
            out.push_back(rest.substr(rest.find_first_not_of(' ')));
        }
    return out;
}

// Interprets sym into symops and symcodes (the group listing goes to unit 6).
void interpret(const std::string& sym)
{
    // The symbol has to be set first, because sgsymbol takes no argument and works on what was
    // set. A failed ASSERT_EQ returns from interpret alone; the calling test runs on with whatever
    // symops and symcodes then hold.
    setgroupsymbol(sym);
    ASSERT_EQ(sgsymbol(), 0) << sym;
}

class SymList : public BsfFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so unit 6 is open only while the
        // fixture is in place.
        BsfFixture::SetUp();
        recio::openunit(6, (dir / "listing.out").string(), recio::Status::unknown, recio::Form::formatted);
    }
    void TearDown() override
    {
        recio::closeunit(6);
        BsfFixture::TearDown();
    }
    float word(int position) // list 2, from its first word
    {
        return listword<float>(2, position);
    }
    // Reads the word at the same 1-based position as a 32-bit integer. List 2 mixes the two kinds:
    // the tests read its header as reals, but the symbol, the tables and the closing word as
    // integers.
    std::int32_t iword(int position)
    {
        return listword<std::int32_t>(2, position);
    }
};

} // namespace

TEST_F(SymList, MonoclinicBlockLayout)
{
    ASSERT_EQ(openbsf(file("p21c.bin")), 1);
    interpret("p 21/c");
    wrsym(1);
    // The length is 54 + 13 * nops + nall * nall, with 2 stored operators and nall = 4 once the
    // inversion is counted: 54 + 26 + 16 = 96.
    ASSERT_EQ(info(2).length, 96);
    EXPECT_EQ(word(1), 11111.0f);
    EXPECT_EQ(word(2), 2.0f);
    EXPECT_EQ(word(6), 1.0f);
    EXPECT_EQ(word(7), 2.0f);
    EXPECT_EQ(word(8), 2.0f);
    // Words 11 and 13 hold the position just before a part: 13 for the operators, which fill words
    // 14 to 37, and 37 for the symbol, which starts at word 38.
    EXPECT_EQ(word(11), 13.0f);
    EXPECT_EQ(word(13), 37.0f);
    // Operators, 16 symbol cells, 10 + 8 + 6 seminvariant words, then the
    // inverse table and the 4 x 4 multiplication table.
    const int inv = 13 + 24 + 16 + 10 + 8 + 6 + 1;
    // inv comes to 78. Both operators of p 21/c are their own inverses, so words 78 and 79 hold 1
    // and 2. The multiplication table follows in words 80 to 95, row by row.
    EXPECT_EQ(iword(inv), 1);
    EXPECT_EQ(iword(inv + 1), 2);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(iword(inv + 2 + 4 * (i - 1) + j - 1), symops.multab[i - 1][j - 1]);
    // The closing word repeats the length of the block. DamagedBlocksEndTheRun relies on this when
    // it puts 97 there.
    EXPECT_EQ(iword(96), 96);
    EXPECT_EQ(recio::unpack1(iword(38)), 'p');
}

TEST_F(SymList, LoadingTwoPhasesLeavesTheSecondCurrent)
{
    ASSERT_EQ(openbsf(file("two.bin")), 1);
    interpret("p 21/c");
    wrsym(1);
    interpret("f d 3 m");
    // Copies are needed because the next interpret call overwrites the global symops and symcodes.
    const Symops second = symops;
    const Symcodes secondcodes = symcodes;
    wrsym(2);
    // f d 3 m stores 24 operators and has 48 with the inversion, so its block takes 54 + 312 +
    // 2304 = 2670 words behind the 96 of phase 1.
    EXPECT_EQ(info(2).length, 96 + 54 + 13 * 24 + 48 * 48);
    // The second block starts at word 97, so word 98 is its word 2, which holds 2.0 as in the
    // first block.
    EXPECT_EQ(word(1 + 96 + 1), 2.0f); // second block's header

    interpret("p 1");
    // The crystal system is not restored from list 2. The odd value 77 shows that ldsym leaves the
    // field as it was, while the p 1 data around it are replaced.
    symcodes.crystsys = 77;
    int n = 2;
    ldsym(n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(symcodes.nops, secondcodes.nops);
    EXPECT_EQ(symcodes.centric, 1);
    EXPECT_EQ(symcodes.lattmult, 4.0);
    EXPECT_EQ(symcodes.latticeidx, secondcodes.latticeidx);
    EXPECT_EQ(symcodes.crystsys, 77);
    // All 24 operators are in use for this group, so the comparison covers 24 matrices of 9
    // integers with no unused rows.
    EXPECT_EQ(std::memcmp(symops.rotation, second.rotation, sizeof(int) * 9 * 24), 0);
    EXPECT_EQ(symops.symbol, second.symbol);

    // Rewriting phase 1 drops phase 2; loading 1 gives p 21/c back.
    interpret("p 21/c");
    wrsym(1);
    EXPECT_EQ(info(2).length, 96);
    n = 1;
    ldsym(n);
    EXPECT_EQ(symcodes.nops, 2);
    EXPECT_EQ(symcodes.lattmult, 1.0);
}

TEST_F(SymList, EveryGroupComesBackAsWritten)
{
    const std::vector<std::string> groups = groupsymbols();
    // There are 230 space group types. The check also keeps a missing fixture file from turning
    // the loop below into an empty pass.
    ASSERT_EQ(groups.size(), 230u);
    ASSERT_EQ(openbsf(file("all.bin")), 1);
    int p = 0;
    for (const std::string& g : groups) {
        SCOPED_TRACE(g);
        // The phase number runs 1, 2, 3, 1 and so on. Phases 2 and 3 are thus written behind
        // existing blocks, and writing phase 1 again drops the old ones.
        p = p % 3 + 1;
        interpret(g);
        const Symops want = symops;
        const Symcodes wantcodes = symcodes;
        wrsym(p);
        const int nops = symcodes.nops, nall = nops * (symcodes.centric + 1);
        // Phase p has just been written and is the last block, so the list length less its offset
        // is the length of that block alone. Phase 1 starts the list and takes offset 0.
        const int off = p == 1 ? 0 : symptr.offset[p];
        EXPECT_EQ(info(2).length - off, 54 + 13 * nops + nall * nall);

        // Both structures are wiped so that a field ldsym fails to fill cannot pass by still
        // holding what interpret left there.
        symops = Symops{};
        symcodes = Symcodes{};
        symcodes.crystsys = -3;
        int n = p;
        ldsym(n);
        EXPECT_EQ(symcodes.crystsys, -3);
        EXPECT_EQ(symcodes.nops, wantcodes.nops);
        EXPECT_EQ(symcodes.centric, wantcodes.centric);
        EXPECT_EQ(symcodes.latticeidx, wantcodes.latticeidx);
        EXPECT_EQ(symcodes.lattmult, wantcodes.lattmult);
        EXPECT_EQ(std::memcmp(symcodes.packedrot, wantcodes.packedrot, sizeof wantcodes.packedrot), 0);
        for (int o = 1; o <= nops; ++o)
            for (int r = 1; r <= 3; ++r) {
                // The accessors count from 1 and the raw arrays from 0, hence the shifted indices.
                // Translations are fractions and get a tolerance; rotation elements are integers
                // and must match exactly.
                EXPECT_NEAR(symcodes.ptrans(o, r), wantcodes.packedtrans[o - 1][r - 1], 1e-7);
                EXPECT_NEAR(symops.trans(o, r), want.translation[o - 1][r - 1], 1e-7);
                for (int c = 1; c <= 3; ++c) EXPECT_EQ(symops.rot(o, r, c), want.rotation[o - 1][r - 1][c - 1]);
            }
        // Just the nall by nall corner of the table belongs to the group, so entries outside it
        // are not compared.
        for (int i = 0; i < nall; ++i)
            for (int j = 0; j < nall; ++j) EXPECT_EQ(symops.multab[i][j], want.multab[i][j]);
        EXPECT_EQ(symops.symbol, want.symbol);
        EXPECT_EQ(symops.family, want.family);
        EXPECT_EQ(std::memcmp(symops.semmatrix, want.semmatrix, sizeof want.semmatrix), 0);
        EXPECT_EQ(symops.semcount, want.semcount);
        EXPECT_EQ(symops.semvector, want.semvector);
        EXPECT_EQ(symops.semcondition, want.semcondition);
        EXPECT_EQ(std::memcmp(symops.semcodes, want.semcodes, sizeof want.semcodes), 0);
    }
}

// The cases that end the run in a child process.
using SymListDeathTest = SymList;

// Writes a good p 21/c block, changes one word and expects the readers to stop with the corruption
// message. Each case changes a single word, so the message can be traced to that word.
TEST_F(SymListDeathTest, DamagedBlocksEndTheRun)
{
    const fs::path bin = file("bad.bin");
    struct Case {
        const char* what;
        int position; // within list 2
        float value;
        // Tells putlistword whether to store the value as an integer or as a real, which must suit
        // the kind of word being replaced. The closing word and the multiplication table are
        // integers, the header counts are reals.
        bool integer;
        bool walkreads; // symptrs reads only the counts and the closing word
    };
    // p 21/c: 96 words, nops at 8, centric at 7, closing word at 96.
    const Case cases[] = {
        {"nops above 24", 8, 25.0f, false, true},
        {"nops zero", 8, 0.0f, false, true},
        {"centric word 3", 7, 3.0f, false, true},
        {"lattice code 9", 6, 9.0f, false, true},
        {"closing word off", 96, 97.0f, true, true},
        {"multiplication entry 5", 96 - 1, 5.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openbsf(bin, true), 1);
        interpret("p 21/c");
        // The whole block is written anew for each case, so damage from the case before does not
        // carry over.
        wrsym(1);
        putlistword(2, c.position, c.value, c.integer);
        for (bool walk : {false, true}) {
            // Word 95 is the last multiplication entry, where 5 exceeds the 4 operators. symptrs
            // does not read that far into the block, so only ldsym is expected to stop on it.
            if (walk && !c.walkreads) continue;
            // The reader ends its process, so it runs in a child and the loop goes on in the
            // parent with its own data unchanged.
            Child ch = dies([walk] {
                int n = 1;
                if (walk) symptrs(n);
                else ldsym(n);
            });
            expectfatal(ch, " The binary structure file has been corrupted");
        }
    }
}

TEST_F(SymListDeathTest, MissingListEndsTheRun)
{
    // No wrsym call comes before the load, so list 2 does not exist. That has its own message,
    // apart from the one for a damaged block.
    ASSERT_EQ(openbsf(file("empty.bin")), 1);
    Child ch = dies([] {
        int n = 1;
        ldsym(n);
    });
    expectfatal(ch, "No symmetry stored in direct access file.  (list  2)");
}

namespace {

// Terms of reflection h for the stored operators: h R and h t.
std::vector<double> termsof(const std::array<int, 3>& h)
{
    // Four values per operator, the layout fcsums takes: the three components of h R, then the
    // translation phase h t in cycles. Operator o, counted from 0, starts at element 4 * o.
    std::vector<double> t;
    for (int o = 1; o <= symcodes.nops; ++o) {
        // h multiplies from the left as a row, so component c runs down column c of the matrix.
        for (int c = 1; c <= 3; ++c)
            t.push_back(h[0] * symops.rot(o, 1, c) + h[1] * symops.rot(o, 2, c) + h[2] * symops.rot(o, 3, c));
        t.push_back(h[0] * symops.trans(o, 1) + h[1] * symops.trans(o, 2) + h[2] * symops.trans(o, 3));
    }
    return t;
}

// Reduces the sums to one operator with atom 1 at the origin. The phase then comes from the fourth
// element of t alone, unless a test moves the atom.
void oneoperator(int centric)
{
    fillsintable();
    symcodes = Symcodes{};
    symcodes.nops = 1;
    symcodes.centric = centric;
    atomtab.par(1, 1) = atomtab.par(1, 2) = atomtab.par(1, 3) = 0.0;
}

} // namespace

TEST(Fcsums, SingleOperatorPhasesToWholeDegrees)
{
    struct Case {
        double phase;
        int degrees;
    };
    // Phases are in cycles and go to the nearest degree, then into 0 to 359. 0.9995 is 359.82
    // degrees, rounds to 360 and wraps to 0; -0.0014 is -0.504 degrees and becomes 359; 0.0013 is
    // 0.468 degrees and becomes 0.
    const Case cases[] = {{0.9995, 0}, {-0.25, 270}, {0.25, 90}, {-0.999, 0}, {0.5, 180},
                          {1.125, 45}, {-0.0014, 359}, {0.0013, 0}};
    oneoperator(0);
    for (const Case& c : cases) {
        const double t[4] = {0, 0, 0, c.phase};
        double a = 0, b = 0;
        fcsums(t, 1, a, b, 1, 1, 1);
        const double rad = c.degrees * std::numbers::pi / 180;
        // The tolerance is tight enough to show the rounding: for 0.9995 an unrounded phase would
        // give a sine of about -0.0031 instead of 0.
        EXPECT_NEAR(a, std::cos(rad), 1e-6) << c.phase;
        EXPECT_NEAR(b, std::sin(rad), 1e-6) << c.phase;
    }
}

TEST(Fcsums, CentrosymmetricGroupDoublesAAndClearsB)
{
    oneoperator(1);
    atomtab.par(1, 1) = 0.1;
    const double t[4] = {1, 0, 0, 0}; // phase 0.1 cycle: 36 degrees
    double a = 0, b = 0;
    fcsums(t, 1, a, b, 1, 1, 1);
    EXPECT_NEAR(a, 2 * std::cos(36 * std::numbers::pi / 180), 1e-6);
    // The sine terms of x and -x cancel, so B must be exactly zero and not merely small.
    EXPECT_EQ(b, 0.0);
}

TEST(Fcsums, DerivativesOnlyInModeTwo)
{
    for (int centric : {0, 1}) {
        SCOPED_TRACE(centric);
        oneoperator(centric);
        // Atom 3 is used so that writes to a neighbouring atom can be told from writes to the
        // right one.
        atomtab.par(3, 1) = 0.1;
        atomtab.par(3, 2) = 0.2;
        atomtab.par(3, 3) = 0.3;
        const double t[4] = {1, 2, -1, 0.125};
        // Cleared for each round, or the derivatives left by the first value of centric would fail
        // the check after the call in mode 1.
        fcderivs = Fcderivs{};
        double a = 0, b = 0;
        fcsums(t, 3, a, b, 0.5, 2.0, 1);
        for (double w : fcderivs.w) ASSERT_EQ(w, 0.0);
        fcsums(t, 3, a, b, 0.5, 2.0, 2);
        // phase 0.1 + 0.4 - 0.3 + 0.125 = 0.325 cycle: 117 degrees.
        const double s = std::sin(117 * std::numbers::pi / 180), c = std::cos(117 * std::numbers::pi / 180);
        // The inversion doubles the cosine part, and with it the derivatives in arrays 1 and 3,
        // while arrays 2 and 4 stay zero.
        const double f = centric ? 2.0 : 1.0;
        for (int k = 1; k <= 5; ++k) {
            // Parameters 1 to 3 are the coordinates. For 4 and 5 the expected value is zero, so
            // the translation phase in t[3] must not be taken for a fourth index.
            const double tk = k <= 3 ? t[k - 1] : 0.0;
            // Arrays 1 and 2 carry the factor 0.5, arrays 3 and 4 the factor 2.0. For k = 2
            // without inversion, array 1 holds -2 * 0.5 * sin 117 = -0.891. No factor of 2 pi is
            // included.
            EXPECT_NEAR(fcderivs.at(1, 3, k), -tk * 0.5 * f * s, 1e-5) << k;
            EXPECT_NEAR(fcderivs.at(3, 3, k), -tk * 2.0 * f * s, 1e-5) << k;
            EXPECT_NEAR(fcderivs.at(2, 3, k), centric ? 0.0 : tk * 0.5 * c, 1e-5) << k;
            EXPECT_NEAR(fcderivs.at(4, 3, k), centric ? 0.0 : tk * 2.0 * c, 1e-5) << k;
        }
        for (int atom : {2, 4})
            for (int arr = 1; arr <= 4; ++arr)
                for (int k = 1; k <= 5; ++k) EXPECT_EQ(fcderivs.at(arr, atom, k), 0.0);
    }
}

TEST_F(SymList, FcsumsAgreeWithDirectSumsForEveryGroup)
{
    fillsintable();
    // The fixed seed gives the same sequence of atoms and reflections on each run, so a failure
    // can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> hd(-9, 9);
    for (const std::string& g : groupsymbols()) {
        SCOPED_TRACE(g);
        interpret(g);
        const int f = symcodes.centric + 1;
        // Rounding to whole degrees shifts a phase by up to half a degree, or 0.00873 radian,
        // which bounds the error of one cosine or sine. 0.0088 per operator lies just above that;
        // for f d 3 m the limit is 48 * 0.0088 = 0.42.
        const double tol = f * symcodes.nops * 0.0088;
        for (int trial = 0; trial < 6; ++trial) {
            atomtab.par(1, 1) = u(rng);
            atomtab.par(1, 2) = u(rng);
            atomtab.par(1, 3) = u(rng);
            // Braces fix the order of the three draws from left to right; as function arguments
            // their order would be open.
            const std::array<int, 3> h{hd(rng), hd(rng), hd(rng)};
            const std::vector<double> t = termsof(h);
            double a = 0, b = 0;
            fcsums(t, 1, a, b, 1, 1, 1);
            double da = 0, db = 0;
            for (int o = 0; o < symcodes.nops; ++o) {
                const double phi = t[4 * o] * atomtab.par(1, 1) + t[4 * o + 1] * atomtab.par(1, 2) +
                                   t[4 * o + 2] * atomtab.par(1, 3) + t[4 * o + 3];
                da += std::cos(2 * std::numbers::pi * phi);
                db += std::sin(2 * std::numbers::pi * phi);
            }
            // The direct sum runs over the stored operators, half of a centrosymmetric group, so f
            // supplies the other half.
            EXPECT_NEAR(a, f * da, tol);
            EXPECT_NEAR(b, symcodes.centric ? 0.0 : db, tol);
        }
    }
}
