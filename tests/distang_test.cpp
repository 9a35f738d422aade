// Distances-and-angles report: distances and angles of rock salt and
// corundum against reference values made once with gemmi
// (tools/distang_reference.py), the limits, special positions, signed
// operator numbers, the overflow of one atom's list and the layout of the
// atom, operator and translation lists.

#include "datahelp.hpp"
#include "phasehelp.hpp"
#include "guiharness.hpp"

#include "dialogs/distlimdlg.hpp"

#include "platform/recio.hpp"
#include "prelim/sitetable.hpp"
#include "rietveld/distang.hpp"
#include "prelim/loaders.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/curcell.hpp"
#include "store/sitesym.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace datahelp;
using namespace phasehelp;

// One printed neighbour: its atom number, the signed operator number, the one-digit translation
// number and the distance. The central atom is not kept here; it is the key of the map that
// bonds() returns.
struct Bond {
    int atom, op, trans;
    double d;
};
// One printed angle with its two neighbours j and k, each given by atom, operator and translation
// as in Bond. The vertex is the map key in angles().
struct Angle {
    int j, opj, tj, k, opk, tk;
    double a;
};

const std::vector<Elem> kNaCl = {{"na", 4}, {"cl", 4}};
// The 1/48 is the site's multiplicity over that of the general position, 4 / 192, and appears as
// 0.02083 in the Site column. The two 1.0 columns come from B and from the last field.
const std::vector<Site> kNaClSites = {{"na", 0, 0, 0, 1.0, 1.0 / 48, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1.0 / 48, 1}};

class Distang : public DataFixture {
public:
    fs::path report;

    // The report depends on global tables, so the limits and settings are put back to their
    // defaults before each test; a test that changes distlimits does not pass its values on.
    void SetUp() override
    {
        DataFixture::SetUp();
        openbsf();
        instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
        wavecount = WaveCount{};
        wavecount.lambda1 = 1.5406;
        datasettings = DataSettings{};
        distlimits = Distlimits{};
        report = dir / "distang.txt";
    }
    void TearDown() override
    {
        // Unit 90 is closed here as well as in run(), so that no report file stays open when the
        // base class tears down.
        recio::closeunit(90);
        phasefiles = Phasefiles{};
        DataFixture::TearDown();
    }

    // Stores the phase as number 1 and then fills the working tables through the loaders, as the
    // report takes its data from those tables and not from the arguments. Both phase counts must
    // be 1 before the loaders run.
    void load(const std::string& group, std::array<double, 6> cell, const std::vector<Elem>& elems,
              const std::vector<Site>& sites)
    {
        storephase(1, group, cell, elems, sites, "phase.pha");
        phasefiles.count = 1;
        nphasework.nphase = 1;
        getcells();
        getsymm();
        getcontents();
        getcoords();
    }

    // Writes the report of phase 1 with the two switches (1 on, 0 off) and returns its lines.
    // Tests call it repeatedly, so an opening left from before is closed first.
    std::vector<std::string> run(int distances, int angles)
    {
        recio::closeunit(90);
        recio::openunit(90, report.string(), recio::Status::unknown, recio::Form::formatted);
        distangreport(1, distances, angles);
        // The unit must be closed before the stream below opens the same file, or buffered lines
        // could be missing from what is read.
        recio::closeunit(90);
        std::ifstream in(report);
        std::vector<std::string> lines;
        for (std::string s; std::getline(in, s);) lines.push_back(s);
        return lines;
    }
};

// rfind with position 0 can match only at the beginning of the line, so this is a prefix test;
// text further along a line does not count.
bool has(const std::vector<std::string>& lines, const std::string& start)
{
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

// Index of the first line with this prefix, or lines.size() if there is none. Callers assert index
// + k < lines.size(), which catches both a missing heading and a list that is cut short.
std::size_t find(const std::vector<std::string>& lines, const std::string& start)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return i;
    return lines.size();
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Entries of the bond-lengths section by central atom.
std::map<int, std::vector<Bond>> bonds(const std::vector<std::string>& lines)
{
    std::map<int, std::vector<Bond>> out;
    int centre = 0;
    // Without the heading find() returns lines.size(), so the loop does not run and the map stays
    // empty.
    for (std::size_t i = find(lines, "  Bond Lengths"); i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("  Bond Angles", 0) == 0) break;
        // Lines with an asterisk belong to headings or frames and hold no entries. The length test
        // guarantees the twelve leading characters that the next tests look at.
        if (l.size() < 12 || l[0] == '*' || l.find('*') != std::string::npos) continue;
        // A central atom's first line has its number in columns 0 to 3 followed by "(1,1) - ".
        // Further lines of the same atom begin with twelve blanks and keep the current centre;
        // other lines are skipped.
        if (l.substr(4, 8) == "(1,1) - ") {
            centre = std::stoi(l.substr(0, 4));
            // Indexing creates the empty list, so an atom that is printed without neighbours still
            // counts as present in the map.
            out[centre];
        } else if (l.substr(0, 12) != std::string(12, ' ')) {
            continue;
        }
        // Entries are 17 columns wide: atom in 0 to 3, operator with its sign in 5 to 7,
        // translation in 9, distance in 11 to 16. A tail shorter than 17 is not read.
        for (std::size_t at = 12; at + 17 <= l.size(); at += 17) {
            const std::string e = l.substr(at, 17);
            out[centre].push_back({std::stoi(e.substr(0, 4)), std::stoi(e.substr(5, 3)), std::stoi(e.substr(9, 1)),
                                   std::stod(e.substr(11, 6))});
        }
    }
    return out;
}

// Entries of the bond-angles section by central atom.
std::map<int, std::vector<Angle>> angles(const std::vector<std::string>& lines)
{
    std::map<int, std::vector<Angle>> out;
    int centre = 0;
    const std::size_t start = find(lines, "  Bond Angles");
    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // The prefix is 18 characters long, which is why the atom number is taken from column 18.
        if (l.rfind("     Central Atom ", 0) == 0) {
            centre = std::stoi(l.substr(18, 3));
            out[centre];
            continue;
        }
        // Until the first central atom is seen centre is 0, which keeps the heading and the frame
        // with the legend out of the number parsing below.
        if (centre == 0 || rtrim(l).empty()) continue;
        // Three angles fit on a line, each 28 columns wide. The second ends at column 55 and the
        // third starts at 57, so column 56 is a gap.
        for (std::size_t at : {0u, 28u, 57u}) {
            // A line with fewer than three angles may be short or padded with blanks; std::stoi
            // would throw on such a cell.
            if (at + 28 > l.size() || rtrim(l.substr(at, 28)).empty()) continue;
            const std::string e = l.substr(at, 28);
            out[centre].push_back({std::stoi(e.substr(1, 3)), std::stoi(e.substr(5, 3)), std::stoi(e.substr(9, 1)),
                                   std::stoi(e.substr(12, 3)), std::stoi(e.substr(16, 3)), std::stoi(e.substr(20, 1)),
                                   std::stod(e.substr(22, 6))});
        }
    }
    return out;
}

// Sorts its own copy and keeps a value only if it exceeds the last kept one by more than tol. With
// tol 0.0015 the values 1.971, 1.855, 1.856 give 1.855, 1.971. The comparison is with the kept
// value, so a long chain of close values is still split.
std::vector<double> distinct(std::vector<double> v, double tol)
{
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (double x : v)
        if (out.empty() || x - out.back() > tol) out.push_back(x);
    return out;
}

// One fixture line: the distance limit the values were made with, and the distinct distances or
// angles in the order of the file.
struct Reference {
    double dmax = 0;
    std::vector<double> values;
};

// name atom kind -> Dmax and values, from the committed fixture.
std::map<std::string, Reference> reference()
{
    std::map<std::string, Reference> out;
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/distang_reference.txt");
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream s(l);
        std::string name, atom, kind;
        Reference r;
        s >> name >> atom >> kind >> r.dmax;
        // Reads numbers until extraction fails at the end of the line, so lines may hold different
        // counts of values.
        for (double v; s >> v;) r.values.push_back(v);
        // The key joins the three words with blanks, as in "rocksalt 1 d" for distances and
        // "rocksalt 1 a" for angles.
        out[name + " " + atom + " " + kind] = r;
    }
    return out;
}

// Compares distinct values and not the number of entries, because the report can list equal
// distances under many operators.
TEST_F(Distang, RockSaltAndCorundumMatchTheReference)
{
    const auto ref = reference();
    // Two structures, two atoms and two kinds give 8 entries. A fixture file that cannot be opened
    // gives 0 and stops the test here.
    ASSERT_EQ(ref.size(), 8u);
    struct Case {
        const char* name;
        std::function<void(Distang&)> loadit;
    };
    const Case cases[] = {
        {"rocksalt", [](Distang& f) { f.load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, kNaCl, kNaClSites); }},
        {"corundum",
         [](Distang& f) {
             f.load("r -3 c", {4.7589, 4.7589, 12.991, 90, 90, 120}, {{"al", 12}, {"o", 18}},
                    {{"al", 0, 0, 0.35216, 0.3, 1.0 / 3, 1}, {"o", 0.30624, 0, 0.25, 0.4, 0.5, 1}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.loadit(*this);
        // One report serves both atoms and both kinds, so the limit of atom 1's distances is used
        // for the whole run.
        distlimits.dmax = ref.at(std::string(c.name) + " 1 d").dmax;
        const auto lines = run(1, 1);
        const auto b = bonds(lines);
        const auto a = angles(lines);
        for (int atom = 1; atom <= 2; ++atom) {
            SCOPED_TRACE(atom);
            const std::string key = std::string(c.name) + " " + std::to_string(atom);
            std::vector<double> d, g;
            // at() throws for an absent key, hence the count() first. An atom without a list
            // leaves d empty, and the size check against the reference decides.
            if (b.count(atom))
                for (const Bond& e : b.at(atom)) d.push_back(e.d);
            if (a.count(atom))
                for (const Angle& e : a.at(atom)) g.push_back(e.a);
            // The merging tolerances are wider than the 0.001 and 0.1 allowed against the
            // reference, so values split by rounding alone become one.
            const auto dd = distinct(d, 0.0015), gg = distinct(g, 0.15);
            const auto& rd = ref.at(key + " d").values;
            const auto& rg = ref.at(key + " a").values;
            // The sizes must agree before the loop indexes both vectors with the same i; ASSERT
            // leaves the test otherwise.
            ASSERT_EQ(dd.size(), rd.size()) << ::testing::PrintToString(dd);
            for (std::size_t i = 0; i < rd.size(); ++i) EXPECT_NEAR(dd[i], rd[i], 0.001);
            ASSERT_EQ(gg.size(), rg.size()) << ::testing::PrintToString(gg);
            for (std::size_t i = 0; i < rg.size(); ++i) EXPECT_NEAR(gg[i], rg[i], 0.1);
        }
    }
}

TEST_F(Distang, AtomOperatorAndTranslationLists)
{
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, kNaCl, kNaClSites);
    const auto lines = run(0, 0);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_NE(lines[2].find(" Phase # "), std::string::npos);
    const std::size_t atoms = find(lines, "  Atoms List ");
    ASSERT_LT(atoms + 3, lines.size());
    EXPECT_EQ(lines[atoms + 1], std::string("   Nr  Specie   ") + "   x      " + "   y      " + "   z      " +
                                    "   B      " + "   Occ    " + "  Site    ");
    EXPECT_EQ(lines[atoms + 2], "    1    na     0.00000   0.00000   0.00000   1.00000   1.00000   0.02083");
    EXPECT_EQ(lines[atoms + 3], "    2    cl     0.50000   0.50000   0.50000   1.00000   1.00000   0.02083");
    const std::size_t ops = find(lines, "  Symmetry-Operations List");
    ASSERT_LT(ops + 1, lines.size());
    EXPECT_EQ(rtrim(lines[ops + 1]), "  1)     x,y,z");
    EXPECT_TRUE(has(lines, "  Centrosymmetric Space Group "));
    const std::size_t latt = find(lines, "  Lattice translation matrix ");
    // The F lattice has four rows after the heading, the zero translation included, so the last
    // line is latt + 4 and the report has latt + 5 lines.
    ASSERT_LT(latt + 4, lines.size());
    EXPECT_EQ(rtrim(lines[latt + 1]), "  1)       0.00  0.00  0.000");
    EXPECT_EQ(rtrim(lines[latt + 2]), "  2)       0.50  0.50  0.000");
    // both switches off: nothing after the lists
    EXPECT_EQ(latt + 5, lines.size());
    EXPECT_FALSE(has(lines, "  Bond"));
}

TEST_F(Distang, OperatorTranslationsAbove0001Only)
{
    struct Case {
        double t;
        const char* text;
    };
    // The threshold is exclusive: 0.001 itself still gives a plain x, while 0.0011 is printed with
    // five decimals as 0.00110.
    const Case cases[] = {{0.5, "  1)      0.50000+x,y,z"}, {0.001, "  1)     x,y,z"}, {0.0011, "  1)      0.00110+x,y,z"}};
    for (const Case& c : cases) {
        load("p 1", {5, 6, 7, 90, 90, 90}, {{"c", 1}}, {{"c", 0.1, 0.2, 0.3, 1, 1, 1}});
        int n = 1;
        ldsym(n);
        // The x translation of operator 1 is changed between ldsym and wrsym. getsymm has to run
        // again afterwards, since load() called it before the change.
        symops.trans(1, 1) = c.t;
        wrsym(1);
        getsymm();
        const auto lines = run(0, 0);
        const std::size_t ops = find(lines, "  Symmetry-Operations List");
        ASSERT_LT(ops + 1, lines.size());
        EXPECT_EQ(rtrim(lines[ops + 1]), c.text) << c.t;
        // P 1 has neither centring nor an inversion centre, and then the headings themselves are
        // left out.
        EXPECT_FALSE(has(lines, "  Lattice translation matrix"));
        EXPECT_FALSE(has(lines, "  Centrosymmetric"));
    }
}

TEST_F(Distang, LimitsSpecialPositionsAndSignedOperators)
{
    // one atom in a primitive cube of edge 2.5: bonds of 2.5 Angstrom to its
    // lattice copies, 90 degrees between two of them 3.536 apart
    struct Case {
        const char* what;
        double dmin, dmax, amin, amax;
        bool bond25, angle90;
    };
    // Lower limits exclude an equal value, upper limits include it. The second row has its bonds
    // but no 90 degree angle, because Dmax 2.5 is below the 3.536 between the two neighbours; the
    // 3.6 of the last rows lets that through.
    const Case cases[] = {
        {"Dmin equal to the distance", 2.5, 3.0, 70, 170, false, false},
        {"Dmax equal to the distance", 1.0, 2.5, 70, 170, true, false},
        {"Angmin equal to the angle", 1.0, 3.6, 90, 170, true, false},
        {"Angmax equal to the angle", 1.0, 3.6, 70, 90, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load("p 1", {2.5, 2.5, 2.5, 90, 90, 90}, {{"c", 1}}, {{"c", 0, 0, 0, 1, 1, 1}});
        distlimits = {c.dmin, c.dmax, c.amin, c.amax};
        const auto lines = run(1, 1);
        const auto b = bonds(lines);
        const auto a = angles(lines);
        bool bond = false, angle = false;
        // One matching entry under any centre is enough. The tolerance only absorbs the conversion
        // from text, as 2.5 and 90 are printed without loss.
        for (const auto& [centre, list] : b)
            for (const Bond& e : list) bond = bond || std::abs(e.d - 2.5) < 1e-6;
        for (const auto& [centre, list] : a)
            for (const Angle& e : list) angle = angle || std::abs(e.a - 90.0) < 1e-6;
        EXPECT_EQ(bond, c.bond25);
        EXPECT_EQ(angle, c.angle90);
    }

    // Na on its special position: no image of its own that coincides with
    // it (only the centred copies, 3.536 Angstrom away); Cl only under Na.
    load("f m 3 m", {5, 5, 5, 90, 90, 90}, kNaCl, kNaClSites);
    // With an edge of 5, Na-Cl is 2.5 and the centred Na copies are at 5 / sqrt(2) = 3.536, both
    // under 3.6; the next cell's Na at 5 is out.
    distlimits = {1.0, 3.6, 70, 170};
    auto lines = run(1, 0);
    auto b = bonds(lines);
    ASSERT_TRUE(b.count(1));
    bool negative = false;
    for (const Bond& e : b.at(1)) {
        if (e.atom == 1) {
            // Translation 1 is the zero row of the lattice list, and with it the operators only
            // map Na at the origin onto itself. A real Na neighbour therefore needs a centring
            // row, 2 or higher.
            EXPECT_GT(e.trans, 1);
            EXPECT_NEAR(e.d, 2.5 * std::sqrt(2.0), 1e-3);
        }
        // Negative numbers stand for operators combined with the inversion, so a centrosymmetric
        // group must show at least one.
        negative = negative || e.op < 0;
    }
    EXPECT_TRUE(negative);
    for (const Bond& e : b.at(2)) EXPECT_EQ(e.atom, 2);
    // every angle appears for both orders of its neighbours
    distlimits = {1.0, 2.6, 70, 170};
    lines = run(0, 1);
    auto a = angles(lines);
    ASSERT_TRUE(a.count(1));
    for (const Angle& e : a.at(1)) {
        // Looks for the entry with j and k exchanged in all three numbers. The angles may be
        // compared exactly, since both are parsed from printed text.
        bool mirrored = false;
        for (const Angle& f : a.at(1))
            mirrored = mirrored || (f.j == e.k && f.opj == e.opk && f.tj == e.tk && f.k == e.j && f.opk == e.opj &&
                                    f.tk == e.tj && f.a == e.a);
        EXPECT_TRUE(mirrored);
    }

    // zinc blende is not centrosymmetric: only positive operator numbers
    load("f -4 3 m", {5.41, 5.41, 5.41, 90, 90, 90}, {{"zn", 4}, {"s", 4}},
         {{"zn", 0, 0, 0, 1, 1.0 / 24, 1}, {"s", 0.25, 0.25, 0.25, 1, 1.0 / 24, 1}});
    // Zn-S is 5.41 * sqrt(3) / 4 = 2.343 and falls inside 2.4, while Zn-Zn at 3.825 does not.
    distlimits = {1.0, 2.4, 70, 170};
    lines = run(1, 1);
    EXPECT_FALSE(has(lines, "  Centrosymmetric"));
    b = bonds(lines);
    ASSERT_TRUE(b.count(1));
    // The sign checks below loop over the entries and would pass on an empty list, so one bond at
    // least is required first.
    ASSERT_FALSE(b.at(1).empty());
    for (const auto& [centre, list] : b)
        for (const Bond& e : list) EXPECT_GT(e.op, 0);
    a = angles(lines);
    for (const auto& [centre, list] : a)
        for (const Angle& e : list) EXPECT_TRUE(e.opj > 0 && e.opk > 0);
}

TEST_F(Distang, TooManyDistancesAroundOneAtom)
{
    // around Na 3 centring translations x 48 images of Na at 3.99 and of Cl
    // at 2.82 Angstrom
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, kNaCl, kNaClSites);
    distlimits.dmax = 4.0;
    const auto lines = run(1, 0);
    int overflow = 0;
    for (const auto& l : lines)
        if (l.find("TOO MANY DISTANCES - overflow! ") != std::string::npos) ++overflow;
    // Na's own images fill its list, the first Cl found writes the line
    // again; Cl's own images fill its list
    EXPECT_EQ(overflow, 3);
    const auto b = bonds(lines);
    ASSERT_TRUE(b.count(1));
    // A full list keeps what it has and drops later finds, so the number of printed entries is
    // exactly the capacity.
    EXPECT_EQ(b.at(1).size(), std::size_t(kMaxBondEntries));
    EXPECT_TRUE(b.count(2));
}

TEST_F(Distang, PhaseWithoutAtomsKeepsTheHeadings)
{
    load("p 1", {5, 6, 7, 90, 90, 90}, {{"c", 1}}, {});
    const auto lines = run(1, 1);
    const std::size_t atoms = find(lines, "  Atoms List ");
    ASSERT_LT(atoms + 2, lines.size());
    // The blank line comes directly after the column titles, where the first atom would be.
    EXPECT_EQ(lines[atoms + 2], "");
    EXPECT_TRUE(has(lines, "  Bond Lengths (A) ***  Dmin = "));
    EXPECT_TRUE(has(lines, "  Bond Angles (\xb3) *** Angmin = "));
    EXPECT_TRUE(has(lines, "  *  x  = bond angle                                      *"));
    EXPECT_TRUE(bonds(lines).empty());
    EXPECT_TRUE(angles(lines).empty());
}

} // namespace

// The limits typed in the dialog " Distances and Angles Limits " are the
// report's: distances 1.0 to 1.9 keep corundum's short Al-O bond and drop the
// long one; an untouched dialog keeps the 3.0 limit and the O-O contact.
TEST_F(Distang, LimitsOfTheDialogReachTheReport)
{
    load("r -3 c", {4.7589, 4.7589, 12.991, 90, 90, 120}, {{"al", 12}, {"o", 18}},
         {{"al", 0, 0, 0.35216, 0.3, 1.0 / 3, 1}, {"o", 0.30624, 0, 0.25, 0.4, 0.5, 1}});
    // Goes to the end of the field and deletes 20 characters, more than the 8 of the opening text,
    // before typing; otherwise the new digits would be added to the old ones.
    auto type = [](int ctl, const std::string& t) {
        std::string s = "ctl " + std::to_string(ctl) + "\nkey <End>\n";
        for (int i = 0; i < 20; ++i) s += "key <BS>\n";
        return s + "key \"" + t + "\"\n";
    };
    // The script is loaded before the call because distlimdlg waits for input until it is closed.
    // Status 1 means it ended by OK.
    auto dialog = [](const std::string& script) {
        guiharness::openmain();
        platform::loadscript(script);
        int d = 1, a = 0, phase = 0, status = 0;
        distlimdlg(120, 70, d, a, phase, status);
        EXPECT_EQ(status, 1);
    };
    auto near = [](const std::vector<std::string>& lines, double v) {
        for (const auto& [centre, list] : bonds(lines))
            for (const Bond& b : list)
                if (std::abs(b.d - v) < 0.0015) return true;
        return false;
    };
    distlimits = Distlimits{1.0, 3.0, 70.0, 170.0};
    // Controls 11 and 12 are the minimum and maximum distance. The 1.9 lies between the two Al-O
    // bonds of 1.855 and 1.971, so just one can remain.
    dialog(type(11, "1.0") + type(12, "1.9") + "ctl 15\n");
    EXPECT_EQ(distlimits.dmax, 1.9);
    auto lines = run(1, 0);
    EXPECT_TRUE(near(lines, 1.855));
    EXPECT_FALSE(near(lines, 1.971));
    // The first dialog left 1.9 in the shared limits; they are set again so that the second one
    // opens with 3.0.
    distlimits = Distlimits{1.0, 3.0, 70.0, 170.0};
    dialog("ctl 15\n");
    lines = run(1, 0);
    EXPECT_TRUE(near(lines, 1.971));
    EXPECT_TRUE(near(lines, 2.866));
    windowhelp::closewindow();
}
