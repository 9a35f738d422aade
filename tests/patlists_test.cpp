// Lists 12, 6 and 13 and their saved copies 32, 36 and 33: layouts in the
// file, round trips of every stored word, the places of rewritten lists, the
// checks against a damaged file, and the contents summary built on them.

#include "bsffixture.hpp"

#include "base/cmdfile.hpp"
#include "base/runctl.hpp"
#include "app/workflow.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "plot/patplot.hpp"
#include "records/background.hpp"
#include "records/preforient.hpp"
#include "records/prelimtable.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using namespace bsftest;

float asfloat(std::int32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
float asfloat(std::uint32_t w) { return asfloat(static_cast<std::int32_t>(w)); }

// Word i (from 1) of list k in the file.
std::int32_t fileword(listtype k, int i)
{
    std::int32_t w = 0;
    bsfget(info(k).first + i - 1, &w, 1);
    return w;
}
void setfileword(listtype k, int i, std::int32_t w)
{
    bsfput(info(k).first + i - 1, &w, 1);
    bsfflush();
}
// For header words kept as reals. Lists 12 and 6 store even their counts and lengths this way,
// while list 13 keeps its counts as integers and is changed with setfileword.
void setfilereal(listtype k, int i, float v)
{
    std::int32_t w;
    std::memcpy(&w, &v, 4);
    setfileword(k, i, w);
}

// Every word list 12 carries, set to values of its own.
void fillpatternstate()
{
    obspattern = Obspattern{};
    // Point 3000 lies at 10.0 + 0.02 * 2999 = 69.98, in agreement with the range set below.
    // Columns 2 to 9 differ within each row, so a writer that mixes up two columns is caught: row
    // 1 has 2001 in column 2 and 3001 in column 3.
    for (int i = 1; i <= 3000; ++i) {
        obspattern.at(i, 1) = 10.0 + 0.02 * (i - 1);
        for (int c = 2; c <= 9; ++c) obspattern.at(i, c) = 1000.0 * c + i;
    }
    obspattern.first = 17;
    obspattern.last = 2950;
    tthrange = {10.0, 69.98, 0.02};
    datasettings.polfrac = 0.5;
    datasettings.polcode = 2;
    datasettings.stdphase = 3;
    datasettings.stdweight = 12.5;
    datasettings.sigma = 1;
    datasettings.anomalous = 0;
    weightscheme = 3;
    plotstate = 7.0;
    curcell(7) = 0.11;
    curcell(8) = 0.12;
    curcell(9) = 0.13;
    curcell(10) = 0.21;
    curcell(11) = -0.22;
    curcell(12) = 0.23;
    wavecount.lambda1 = 1.5406;
    wavecount.lambda2 = 1.5444;
    wavecount.ratio = 0.5;
    phasefiles.count = 10;
    // The three groups cannot meet within a phase: phase 2 gets 201 to 206, 211 to 218 and 250.
    // Whole numbers of this size pass through float words without rounding.
    for (int p = 1; p <= kMaxPhases; ++p) {
        for (int j = 1; j <= 6; ++j) prelimtable.col[p][j] = 100 * p + j;
        for (int j = 1; j <= 8; ++j) prelimtable.extra[p][j] = 100 * p + 10 + j;
        listreserved.patphase[p] = 100 * p + 50;
    }
    for (int w : {22, 23, 26, 30, 35}) listreserved.patword[w] = w + 0.5;
}

// Wipes the settings, so that what the loader test finds afterwards must have come out of the
// file. The columns of obspattern stay, since just first and last are reset.
void clearpatternstate()
{
    obspattern.first = obspattern.last = 0;
    tthrange = {};
    datasettings = DataSettings{};
    weightscheme = 0;
    plotstate = 0;
    curcell = Curcell{};
    wavecount = WaveCount{};
    phasefiles = Phasefiles{};
    prelimtable = Prelimtable{};
    listreserved = Listreserved{};
}

class PatLists : public BsfFixture {
protected:
    fs::path bin;
    void SetUp() override
    {
        BsfFixture::SetUp();
        bin = file("t.bin");
        jobtitle = std::string(80, ' ');
        ASSERT_EQ(openbsf(bin), 1);
    }
};

struct PatternPair {
    listtype list;
    void (*write)(int);
    void (*load)(int&);
};
const PatternPair kPatternPairs[] = {{12, wrpattern, ldpattern}, {32, wrpatsav, ldpatsav}};

// The length is made up of 301 header words, 3000 records of 11 words and a closing record of the
// same size: 301 + 33000 + 11 = 33312. The closing record begins with 11111, here at word 33302.
// Word 2 holds the list's own number as a real, while word 6 is 12 in list 32 as well.
TEST_F(PatLists, PatternListLayoutAndRecords)
{
    for (const PatternPair& l : kPatternPairs) {
        SCOPED_TRACE(l.list);
        fillpatternstate();
        l.write(3000);
        EXPECT_EQ(obspattern.npts, 3000);
        const Entry e = info(l.list);
        EXPECT_EQ(e.length, 33312);
        EXPECT_EQ(e.hdrlen, 301);
        EXPECT_EQ(asfloat(fileword(l.list, 2)), float(l.list));
        EXPECT_EQ(asfloat(fileword(l.list, 6)), 12.0f);
        EXPECT_EQ(asfloat(fileword(l.list, 7)), 11.0f);
        EXPECT_EQ(asfloat(fileword(l.list, 8)), 3000.0f);
        EXPECT_EQ(asfloat(fileword(l.list, 10)), 301.0f);
        EXPECT_EQ(fileword(l.list, 301 + 11 * 3000 + 1), 11111);
        // Phase 10's block ends at header word 301.
        EXPECT_EQ(asfloat(fileword(l.list, 44 + 27 * 9)), 1001.0f);
        // Phase blocks take 27 words each from word 44, which puts the first column of phase 10 at
        // 44 + 27 * 9 = 287. Six columns, eight extra values and the patphase word make 15 words,
        // 287 to 301, so the header ends with this one.
        EXPECT_EQ(asfloat(fileword(l.list, 301)), 1050.0f);

        int npts = 0;
        l.load(npts);
        EXPECT_EQ(npts, 3000);
        for (int i = 1; i <= 3000; ++i) {
            std::uint32_t rec[9];
            // The loader leaves the file at the first record and each call reads the next one, so
            // the skipped points have to be read too.
            getpatrec(rec);
            if (i != 1 && i != 1234 && i != 3000) continue;
            // Source columns of the first six record words, which are not in column order: word 4
            // comes from column 7 and word 5 from column 6, so point 1 has 7001 and 6001 there.
            const int cols[6] = {1, 2, 3, 7, 6, 9};
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(asfloat(rec[j]), float(obspattern.at(i, cols[j]))) << "point " << i << " word " << j + 1;
            for (int j = 6; j < 9; ++j) EXPECT_EQ(rec[j], 0u);
        }
    }
}

TEST_F(PatLists, PatternLoaderPutsEverySettingBack)
{
    for (const PatternPair& l : kPatternPairs) {
        SCOPED_TRACE(l.list);
        fillpatternstate();
        l.write(3000);
        clearpatternstate();
        int npts = 0;
        l.load(npts);
        // Values without an exact binary form come back rounded to float and are compared with
        // float constants, as 69.98f below. Numbers such as 0.5 and 12.5 are exact and need no
        // such care.
        EXPECT_EQ(tthrange.min, 10.0f);
        EXPECT_EQ(tthrange.max, 69.98f);
        EXPECT_EQ(tthrange.step, 0.02f);
        EXPECT_EQ(obspattern.first, 17);
        EXPECT_EQ(obspattern.last, 2950);
        EXPECT_EQ(wavecount.lambda1, 1.5406f);
        EXPECT_EQ(wavecount.lambda2, 1.5444f);
        EXPECT_EQ(wavecount.ratio, 0.5);
        EXPECT_EQ(datasettings.polfrac, 0.5);
        EXPECT_EQ(datasettings.polcode, 2);
        EXPECT_EQ(datasettings.stdphase, 3);
        EXPECT_EQ(datasettings.stdweight, 12.5);
        EXPECT_EQ(datasettings.sigma, 1);
        EXPECT_EQ(datasettings.anomalous, 0);
        EXPECT_EQ(weightscheme, 3);
        EXPECT_EQ(plotstate, 7.0);
        EXPECT_EQ(curcell(7), 0.11f);
        EXPECT_EQ(curcell(8), 0.12f);
        EXPECT_EQ(curcell(9), 0.13f);
        EXPECT_EQ(curcell(10), 0.21f);
        EXPECT_EQ(curcell(11), -0.22f);
        EXPECT_EQ(curcell(12), 0.23f);
        EXPECT_EQ(phasefiles.count, 10);
        for (int p = 1; p <= kMaxPhases; ++p) {
            for (int j = 1; j <= 6; ++j) EXPECT_EQ(prelimtable.col[p][j], 100 * p + j) << p;
            for (int j = 1; j <= 8; ++j) EXPECT_EQ(prelimtable.extra[p][j], 100 * p + 10 + j) << p;
            EXPECT_EQ(listreserved.patphase[p], 100 * p + 50) << p;
        }
        for (int w : {22, 23, 26, 30, 35}) EXPECT_EQ(listreserved.patword[w], w + 0.5);
    }
}

struct ReflPair {
    listtype list;
    void (*write)(std::span<const double>, std::span<const double>);
    void (*load)(int&);
};
const ReflPair kReflPairs[] = {{6, wrrefl, ldrefl}, {36, wrreflsav, ldreflsav}};

// reftable with n rows of distinct values, and the writer's two arguments.
struct ReflArgs {
    std::vector<double> col1 = std::vector<double>(kMaxReflRows);
    // Two columns one after the other, the second starting at index kMaxReflRows. Rows count from
    // 0 here but from 1 in reftable.
    std::vector<double> col2 = std::vector<double>(2 * kMaxReflRows);
};
ReflArgs fillreftable(int n)
{
    reftable.rows = n;
    ReflArgs a;
    for (int i = 1; i <= n; ++i) {
        for (int c = 1; c <= 13; ++c) reftable.at(i, c) = 100.0 * c + i;
        for (int j = 1; j <= 3; ++j) reftable.rowword[j][i] = 10.0 * j + 0.5 * i;
        a.col1[i - 1] = -1.0 * i;
        a.col2[i - 1] = 0.25 * i;
        a.col2[kMaxReflRows + i - 1] = 0.75 * i;
    }
    return a;
}

TEST_F(PatLists, ReflectionListLayoutRecordsAndHeaderWords)
{
    for (const ReflPair& l : kReflPairs) {
        SCOPED_TRACE(l.list);
        // An empty table still gives a complete list: 22 header words and a closing record of 17
        // make 39. n starts at -1, so the 0 must come from the loader.
        ReflArgs a = fillreftable(0);
        l.write(a.col1, a.col2);
        EXPECT_EQ(info(l.list).length, 39);
        int n = -1;
        l.load(n);
        EXPECT_EQ(n, 0);

        a = fillreftable(1000);
        nphasework.maxrefl = 812;
        pofactwork = 3.25;
        for (int w : {11, 12, 13, 14, 16, 17, 18, 19, 20}) listreserved.reflword[w] = w + 0.25;
        l.write(a.col1, a.col2);
        const Entry e = info(l.list);
        // With the closing record this is 22 + 17 * 1000 + 17 = 17039. Word 22 is stored as an
        // integer, unlike word 21, which is a real.
        EXPECT_EQ(e.length, 17039);
        EXPECT_EQ(e.hdrlen, 22);
        EXPECT_EQ(fileword(l.list, 22), 812);
        EXPECT_EQ(asfloat(fileword(l.list, 21)), 3.25f);
        EXPECT_EQ(asfloat(fileword(l.list, 6)), 7.0f);
        EXPECT_EQ(fileword(l.list, 22 + 17 * 1000 + 1), 11111);

        nphasework.maxrefl = 0;
        pofactwork = 0;
        listreserved = Listreserved{};
        l.load(n);
        EXPECT_EQ(n, 1000);
        EXPECT_EQ(nphasework.maxrefl, 812);
        EXPECT_EQ(pofactwork, 3.25);
        for (int w : {11, 12, 13, 14, 16, 17, 18, 19, 20}) EXPECT_EQ(listreserved.reflword[w], w + 0.25);
        // Columns behind record words 1 to 11. After them come the rowword values in words 12 to
        // 14, the two halves of col2 in 15 and 16, and col1 in 17, so the writer's first argument
        // ends the record. In row 1 word 9 is column 13, 1301, and word 11 is column 6, 601.
        const int cols[11] = {1, 2, 3, 4, 8, 9, 10, 11, 13, 12, 6};
        for (int i = 1; i <= 1000; ++i) {
            std::uint32_t rec[17];
            getreflrec(rec);
            if (i != 1 && i != 777) continue;
            for (int j = 0; j < 11; ++j) EXPECT_EQ(asfloat(rec[j]), float(reftable.at(i, cols[j]))) << j + 1;
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(asfloat(rec[10 + j]), float(reftable.rowword[j][i]));
            EXPECT_EQ(asfloat(rec[14]), float(0.25 * i));
            EXPECT_EQ(asfloat(rec[15]), float(0.75 * i));
            EXPECT_EQ(asfloat(rec[16]), float(-1.0 * i));
        }
    }
}

TEST_F(PatLists, ReflectionListKeepsItsPlaceUnlessItGrows)
{
    for (const ReflPair& l : kReflPairs) {
        SCOPED_TRACE(l.list);
        ReflArgs a = fillreftable(500);
        l.write(a.col1, a.col2);
        const int first = info(l.list).first;
        // 300 rows fit into the space of 500, so the list stays at its address while its length
        // drops to 22 + 17 * 301 = 5139.
        a = fillreftable(300);
        l.write(a.col1, a.col2);
        EXPECT_EQ(info(l.list).first, first);
        EXPECT_EQ(info(l.list).length, 22 + 17 * 301);
        std::int32_t nextfree = 0;
        // The next free address must be read before the larger write: 600 rows need 10239 words
        // where 500 took 8539, so the list moves to this address.
        bsfget(kHdrAddr, &nextfree, 1);
        a = fillreftable(600);
        l.write(a.col1, a.col2);
        EXPECT_EQ(info(l.list).first, nextfree);
    }
}

struct PhparSet {
    listtype list;
    void (*write)(int);
    void (*load)(int&);
    void (*ptrs)(int&);
    // Entry p is the distance from the first phase block to that of phase p, so entry 1 is 0. One
    // entry past the last phase gives the end of the blocks; as phases count from 1, that needs
    // kMaxPhases + 2 places.
    std::array<int, kMaxPhases + 2>* offsets;
};
const PhparSet kPhparSets[] = {
    {13, wrphpar, ldphpar, phparptrs, &phparoffsets.list13},
    {33, wrphparsav, ldphparsav, phparptrssav, &phparoffsets.list33},
};

// Every word of phase p's block set to values of its own.
void fillphase(int p, const std::string& file)
{
    wfraction[p] = 0.1 * p;
    phasesets.profiletype[p] = p % 4 + 1;
    for (int j = 1; j <= 44; ++j) phasesets.phrecord[p][j] = p + 0.01 * j;
    for (int j = 1; j <= 6; ++j) anisoflags.sw[p][j] = (j + p) % 2;
    phasesets.npoplanes[p] = 3;
    for (int d = 1; d <= 3; ++d)
        for (int j = 1; j <= 3; ++j) phasesets.poplane[p][d][j] = d + j - p;
    for (int j = 1; j <= 5; ++j) phasesets.po[p][j] = 0.5 + 0.1 * j + p;
    phasesets.intmodel[p] = 1;
    phabsorb.mu[p] = 40.5 + p;
    phabsorb.radius[p] = 2.5 + p;
    phasesets.fwhmmin[p] = 0.01 * p;
    phasesets.fwhmmax[p] = 0.5 * p;
    phasesets.mixmin[p] = 0.6;
    phasesets.mixmax[p] = 10.0 + p;
    for (int j = 1; j <= 6; ++j) phasesets.cellvar[p][j] = j + 0.5;
    phasefiles.name[p] = file;
    phasefiles.name[p].resize(80, ' ');
}

void expectphase(int p, const std::string& file)
{
    SCOPED_TRACE("phase " + std::to_string(p));
    // Where the value set is not exact in binary, the stored float is expected, as here. Sums such
    // as 40.5 + p are exact, so the plain double is compared. The formulas must stay in step with
    // fillphase.
    EXPECT_EQ(wfraction[p], float(0.1 * p));
    EXPECT_EQ(phasesets.profiletype[p], p % 4 + 1);
    for (int j = 1; j <= 44; ++j) EXPECT_EQ(phasesets.phrecord[p][j], float(p + 0.01 * j));
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(anisoflags.sw[p][j], (j + p) % 2);
    EXPECT_EQ(phasesets.npoplanes[p], 3);
    for (int d = 1; d <= 3; ++d)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(phasesets.poplane[p][d][j], d + j - p);
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(phasesets.po[p][j], float(0.5 + 0.1 * j + p));
    EXPECT_EQ(phasesets.intmodel[p], 1);
    EXPECT_EQ(phabsorb.mu[p], 40.5 + p);
    EXPECT_EQ(phabsorb.radius[p], 2.5 + p);
    EXPECT_EQ(phasesets.fwhmmin[p], float(0.01 * p));
    EXPECT_EQ(phasesets.fwhmmax[p], float(0.5 * p));
    EXPECT_EQ(phasesets.mixmin[p], 0.6f);
    EXPECT_EQ(phasesets.mixmax[p], 10.0 + p);
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(phasesets.cellvar[p][j], j + 0.5);
    std::string want = file;
    want.resize(80, ' ');
    EXPECT_EQ(phasefiles.name[p], want);
}

// Clears what the phase loaders are to restore. phparoffsets is not among it, so the test that
// rebuilds the offsets from the file empties them itself.
void clearphases()
{
    wfraction = {};
    phasesets = PhaseSets{};
    anisoflags = AnisoFlags{};
    phabsorb = PhAbsorb{};
    phasefiles = Phasefiles{};
    globpars = {};
    bkgmode = Bkgmode{};
    wavecount = WaveCount{};
    datasettings = DataSettings{};
    strat5req = 0;
    runflags = Runflags{};
}

void setglobals(int mode, int terms)
{
    bkgmode.code = mode;
    bkgmode.polydegree = terms;
    bkgmode.reftth = 35.5;
    // Coefficients past the number of terms are set too, so that a load can show they are not
    // stored. The three named slots lie outside 1 to 36.
    for (int i = 1; i <= 36; ++i) globpars[i] = 0.5 * i;
    globpars[globslot::zero] = -0.031;
    globpars[globslot::abs1] = 0.4;
    globpars[globslot::abs2] = 0.2;
    datasettings.absorb = 1;
    wavecount.count = 2;
    runflags.noauto = 1;
    runflags.restart = 2;
    phasefiles.count = 2;
}

TEST_F(PatLists, PhaseDataBlocksFollowTheGlobalPart)
{
    struct Case {
        int mode, terms;
        int global; // words of the global part
    };
    // The global part has 17 fixed words, and in mode 1 one more for each background term: 17 + 6
    // = 23. In mode 2 the 5 terms add nothing.
    const Case cases[] = {{2, 5, 17}, {1, 6, 23}};
    for (const PhparSet& l : kPhparSets)
        for (const Case& c : cases) {
            SCOPED_TRACE("list " + std::to_string(l.list) + " bkgmode " + std::to_string(c.mode));
            clearphases();
            setglobals(c.mode, c.terms);
            fillphase(1, "dir/first.pha");
            fillphase(2, "second.pha");
            l.write(1);
            // A phase block has 101 words, and its last word holds the distance from the start of
            // the first block to the end of this one. With 17 global words these marks stand at
            // words 118 and 219 and read 101 and 202. Writing phase 2 has to leave the first mark
            // as it was.
            EXPECT_EQ(info(l.list).length, c.global + 101);
            EXPECT_EQ(fileword(l.list, c.global + 101), 101);
            l.write(2);
            EXPECT_EQ(info(l.list).length, c.global + 202);
            EXPECT_EQ(fileword(l.list, c.global + 101), 101);
            EXPECT_EQ(fileword(l.list, c.global + 202), 202);
            EXPECT_EQ((*l.offsets)[2], 101);
            EXPECT_EQ((*l.offsets)[3], 202);

            // Integer words as integers, the others as reals.
            EXPECT_EQ(fileword(l.list, 6), 13);
            EXPECT_EQ(fileword(l.list, 7), 2);
            EXPECT_EQ(fileword(l.list, 8), 1);
            EXPECT_EQ(fileword(l.list, 9), c.mode == 2 ? 0 : c.terms);
            EXPECT_EQ(asfloat(fileword(l.list, 10)), 35.5f);
            EXPECT_EQ(fileword(l.list, 11), 2);
            EXPECT_EQ(fileword(l.list, 12), c.mode);
            EXPECT_EQ(fileword(l.list, 13), 2);
            EXPECT_EQ(asfloat(fileword(l.list, c.global - 3)), -0.031f);
            EXPECT_EQ(asfloat(fileword(l.list, c.global)), 1.0f);
            // Number of words before phase 2's block, so b2 + 1 is its first word. The 101 words
            // add up as fraction and profile type 2, phrecord 44, switches 6, plane count and
            // planes 10, po 5, intmodel 1, mu and radius 2, the four limits 4, cellvar 6, name 20
            // and offset 1. Word 68, intmodel, is stored as a real although the field holds a
            // whole number.
            const int b2 = c.global + 101;
            EXPECT_EQ(asfloat(fileword(l.list, b2 + 1)), 0.2f);
            EXPECT_EQ(fileword(l.list, b2 + 2), 2 % 4 + 1);
            EXPECT_EQ(fileword(l.list, b2 + 47), anisoflags.sw[2][1]);
            EXPECT_EQ(fileword(l.list, b2 + 53), 3);
            EXPECT_EQ(asfloat(fileword(l.list, b2 + 68)), 1.0f);
            EXPECT_EQ(recio::unpack4(fileword(l.list, b2 + 81)), "seco");

            clearphases();
            int n = 2;
            l.load(n);
            EXPECT_EQ(n, 2);
            expectphase(1, "dir/first.pha");
            expectphase(2, "second.pha");
            EXPECT_EQ(phasefiles.count, 2);
            EXPECT_EQ(bkgmode.code, c.mode);
            EXPECT_EQ(bkgmode.nbkgterms, c.mode == 2 ? 0 : c.terms);
            // In mode 2 the 5 terms set before the write are not kept, and the degree reads 4. In
            // mode 1 the coefficients come back up to the stored number and the entries after them
            // are zero.
            EXPECT_EQ(bkgmode.polydegree, c.mode == 1 ? c.terms : 4);
            EXPECT_EQ(bkgmode.reftth, 35.5);
            for (int i = 1; i <= 36; ++i) EXPECT_EQ(globpars[i], c.mode == 1 && i <= c.terms ? 0.5 * i : 0.0);
            EXPECT_EQ(globpars[globslot::zero], -0.031f);
            EXPECT_EQ(globpars[globslot::abs1], 0.4f);
            EXPECT_EQ(globpars[globslot::abs2], 0.2f);
            EXPECT_EQ(datasettings.absorb, 1);
            EXPECT_EQ(wavecount.count, 2);
            EXPECT_EQ(runflags.noauto, 1);
            EXPECT_EQ(runflags.restart, 2);

            (*l.offsets) = {};
            n = 2;
            l.ptrs(n);
            EXPECT_EQ((*l.offsets)[1], 0);
            EXPECT_EQ((*l.offsets)[2], 101);
            EXPECT_EQ((*l.offsets)[3], 202);
        }
}

TEST_F(PatLists, LaterPhaseWriteKeepsNewGlobalsAndEarlierBlocks)
{
    for (const PhparSet& l : kPhparSets) {
        SCOPED_TRACE(l.list);
        clearphases();
        setglobals(1, 3);
        fillphase(1, "one.pha");
        fillphase(2, "two.pha");
        l.write(1);
        // Between the phases the zero shift and the number of background
        // coefficients change.
        bkgmode.polydegree = 8;
        globpars[globslot::zero] = 0.077;
        // The global part had 17 + 3 = 20 words at the first write and now needs 17 + 8 = 25, so
        // phase 1's block has to move up by five words. Its offset word stays right, because
        // offsets count from the first block and not from the start of the list.
        l.write(2);
        EXPECT_EQ(info(l.list).length, 25 + 202);

        clearphases();
        int n = 2;
        l.load(n);
        EXPECT_EQ(bkgmode.polydegree, 8);
        EXPECT_EQ(globpars[globslot::zero], 0.077f);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(globpars[i], 0.5 * i);
        expectphase(1, "one.pha");
        expectphase(2, "two.pha");
    }
}

// Damaged files: each loader refuses them before it reads a record.
struct Damage {
    const char* name;
    std::function<void()> setup; // writes the list and damages it
    std::function<void()> load;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class PatListDamageDeathTest : public PatLists, public ::testing::WithParamInterface<Damage> {};

void writepattern10() { fillpatternstate(), wrpattern(10); }
void writerefl10()
{
    static ReflArgs a;
    a = fillreftable(10);
    wrrefl(a.col1, a.col2);
}
void writephases()
{
    clearphases();
    // Four terms give 17 + 4 = 21 global words, so phase 1's offset word is word 21 + 101 = 122,
    // the one the two offset cases overwrite.
    setglobals(1, 4);
    fillphase(1, "a.pha");
    fillphase(2, "b.pha");
    wrphpar(1);
    wrphpar(2);
}
void setlength(listtype k, int length)
{
    // Changes just the length in the directory and puts the other fields back as read, so that the
    // entry no longer agrees with the list.
    Entry e = info(k);
    setdirentry(k, e.count, e.first, e.last, e.hdrlen, length);
    bsfflush();
}
void loadpat()
{
    int n = 0;
    ldpattern(n);
}
void loadrefl()
{
    int n = 0;
    ldrefl(n);
}
void loadph2()
{
    int n = 2;
    ldphpar(n);
}

// Each case changes one number in a list that was written whole. The two directory cases leave out
// the closing record: 301 + 11 * 10 = 411 instead of 422, and 22 + 17 * 10 = 192 instead of 209.
// 37 terms are one more than the 36 coefficients, and the offset of 101 becomes once far too large
// and once negative.
const Damage kDamages[] = {
    {"PointCount", [] { writepattern10(); setfilereal(12, 8, 10001.0f); }, loadpat},
    {"PatternRecordLength", [] { writepattern10(); setfilereal(12, 7, 12.0f); }, loadpat},
    {"PatternHeaderLength", [] { writepattern10(); setfilereal(12, 10, 190.0f); }, loadpat},
    {"PatternDirectoryLength", [] { writepattern10(); setlength(12, 301 + 11 * 10); }, loadpat},
    {"PatternPhaseCount", [] { writepattern10(); setfilereal(12, 27, 11.0f); }, loadpat},
    {"RowCount", [] { writerefl10(); setfilereal(6, 8, 20001.0f); }, loadrefl},
    {"ReflectionRecordLength", [] { writerefl10(); setfilereal(6, 7, 18.0f); }, loadrefl},
    {"ReflectionHeaderLength", [] { writerefl10(); setfilereal(6, 10, 23.0f); }, loadrefl},
    {"ReflectionDirectoryLength", [] { writerefl10(); setlength(6, 22 + 17 * 10); }, loadrefl},
    {"PhaseCount", [] { writephases(); setfileword(13, 7, 11); }, loadph2},
    {"BackgroundTerms", [] { writephases(); setfileword(13, 9, 37); }, loadph2},
    {"BlockOffset", [] { writephases(); setfileword(13, 21 + 101, 5000); }, loadph2},
    {"NegativeOffset", [] { writephases(); setfileword(13, 21 + 101, -50); }, loadph2},
};

TEST_P(PatListDamageDeathTest, LoaderEndsTheRun)
{
    const Damage& d = GetParam();
    // The list is written and changed before dies is called, so a fatal end in a writer is not
    // taken for the loader's.
    d.setup();
    Child c = dies(d.load);
    expectfatal(c, " The binary structure file has been corrupted");
}

INSTANTIATE_TEST_SUITE_P(Loaders, PatListDamageDeathTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatLists, SummaryOfPatternAndPhases)
{
    fillpatternstate();
    wrpattern(3000);
    // The pattern has to be written before this, as clearphases resets some of the settings that
    // go into it.
    clearphases();
    setglobals(2, 0);
    phasefiles.count = 1;
    // The summary drops the directory and cuts the name at its first dot, so this must print as
    // Quartz and not as Quartz.low.
    fillphase(1, "dir/Quartz.low.pha");
    wrphpar(1);

    const fs::path lis = file("summary.out");
    recio::openunit(6, lis.string(), recio::Status::unknown, recio::Form::formatted);
    dasummary();
    recio::closeunit(6);
    std::vector<std::string> lines;
    std::istringstream in(slurp(lis));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::vector<std::string> want = {
        "           Counts:   3000",
        "           Range:    10.000  69.980   0.020",
        "",
        "           Phases in the mixture:",
        "                     1 Quartz",
    };
    EXPECT_EQ(lines, want);
    // setglobals put 1 into noauto and 2 into restart before list 13 was written, yet both are 0
    // once the summary has run.
    EXPECT_EQ(strat5req, 0);
    EXPECT_EQ(runflags.noauto, 0);
    EXPECT_EQ(runflags.restart, 0);
}

} // namespace
