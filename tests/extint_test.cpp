// External intensities: the reader's edge cases, the merge of equivalents,
// the model scale and the Wilson scale against Wilson's statistics.
#include "datahelp.hpp"

#include "base/listing.hpp"
#include "datain/extint.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/reflgen.hpp"
#include "prelim/loaders.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"
#include "grouphelp.hpp"
#include "windowhelp.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace {

using namespace datahelp;

// The fixture loads this as lambda1. Together with the 120 degree maximum it fixes the s**2 limit
// quoted in the reader cases: sin(60.5 deg) / 1.540598 = 0.565, squared 0.3192, which is the value
// at 121 degrees, one degree past the range.
constexpr double kLambda = 1.540598;

struct Cell {
    double a, b, c, al, be, ga;
};

// Interprets a space-group symbol (its listing goes to the listing file).
void makegroup(const std::string& sym)
{
    setgroupsymbol(sym);
    // A fatal assertion leaves only this function, so the calling test goes on after the failure
    // has been recorded.
    ASSERT_EQ(sgsymbol(), 0) << sym;
}

// Gives (sin theta / lambda)^2 from the full angle 2-theta in degrees; dividing by 360 rather than
// 180 halves the angle while turning it into radians.
double s2of(double tth, double lambda)
{
    const double s = std::sin(tth * std::numbers::pi / 360) / lambda;
    return s * s;
}

// Cromer-Mann coefficients of an element from the shipped form-factor file.
Cellcont::Element element(const std::string& sym, double natoms)
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR) + "/data/Belvoro.xen");
    std::vector<std::vector<double>> lines;
    for (std::string l; std::getline(in, l);) {
        std::istringstream s(l);
        std::string w;
        s >> w;
        // The comparison is exact and case-sensitive, so callers pass the symbol as the file
        // spells it, here in lower case.
        if (w != sym) continue;
        std::vector<double> v;
        for (double x; s >> x;) v.push_back(x);
        lines.push_back(v);
    }
    Cellcont::Element e;
    e.natoms = natoms;
    // The first of the element's lines is not used. The second holds a1 b1 a2 b2 a3 b3, the third
    // a4 b4 c. The at() calls throw when the element has too few lines or numbers, also when the
    // file could not be opened, so a bad lookup cannot pass as zero coefficients.
    const auto& l2 = lines.at(1);
    const auto& l3 = lines.at(2);
    for (int k = 0; k < 3; ++k) {
        e.a[k] = l2.at(2 * k);
        e.b[k] = l2.at(2 * k + 1);
    }
    e.a[3] = l3.at(0);
    e.b[3] = l3.at(1);
    e.c = l3.at(2);
    return e;
}

// The code under test works on global state, so each test starts from the settings made here and
// changes only what it needs. The usual order is addphase, readall, then allocation of ihkl and
// setfc, then scalefo.
class ExtFixture : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        openbsf();
        phasefiles = Phasefiles{};
        phasesets = PhaseSets{};
        datasettings = DataSettings{};
        wavecount = WaveCount{};
        wavecount.lambda1 = kLambda;
        // The range must be set before a file is read, because the reader rejects reflections by
        // the s**2 that follows from its maximum and the wavelength.
        tthrange.min = 5.0;
        tthrange.max = 120.0;
        tthrange.step = 0.02;
        wilsonres = Wilsonres{};
        nphasework = NPhaseWork{};
        // With no atoms counted, the scaling tests get the Wilson scale; the model scale test sets
        // a nonzero count to get the other branch.
        phatomcount.fill(0);
    }
    void TearDown() override
    {
        // The work arrays are global and sized by the individual tests, so they are given back
        // here for tests that allocated them as well as for those that did not.
        ihkl.release();
        setfc.release();
        DataFixture::TearDown();
    }

    // Phase p (added in order 1, 2, ...) with its cell and group in lists 1
    // and 2, matched to an external file with the refl words r1 r2 r3.
    void addphase(int p, const std::string& sym, const Cell& c, const std::string& ext,
                  std::array<int, 3> words, const std::string& text)
    {
        const double d2r = std::numbers::pi / 180;
        // The cell record holds the three edges, the three angles in degrees and then the sines of
        // those angles.
        const std::array<double, 9> cell{c.a, c.b, c.c, c.al, c.be, c.ga, std::sin(c.al * d2r),
                                         std::sin(c.be * d2r), std::sin(c.ga * d2r)};
        wrcell(cell, p);
        // The group just interpreted is the current one, and wrsym files it under phase p, so the
        // two calls must stay in this order.
        makegroup(sym);
        wrsym(p);
        // The count becomes p itself, hence the ascending order. Calling again with the same p
        // overwrites that phase, which the Wilson tests use: first without a file to generate
        // reflections, then with the file made from them.
        phasefiles.count = p;
        phasefiles.name[p] = (dir / ("phase" + std::to_string(p) + ".pha")).string();
        // With an empty name the file entry, the refl words and the intensity model all stay as
        // they were.
        if (!ext.empty()) {
            phasefiles.ext[p] = file(ext, text).string();
            // Element 0 is a filler so that the words are indexed 1 to 3, as r1 to r3 are
            // numbered.
            phasesets.extwords[p] = {0, words[0], words[1], words[2]};
            // Model 2 makes the phase an external one. A test that wants the file ignored sets
            // another value after this call.
            phasesets.intmodel[p] = 2;
        }
        nphasework.nphase = p;
    }

    // Reads every external phase as the data step does.
    int readall(std::array<int, kMaxPhases + 1>& counts)
    {
        int status = 0;
        readextphases(counts, status);
        return status;
    }

    // The listing is taken on the way, so a test that also needs its text takes it once and passes
    // it to boxesof itself.
    std::vector<Box> boxes() { return boxesof(takelisting()); }
};

// ---------------------------------------------------------------------------
// The reader

struct ReaderCase {
    std::string name;
    std::string sym;
    Cell cell;
    // r1 is 1 for amplitudes and 2 for intensities, r2 is 1 when a sigma column follows and 0 when
    // not, r3 is the number of reflections per record, 1 to 12.
    std::array<int, 3> words; // r1 r2 r3
    std::string text;
    // Expected from readall: 0 when the read succeeds, -1 when it ends in an error box.
    int status;
    // Runs after the read and also looks at the globals the reader filled, extblocks and refltab,
    // so it must run before the next case is read.
    std::function<void(const std::string& listing, const std::array<int, kMaxPhases + 1>& counts)> check;
};

const Cell kMono{5.0, 6.0, 7.0, 90, 100, 90};
// The edges are long enough that large indices stay inside the s**2 limit: 64 0 0 has s**2 = (64 /
// 120)^2 = 0.284, below 0.319, so the index limit alone rejects it.
const Cell kBig{60.0, 60.0, 60.0, 90, 90, 90};

// Squeezes line by line so that the line breaks survive; hasline and the searches for "\n..."
// depend on them. The last line ends in a break even when the listing's does not.
std::string squeezedlisting(const std::string& l)
{
    std::istringstream in(l);
    std::string out;
    for (std::string line; std::getline(in, line);) out += squeezed(line) + "\n";
    return out;
}

// Matches a whole line, not a part of one: "1 Fo(s) negative set to 0.0" is not found in a line
// that begins with 11. The break put in front lets the first line match too.
bool hasline(const std::string& listing, const std::string& line)
{
    return ("\n" + squeezedlisting(listing)).find("\n" + squeezed(line) + "\n") != std::string::npos;
}

// Returns the first entry with exactly these indices, without trying equivalents, or null when
// there is none. The pointer refers into extblocks.refl and is good only while that is unchanged.
const Extrefl* findrefl(int h, int k, int l)
{
    for (const Extrefl& r : extblocks.refl)
        if (r.h == h && r.k == k && r.l == l) return &r;
    return nullptr;
}

// The line must bring its own line break.
std::string repeat(const std::string& line, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

// True when an error box of the listing holds text (blanks ignored).
bool haserror(const std::string& listing, const std::string& text)
{
    for (const Box& b : boxesof(listing))
        if (b.banner == "ERROR" && holds(b, text)) return true;
    return false;
}

std::vector<ReaderCase> readercases()
{
    std::vector<ReaderCase> c;
    // A first line that opens with a parenthesis is a Fortran format: three integers of width 4,
    // then two reals of width 8.
    c.push_back({"format line", "p 21/c", kMono, {1, 1, 1},
                 "(3i4,2f8.2)\n   1   1   1   10.00    1.00\n   2   1   1   20.00    2.00\n", 0,
                 [](const std::string& l, const auto& counts) {
                     EXPECT_EQ(counts[1], 2);
                     ASSERT_NE(findrefl(1, 1, 1), nullptr);
                     EXPECT_DOUBLE_EQ(findrefl(2, 1, 1)->f, 20.0);
                     EXPECT_TRUE(hasline(l, "2 input reflections")) << l;
                 }});
    c.push_back({"free format", "p 21/c", kMono, {1, 0, 1}, "1 1 1 10.0\n2 1 1 20.0\n", 0,
                 [](const std::string&, const auto& counts) {
                     EXPECT_EQ(counts[1], 2);
                     EXPECT_DOUBLE_EQ(findrefl(1, 1, 1)->f, 10.0);
                     EXPECT_DOUBLE_EQ(findrefl(1, 1, 1)->sigma, 1.0); // no sigma column
                 }});
    // The outer repeat count puts two reflections on one record, which r3 = 2 must match; the
    // second sigma shows that both groups were read.
    c.push_back({"nested format", "p 21/c", kMono, {1, 1, 2},
                 "(2(3i4,f8.2,f6.2))\n   1   1   1   10.00  1.00   2   1   1   20.00  3.00\n", 0,
                 [](const std::string&, const auto& counts) {
                     EXPECT_EQ(counts[1], 2);
                     EXPECT_DOUBLE_EQ(findrefl(2, 1, 1)->sigma, 3.0);
                 }});
    // The reflection behind the closing record must not be read, so one remains.
    c.push_back({"0 0 0 ends the data", "p 21/c", kMono, {1, 0, 1}, "1 1 1 10\n0 0 0 0\n2 1 1 20\n", 0,
                 [](const std::string&, const auto& counts) {
                     EXPECT_EQ(counts[1], 1);
                     EXPECT_EQ(findrefl(2, 1, 1), nullptr);
                 }});
    // Unlike the error cases this one returns status 0: the unreadable record ends the data and
    // the two before it are kept.
    c.push_back({"conversion error ends the data", "p 21/c", kMono, {1, 0, 1}, "1 1 1 10\n2 1 1 20\n2 x 1 20\n", 0,
                 [](const std::string&, const auto& counts) { EXPECT_EQ(counts[1], 2); }});
    c.push_back({"negative sigma", "p 21/c", kMono, {1, 1, 1},
                 "(3i4,2f8.2)\n   1   1   1   10.00    1.00\n   2   1   1   20.00   -2.00\n", -1,
                 [](const std::string& l, const auto&) {
                     EXPECT_TRUE(haserror(l, "Negative value of sigma(F) in input on line 3: 2 1 1 20.000 -2.000"))
                         << l;
                 }});
    // For the strong reflection sigma(F) = sigma(I) / (2 F) = 10 / (2 * 10) = 0.5. The weak one,
    // whose sigma 10 exceeds its intensity 4, is expected at 5.0, not at the 10 / (2 * 2) = 2.5 of
    // that formula.
    c.push_back({"intensities", "p 21/c", kMono, {2, 1, 1}, "1 1 1 100 10\n2 1 1 4 10\n", 0,
                 [](const std::string&, const auto&) {
                     EXPECT_DOUBLE_EQ(findrefl(1, 1, 1)->f, 10.0);
                     EXPECT_DOUBLE_EQ(findrefl(1, 1, 1)->sigma, 0.5);
                     EXPECT_DOUBLE_EQ(findrefl(2, 1, 1)->f, 2.0);
                     EXPECT_DOUBLE_EQ(findrefl(2, 1, 1)->sigma, 5.0);
                 }});
    // The flag drops to 0 although r2 announces sigmas, since equal ones carry no weighting.
    c.push_back({"equal sigmas clear the sigma flag", "p 21/c", kMono, {1, 1, 1}, "1 1 1 10 2\n2 1 1 20 2\n", 0,
                 [](const std::string&, const auto&) { EXPECT_EQ(extblocks.sigmaflag, 0); }});
    c.push_back({"different sigmas keep it", "p 21/c", kMono, {1, 1, 1}, "1 1 1 10 2\n2 1 1 20 5\n", 0,
                 [](const std::string&, const auto&) { EXPECT_EQ(extblocks.sigmaflag, 1); }});
    // The limit holds for the absolute value of each index: 63 passes, while 64 and -64 are
    // rejected and counted together.
    c.push_back({"index limit", "p 1", kBig, {1, 0, 1}, "64 0 0 10\n63 0 0 10\n0 -64 1 10\n", 0,
                 [](const std::string& l, const auto& counts) {
                     EXPECT_EQ(counts[1], 1);
                     EXPECT_NE(findrefl(63, 0, 0), nullptr);
                     EXPECT_TRUE(hasline(l, "2 rejected reflections with indices .gt. 63")) << l;
                 }});
    c.push_back({"negative F", "p 21/c", kMono, {1, 0, 1}, "1 1 1 -3\n2 1 1 20\n", 0,
                 [](const std::string& l, const auto&) {
                     EXPECT_DOUBLE_EQ(findrefl(1, 1, 1)->f, 0.0);
                     EXPECT_TRUE(hasline(l, "1 Fo(s) negative set to 0.0")) << l;
                 }});
    // For this cell 9 9 9 has s**2 of about 2.0, far above the limit.
    c.push_back({"s2 limits", "p 21/c", kMono, {1, 0, 1}, "1 1 1 10\n9 9 9 10\n", 0,
                 [](const std::string& l, const auto& counts) {
                     EXPECT_EQ(counts[1], 1);
                     EXPECT_TRUE(hasline(l, "1 rejected reflections with s**2 .gt. 0.319")) << l;
                 }});
    // (1 2 3) and (1 -2 3) are equivalent in 2/m; (2 1 1) keeps the sigmas
    // apart so that they weigh.
    c.push_back({"merge of equivalents", "p 21/c", kMono, {1, 1, 1}, "1 2 3 10 2\n1 -2 3 12 2\n2 1 1 30 5\n", 0,
                 [](const std::string& l, const auto& counts) {
                     EXPECT_EQ(counts[1], 2);
                     const Extrefl* m = findrefl(1, 2, 3);
                     ASSERT_NE(m, nullptr);
                     int rows = 0;
                     // Table rows count from 1, with h, k, l in i[1] to i[3] and the merged
                     // amplitude in r[8]. Equal sigmas give equal weights, so the mean of 10 and
                     // 12 is 11.
                     for (int i = 1; i <= refltab.nrows; ++i)
                         if (refltab.row(i).i[1] == 1 && refltab.row(i).i[2] == 2 && refltab.row(i).i[3] == 3) {
                             ++rows;
                             EXPECT_DOUBLE_EQ(refltab.row(i).r[8], 11.0);
                         }
                     // The equivalents must share one row; a second one would count the reflection
                     // twice.
                     EXPECT_EQ(rows, 1);
                     bool merged = false;
                     for (const Extrefl& r : extblocks.refl)
                         if (r.f > 0 && r.h == 1 && r.k == 2) {
                             merged = true;
                             EXPECT_DOUBLE_EQ(r.f, 11.0);
                             // The expected value is 2 / (2 * 1.414) = 0.707, half of the 2 /
                             // sqrt(2) that two equal sigmas give for a mean.
                             EXPECT_NEAR(r.sigma, 2.0 / (2 * std::sqrt(2.0)), 1e-12);
                         }
                     EXPECT_TRUE(merged);
                     // Rsym is the sum of deviations over the sum of amplitudes, (1 + 1) / (10 +
                     // 12) = 9.09%. The unpaired 2 1 1 does not enter: with its 30 the result
                     // would be 2 / 52 = 3.8%.
                     EXPECT_NE(l.find("Rsym(F) =   9.09%"), std::string::npos) << l;
                 }});
    // 0 k 0 with k odd is absent in P 21/c: twelve of them.
    std::string absent;
    // With b = 6, s = k / 12, so the lines from k = 7 on also lie beyond the s**2 limit. All
    // twelve must still be counted as absent, so the absence test has to come before the limit.
    for (int k = 1; k <= 23; k += 2) absent += "0 " + std::to_string(k) + " 0 3 1\n";
    c.push_back({"absences", "p 21/c", kMono, {1, 1, 1}, "1 1 1 10 2\n" + absent, 0,
                 [](const std::string& l, const auto& counts) {
                     EXPECT_EQ(counts[1], 1);
                     const std::string sq = squeezedlisting(l);
                     // 0 19 0 is the tenth absent reflection and the last one listed; 0 21 0, the
                     // eleventh, is replaced by the "and so on" line.
                     EXPECT_NE(sq.find("Syst. absent : 0 19 0 Fobs = 3.000 Sigma(Fobs) = 1.000"), std::string::npos);
                     EXPECT_EQ(sq.find("Syst. absent : 0 21 0"), std::string::npos);
                     EXPECT_NE(sq.find("\n.... and so on\n"), std::string::npos);
                     EXPECT_TRUE(hasline(l, "Systematically absent reflections analisys"));
                     // Every absent reflection has F / sigma = 3 / 1 = 3. All twelve exceed 2.50
                     // and none exceeds 3.00, so the comparison is strict.
                     EXPECT_TRUE(hasline(l, "12 100% 2.50"));
                     EXPECT_TRUE(hasline(l, "0 0% 3.00"));
                     EXPECT_TRUE(hasline(l, "12 systematically absent reflections rejected"));
                 }});
    // Super-index h (2K+1)(2L+1) + k (2L+1) + l with K = L = 30.
    c.push_back({"super-index 200000", "p 1", kBig, {1, 0, 1}, "0 30 0 5\n0 0 30 5\n54 -15 -19 5\n", 0,
                 [](const std::string& l, const auto& counts) {
                     EXPECT_EQ(counts[1], 3);
                     EXPECT_NE(squeezedlisting(l).find("200000 maximum super-index"), std::string::npos);
                 }});
    // Raising l by one gives 200001, one past the limit, and the read fails.
    c.push_back({"super-index 200001", "p 1", kBig, {1, 0, 1}, "0 30 0 5\n0 0 30 5\n54 -15 -18 5\n", -1,
                 [](const std::string& l, const auto&) {
                     EXPECT_NE(squeezedlisting(l).find("200001 maximum super-index"), std::string::npos);
                     EXPECT_TRUE(haserror(l, "Maximum values of h,k,l are too large. Reduce the 2-theta maximum "
                                             "of the range directive so that s**2 stays below 0.3192"))
                         << l;
                     // The message must speak of the range directive, which the user can change,
                     // and not use this name.
                     EXPECT_EQ(l.find("RHOMAX"), std::string::npos);
                 }});
    // nothing read: binary bytes, or only the closing 0 0 0
    for (auto [text, what] : {std::pair{std::string("\x01\x9f\xff\x00\x07\n\x80\x81", 8), "binary bytes"},
                              std::pair{std::string("0 0 0 0\n1 1 1 10\n"), "closing record first"}})
        c.push_back({std::string("no reflection: ") + what, "p 21/c", kMono, {2, 0, 1}, text, -1,
                     [](const std::string& l, const auto&) {
                         // Both texts must end in the same error. The binary one is built with an
                         // explicit length of 8, because a plain literal would stop at its zero
                         // byte.
                         EXPECT_TRUE(haserror(l, "No reflection read from the external-intensity file")) << l;
                         EXPECT_TRUE(haserror(l, "refl.hkl. Reflections expected")) << l;
                     }});
    c.push_back({"unclosed format", "p 21/c", kMono, {1, 0, 1}, "(3i4,f8.2\n   1   1   1   10.00\n", -1,
                 [](const std::string& l, const auto&) {
                     EXPECT_TRUE(haserror(l, "The format on the first line of the external-intensity file")) << l;
                     EXPECT_TRUE(haserror(l, "refl.hkl opens \"(\" but never closes it")) << l;
                     // The message explains the format in words, so no bare error code may appear
                     // in the listing.
                     EXPECT_EQ(l.find("code ="), std::string::npos) << l;
                 }});
    c.push_back({"empty file", "p 21/c", kMono, {1, 0, 1}, "", -1, [](const std::string& l, const auto&) {
                     EXPECT_TRUE(haserror(l, "refl.hkl is empty: reflections expected")) << l;
                 }});
    // Each set breaks one word only: r3 above 12, r1 other than 1 or 2, r2 other than 0 or 1.
    for (auto [words, what] : {std::pair{std::array{1, 0, 13}, "1 to 12, not 13"},
                               std::pair{std::array{3, 0, 1}, "not 3"},
                               std::pair{std::array{1, 2, 1}, "not 2"}})
        c.push_back({std::string("refl words ") + what, "p 21/c", kMono, words, "1 1 1 10\n", -1,
                     [what = std::string(what)](const std::string& l, const auto&) {
                         // The text is copied into the lambda because the check runs long after
                         // this loop has ended.
                         EXPECT_TRUE(haserror(l, what)) << l;
                         EXPECT_TRUE(haserror(l, "refl.hkl")) << l;
                     }});
    // One more than the limit. The lines are all the same reflection, so the limit applies to
    // accepted records before equivalents are merged.
    c.push_back({"more than 20000 accepted", "p 21/c", kMono, {1, 0, 1}, repeat("1 1 1 10\n", 20001), -1,
                 [](const std::string& l, const auto&) {
                     EXPECT_TRUE(haserror(l, "More than 20000 accepted reflections")) << l;
                 }});
    std::string many;
    // 12 * 21 * 21 = 5292 reflections, above the 5000 allowed and well below the 20000 records. As
    // h is always positive, no reflection is the Friedel mate of another, so in P 1 all stay
    // independent.
    for (int h = 1; h <= 12; ++h)
        for (int k = -10; k <= 10; ++k)
            for (int l = -10; l <= 10; ++l)
                many += std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) + " 5\n";
    c.push_back({"more than 5000 independent", "p 1", kBig, {1, 0, 1}, many, -1,
                 [](const std::string& l, const auto&) {
                     EXPECT_TRUE(haserror(l, "More than 5000 independent reflections")) << l;
                     EXPECT_TRUE(haserror(l, "refl.hkl")) << l;
                 }});
    return c;
}

TEST_F(ExtFixture, ReaderCases)
{
    for (const ReaderCase& rc : readercases()) {
        SCOPED_TRACE(rc.name);
        // Each case overwrites phase 1 and its file under the same name, so one fixture serves the
        // whole table.
        addphase(1, rc.sym, rc.cell, "refl.hkl", rc.words, rc.text);
        std::array<int, kMaxPhases + 1> counts{};
        // The cases share the table, so rows of the case before must not be left in it.
        refltab.nrows = 0;
        EXPECT_EQ(readall(counts), rc.status);
        // Taking the listing in every round gives each check the output of its own case.
        rc.check(takelisting(), counts);
    }
}

// A file that cannot be opened: the user reads which file and the system's
// reason, the listing keeps the code.
TEST_F(ExtFixture, MissingFileIsNamedWithTheReason)
{
    addphase(1, "p 21/c", kMono, "refl.hkl", {1, 0, 1}, "1 1 1 10\n");
    const std::string name(rtrim(phasefiles.ext[1]));
    // The file is written first and then removed, so the path is well formed and only the opening
    // fails.
    std::filesystem::remove(name);
    std::array<int, kMaxPhases + 1> counts{};
    EXPECT_EQ(readall(counts), -1);
    const std::string l = takelisting();
    EXPECT_TRUE(haserror(l, "Cannot open the external-intensity file " + name + ": No such file or directory")) << l;
    // Code 2 is the system's number for the reason given in words in the error box.
    EXPECT_NE(l.find(" *** error ***  open error, code =    2 file is " + name), std::string::npos) << l;
}

// Two external phases: each phase's independent reflections, one table
// sorted by 2-theta; a Le Bail phase's file is ignored with a warning.
TEST_F(ExtFixture, PhasesShareOneSortedTable)
{
    addphase(1, "p 21/c", kMono, "one.hkl", {1, 0, 1}, "1 1 1 10\n3 2 1 20\n");
    // 1 0 0 occurs twice and merges, so three records give two reflections.
    addphase(2, "p m m m", Cell{4, 4.5, 5, 90, 90, 90}, "two.hkl", {1, 0, 1}, "1 0 0 5\n2 2 2 6\n1 0 0 7\n");
    addphase(3, "p 1", kMono, "three.hkl", {1, 0, 1}, "1 0 0 5\n");
    // Replaces the 2 that addphase set while the file name stays, which is the combination that
    // calls for the warning.
    phasesets.intmodel[3] = 1;
    std::array<int, kMaxPhases + 1> counts{};
    EXPECT_EQ(readall(counts), 0);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[3], 0);
    ASSERT_EQ(refltab.nrows, 4);
    // r[12] is the 2-theta of a row. Equal angles are allowed, since different reflections may
    // coincide.
    for (int i = 2; i <= refltab.nrows; ++i) EXPECT_LE(refltab.row(i - 1).r[12], refltab.row(i).r[12]);
    const std::vector<Box> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].banner, "WARNING");
    EXPECT_TRUE(holds(b[0], "three.hkl are ignored"));
}

// With the window open the status line says what is being done and the
// progress bar fills with the reflections merged.
TEST_F(ExtFixture, StatusLineWhileReadingAndMerging)
{
    // The variable is set only around the opening of the window, so it does not reach later tests.
    setenv("VARDEL_LOG_TEXT", "1", 1);
    windowhelp::openwindow();
    unsetenv("VARDEL_LOG_TEXT");
    std::string text;
    for (int h = 1; h <= 3; ++h)
        for (int k = 0; k <= 2; ++k)
            text += std::to_string(h) + " " + std::to_string(k) + " 0 10\n-" + std::to_string(h) + " " + std::to_string(k) + " 0 12\n";
    addphase(1, "p m m m", Cell{4, 4.5, 5, 90, 90, 90}, "refl.hkl", {1, 0, 1}, text);
    std::array<int, kMaxPhases + 1> counts{};
    // Drops what opening the window logged, so that the first matching entry comes from the read.
    platform::clearlog();
    EXPECT_EQ(readall(counts), 0);
    EXPECT_EQ(counts[1], 9);
    std::vector<std::string> shown;
    for (const std::string& l : platform::eventlog())
        if (l.find("reflexions") != std::string::npos) shown.push_back(l);
    // Fatal, because front() and back() of an empty vector are undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "status1  Reading reflexions");
    EXPECT_EQ(shown.back(), "status1  Merging reflexions");
    // The bar is full at its right end.
    const int w = graphwin.width, h = graphwin.height, s = statusgeom.stripheight, t = s / 3 + 1;
    const int ya = h - winstack.border[1] - (t + s) / 2;
    // Looks at one pixel just inside the right end of the bar, which has the fill colour only if
    // progress ran to the end. The position repeats the status strip's geometry and must follow it
    // when the layout changes.
    EXPECT_EQ(windowhelp::px(w - lineheight / 2 - 3, ya + 1), winscheme[2][6]);
    windowhelp::closewindow();
}

// ---------------------------------------------------------------------------
// Model scale

// Model reflections of a P 21/c phase with atoms, in an order of their own,
// and an external file of 2 |Fc| that lacks every third reflection.
TEST_F(ExtFixture, ModelScaleAndRFactorPairByIndices)
{
    const Cell c{7.0, 8.0, 9.0, 90, 98, 90};
    std::string text;
    struct Model {
        int h, k, l;
        double fc;
    };
    std::vector<Model> model{{1, 1, 1, 30}, {2, 0, 0, 12}, {1, 2, 1, 8}, {0, 1, 1, 25}, {2, 1, 1, 5},
                             {1, 0, 2, 17}, {2, 2, 2, 4}, {3, 1, 1, 9},  {1, 3, 1, 11}, {0, 2, 2, 14}};
    for (std::size_t i = 0; i < model.size(); ++i)
        if (i % 3 != 2)
            text += std::to_string(model[i].h) + " " + std::to_string(model[i].k) + " " + std::to_string(model[i].l) +
                    " " + std::to_string(2 * model[i].fc) + "\n";
    addphase(1, "p 21/c", c, "model.hkl", {1, 0, 1}, text);
    std::array<int, kMaxPhases + 1> counts{};
    ASSERT_EQ(readall(counts), 0);
    ASSERT_EQ(counts[1], 7);

    // The model's entries as the work arrays hold them (reversed, with an
    // extra reflection the file lacks at the end).
    const int nmodel = int(model.size());
    ihkl.allocate(nmodel, 4, 1);
    setfc.allocate(nmodel, 7, 1);
    // Loads the cell of phase 1 into phasecell, which the next lines read.
    ldcell(1);
    Metric g{};
    for (int i = 1; i <= 6; ++i) g[i] = phasecell(i);
    for (int j = 1; j <= nmodel; ++j) {
        const Model& m = model[std::size_t(nmodel - j)];
        int hr = m.h, kr = m.k, lr = m.l;
        double s2 = 0;
        // Replaces the indices by those of the unique representative and returns s2. The reader's
        // rows are unique too, so without this step the pairs would not be found.
        uniquehkl(0, g, hr, kr, lr, s2);
        ihkl(j, 1, 1) = hr;
        ihkl(j, 2, 1) = kr;
        ihkl(j, 3, 1) = lr;
        const int hkl[3] = {hr, kr, lr};
        multiplicity(hkl, ihkl(j, 4, 1));
        setfc(j, 1, 1) = m.fc;
        setfc(j, 2, 1) = tthlambda1(s2);
    }
    // Keeps Fc by indices now, because scalefo overwrites ihkl and setfc with the external
    // reflections.
    std::map<std::array<int, 3>, double> fcof;
    for (int j = 1; j <= nmodel; ++j) fcof[{ihkl(j, 1, 1), ihkl(j, 2, 1), ihkl(j, 3, 1)}] = setfc(j, 1, 1);
    nphasework.nrefl[1] = nmodel;
    // A nonzero atom count selects the scale against the model amplitudes.
    phatomcount[1] = 5;
    wavecount.count = 2;
    wavecount.lambda2 = 1.544426;
    takelisting();
    scalefo(1, counts, ihkl, setfc);
    const std::string l = takelisting();
    EXPECT_NE(l.find(" Model Scale applied to External |Fo| for phase #   1"), std::string::npos) << l;
    // The file holds exactly 2 Fc, so the scale on the amplitudes is 0.5 and no residual is left.
    EXPECT_NE(l.find(" Scale =    0.500"), std::string::npos) << l;
    EXPECT_NE(l.find("  R(F) =    0.000"), std::string::npos) << l;
    // The phase now has the 7 external reflections in place of the 10 of the model.
    EXPECT_EQ(nphasework.nrefl[1], 7);

    // Every external reflection: its own indices, angles and scaled amplitude.
    for (int i = 1; i <= 7; ++i) {
        const Reflrow& row = refltab.row(i);
        EXPECT_EQ(ihkl(i, 1, 1), row.i[1]);
        EXPECT_EQ(ihkl(i, 4, 1), row.i[6]);
        const double s2 = dstar(g, row.i[1], row.i[2], row.i[3]) * dstar(g, row.i[1], row.i[2], row.i[3]);
        // (the cell comes from list 1 in single precision)
        EXPECT_NEAR(setfc(i, 3, 1), s2, 1e-8);
        EXPECT_NEAR(setfc(i, 2, 1), tthlambda1(s2), 1e-5);
        EXPECT_NEAR(setfc(i, 5, 1), twotheta(s2), 1e-5);
        // Each scaled amplitude must equal the Fc of the same indices. Pairing by position would
        // fail, as the model runs in reverse and has three entries more.
        EXPECT_NEAR(storedfobs(1, i), fcof.at({row.i[1], row.i[2], row.i[3]}), 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Wilson scale

// P 21/c, 2/m: eps = 2 on 0 k 0 and h 0 l, else 1.
int eps2m(int h, int k, int l) { return (h == 0 && l == 0) || k == 0 ? 2 : 1; }

// Fills the cell contents of phase p, with element types counted from 1. The numbers are atoms in
// the whole cell, not in the asymmetric unit.
void setcontent(int p, const std::vector<std::pair<std::string, double>>& types)
{
    auto& c = phcontents.ph[p];
    c.ntypes = int(types.size());
    for (std::size_t t = 0; t < types.size(); ++t) c.el[t + 1] = element(types[t].first, types[t].second);
}

struct WilsonCase {
    double lambda, tthmax;
    Cell cell;
};

// Intensities that follow Wilson's statistics exactly:
// Fo^2 = eps lattmult Sigma(s) exp(-2 B s^2) / K, B = 1.5, K = 1/7.3.
TEST_F(ExtFixture, WilsonScaleFollowsTheStatistics)
{
    // At 0.4 Angstrom the reflections reach s = 1.46 1/Angstrom, beyond the
    // 1.41 of the usual tables.
    for (const WilsonCase& wc : {WilsonCase{kLambda, 120.0, Cell{8.0, 9.0, 10.0, 90, 104, 90}},
                                 WilsonCase{0.4, 70.0, Cell{4.8, 5.2, 6.0, 90, 104, 90}}}) {
        SCOPED_TRACE(wc.lambda);
        // Both limits must be in place before the reflections are generated and the file is read.
        wavecount.lambda1 = wc.lambda;
        tthrange.max = wc.tthmax;
        const Cell c = wc.cell;
        // A first pass without a file only stores cell and group, which genreflph needs to produce
        // the reflections for the file.
        addphase(1, "p 21/c", c, "", {}, "");
        const double smax = std::sqrt(s2of(wc.tthmax + 1.0, wc.lambda));
        setcontent(1, {{"c", 24}, {"n", 8}, {"o", 8}});
        // The sums follow from the contents set just above and reach smax, so that every generated
        // reflection can be interpolated.
        const std::vector<double> sums = wilsonsums(1, smax);
        ldcell(1);
        Metric g{};
        for (int i = 1; i <= 6; ++i) g[i] = phasecell(i);
        std::vector<Reflrow> rows;
        genreflph(1, g, c.a, c.b, c.c, s2of(tthrange.min, wc.lambda), smax * smax, rows);
        std::string text;
        for (const Reflrow& r : rows) {
            const double s2 = s2of(r.r[12], wc.lambda);
            // The factor 1.0 is lattmult for a primitive lattice, and 7.3 is 1 / K.
            const double f2 = eps2m(r.i[1], r.i[2], r.i[3]) * 1.0 * wilsoninterp(sums, std::sqrt(s2)) *
                              std::exp(-2 * 1.5 * s2) * 7.3;
            char line[80];
            // With r1 = 1 the file holds amplitudes, hence the square root.
            std::snprintf(line, sizeof line, "%d %d %d %.6f\n", r.i[1], r.i[2], r.i[3], std::sqrt(f2));
            text += line;
        }
        addphase(1, "p 21/c", c, "wilson.hkl", {1, 0, 1}, text);
        std::array<int, kMaxPhases + 1> counts{};
        ASSERT_EQ(readall(counts), 0);
        ASSERT_GT(counts[1], 100);
        getsymm();
        // Set again so that the fit does not depend on what reading and getsymm leave in the
        // contents.
        setcontent(1, {{"c", 24}, {"n", 8}, {"o", 8}});
        ihkl.allocate(counts[1], 4, 1);
        setfc.allocate(counts[1], 7, 1);
        scalefo(1, counts, ihkl, setfc);
        // The slope against s^2 is -2 B = -3, so its tolerance is twice that of B.
        EXPECT_NEAR(wilsonres.slope, -3.0, 0.06);
        EXPECT_NEAR(wilsonres.bfactor, 1.5, 0.03);
        EXPECT_NEAR(wilsonres.scale * 7.3, 1.0, 0.02);
        double sm = 0, sme = 0;
        for (const Scalerec& r : scalerecs)
            if (r.used) {
                sm += r.mult;
                sme += r.mult * r.e2;
            }
        // E^2 is normalised to a mean of 1 over the reflections used, weighted by multiplicity;
        // the tight tolerance shows that this holds by construction and not through the fit.
        EXPECT_NEAR(sme / sm, 1.0, 1e-9);
        // The scaled amplitudes are on the absolute scale: |F|^2 = eps
        // Sigma(s) exp(-2 B s^2).
        const double s2 = setfc(1, 3, 1);
        EXPECT_NEAR(storedfobs(1, 1) * storedfobs(1, 1) /
                        (eps2m(ihkl(1, 1, 1), ihkl(1, 2, 1), ihkl(1, 3, 1)) * wilsoninterp(sums, std::sqrt(s2)) *
                         std::exp(-3 * s2)),
                    1.0, 0.03);
        const std::string l = takelisting();
        EXPECT_NE(l.find(" Wilson Scale applied to External |Fo| for phase #   1"), std::string::npos);
        // Without a model there is no Fc to compare with, so no R(F) may be printed.
        EXPECT_EQ(l.find("R(F)"), std::string::npos);
    }
}

// F^2 of a random 40-atom P 21/c structure (B = 0) times exp(-3 s^2) and
// 7.3, computed by cctbx (tools/make-wilson-fixture.py).
TEST_F(ExtFixture, WilsonScaleOfARandomStructure)
{
    std::ifstream in(std::string(VARDEL_SOURCE_DIR) + "/tests/fixtures/wilson_random.hkl");
    ASSERT_TRUE(in.good());
    std::string text;
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '#') text += l + "\n";
    addphase(1, "p 21/c", Cell{11.0, 12.5, 14.0, 90, 105, 90}, "random.hkl", {2, 0, 1}, text);
    std::array<int, kMaxPhases + 1> counts{};
    ASSERT_EQ(readall(counts), 0);
    ASSERT_GT(counts[1], 2000);
    getsymm();
    // 40 independent atoms on the four general positions of P 21/c make 160 in the cell: 80 + 40 +
    // 40.
    setcontent(1, {{"c", 80}, {"n", 40}, {"o", 40}});
    ihkl.allocate(counts[1], 4, 1);
    setfc.allocate(counts[1], 7, 1);
    scalefo(1, counts, ihkl, setfc);
    // The tolerances are wider than for the exact statistics, because the intensities of a real
    // arrangement scatter about them.
    EXPECT_NEAR(wilsonres.bfactor / 1.5, 1.0, 0.15);
    EXPECT_NEAR(wilsonres.scale * 7.3, 1.0, 0.10);
}

// A shell without reflections: the bad-shell lines, a warning, and B = 0
// rather than the B of the phase fitted before.
TEST_F(ExtFixture, BadShellGivesNoTemperatureCorrection)
{
    const Cell c{8.0, 9.0, 10.0, 90, 104, 90};
    addphase(1, "p 21/c", c, "", {}, "");
    ldcell(1);
    Metric g{};
    for (int i = 1; i <= 6; ++i) g[i] = phasecell(i);
    std::vector<Reflrow> rows;
    genreflph(1, g, c.a, c.b, c.c, s2of(5, kLambda), s2of(121, kLambda), rows);
    setcontent(1, {{"c", 24}, {"n", 8}, {"o", 8}});
    const std::vector<double> sums = wilsonsums(1, 1.0);
    const double s2top = s2of(120, kLambda);
    std::string good, gap;
    for (const Reflrow& r : rows) {
        const double s2 = s2of(r.r[12], kLambda);
        const double f = std::sqrt(eps2m(r.i[1], r.i[2], r.i[3]) * wilsoninterp(sums, std::sqrt(s2)) *
                                   std::exp(-3 * s2) * 7.3);
        const std::string line =
            std::to_string(r.i[1]) + " " + std::to_string(r.i[2]) + " " + std::to_string(r.i[3]) + " " + std::to_string(f) + "\n";
        good += line;
        // nothing between 0.3 and 0.95 of the largest s^2
        if ((s2 < 0.3 * s2top && r.i[1] % 4 == 0) || s2 > 0.95 * s2top) gap += line;
    }
    addphase(1, "p 21/c", c, "good.hkl", {1, 0, 1}, good);
    addphase(2, "p 21/c", c, "gap.hkl", {1, 0, 1}, gap);
    std::array<int, kMaxPhases + 1> counts{};
    ASSERT_EQ(readall(counts), 0);
    getsymm();
    setcontent(1, {{"c", 24}, {"n", 8}, {"o", 8}});
    setcontent(2, {{"c", 24}, {"n", 8}, {"o", 8}});
    // Both phases share one leading dimension, so it must hold the longer list.
    const int lead = std::max(counts[1], counts[2]);
    ihkl.allocate(lead, 4, 2);
    setfc.allocate(lead, 7, 2);
    takelisting();
    // Phase 1 is fitted first to leave B = 1.5 in wilsonres; only then does the zero after phase 2
    // show that the old value was not kept.
    scalefo(1, counts, ihkl, setfc);
    EXPECT_NEAR(wilsonres.bfactor, 1.5, 0.03);
    EXPECT_TRUE(boxes().empty());
    scalefo(2, counts, ihkl, setfc);
    EXPECT_EQ(wilsonres.bfactor, 0.0);
    const std::string l = takelisting();
    EXPECT_TRUE(hasline(l, "ERROR : *** bad shell in Wilson-plot procedure ***")) << l;
    EXPECT_TRUE(hasline(l, "check your data!"));
    const std::vector<Box> b = boxesof(l);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].banner, "WARNING");
    EXPECT_TRUE(holds(b[0], "phase 2"));
    EXPECT_TRUE(holds(b[0], "no temperature correction was applied"));
    // The scale is still determined when the temperature correction is dropped.
    EXPECT_GT(wilsonres.scale, 0.0);
}

// Shells: 5 for up to 100 reflections, 13 for 1000, 21 for 10000.
TEST(WilsonShells, CountFollowsTheReflections)
{
    for (auto [n, shells] : {std::pair{60, 5}, std::pair{100, 5}, std::pair{1000, 13}, std::pair{10000, 21}}) {
        // The records are built directly, without a file or a phase, so wilsonfit is tested alone.
        scalerecs.assign(std::size_t(n), Scalerec{});
        for (int i = 0; i < n; ++i) {
            Scalerec& r = scalerecs[std::size_t(i)];
            r.used = true;
            r.mult = 2;
            r.s2 = 0.3 * (i + 1) / n;
            r.fo = 1;
            // exp(-3 s2) is exp(-2 B s2) with B = 1.5, the value expected below. The s2 are evenly
            // spaced up to 0.3.
            r.w9 = r.w10 = std::exp(-3 * r.s2);
        }
        // The shell table checked below is read from the listing, so printing is switched on for
        // the fit and off again afterwards.
        datasettings.printlevel = 1;
        const std::string path = (std::filesystem::temp_directory_path() / "vardel_shells.lis").string();
        recio::openunit(6, path, recio::Status::unknown, recio::Form::formatted);
        int status = 0;
        wilsonfit(1.0, status);
        // The unit must be closed before the file is read back, so that the whole listing is in
        // it.
        recio::closeunit(6);
        datasettings.printlevel = 0;
        const std::string l = slurp(path);
        std::filesystem::remove(path);
        EXPECT_EQ(status, 0);
        // A table row begins with a blank and the shell number in three columns. Finding row n but
        // not row n + 1 pins the number of shells exactly.
        EXPECT_NE(l.find("\n " + fmti(shells, 3) + " "), std::string::npos) << n;
        EXPECT_EQ(l.find("\n " + fmti(shells + 1, 3) + " "), std::string::npos) << n;
        EXPECT_NEAR(wilsonres.bfactor, 1.5, 0.02);
    }
}

} // namespace
