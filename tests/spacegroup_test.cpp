// Space-group symbols: checking, interpretation, listing and absences.
#include <gtest/gtest.h>

#include "platform/recio.hpp"
#include "store/spacegroup.hpp"
#include "grouphelp.hpp"
#include "stophelp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

// Fills up with blanks to exactly n characters; a longer string is cut to n.
std::string pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// Keeps the listing of the calls made while it lives in a temporary file.
class Listing {
public:
    // The process number keeps test programs that run at the same time from sharing a file. Within
    // one process each Listing has the same path and the same unit 6, so only one may be alive at
    // a time.
    Listing()
        : path_(std::filesystem::temp_directory_path() /
                ("vardel_sg_" + std::to_string(::getpid()) + ".lis"))
    {
        recio::openunit(6, path_.string(), recio::Status::unknown, recio::Form::formatted);
    }
    ~Listing()
    {
        // lines() may have closed the unit already. Otherwise it is closed here, before its file
        // is removed.
        if (open_) recio::closeunit(6);
        std::filesystem::remove(path_);
    }
    // Closes the unit and returns its lines, trailing blanks dropped.
    std::vector<std::string> lines()
    {
        // Closing comes first so that everything written has reached the file before it is read.
        // From then on this object no longer catches output, so a test calls lines() once, after
        // its last call that lists.
        recio::closeunit(6);
        open_ = false;
        std::vector<std::string> out;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) {
            // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
        }
        return out;
    }

private:
    std::filesystem::path path_;
    bool open_ = true;
};

// An operator in twenty-fourths: rotation rows, then the translation mod 24.
using Op = std::array<int, 12>;

Op makeop(const int (&r)[3][3], const int (&t)[3])
{
    Op op{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op[3 * i + j] = r[i][j];
        // The remainder of a negative number is negative in C++, hence the second step: -8 stays
        // -8 after the first % 24 and becomes 16. Translations that differ by whole cells
        // therefore compare equal.
        op[9 + i] = ((t[i] % 24) + 24) % 24;
    }
    return op;
}

// Halves, thirds, quarters, sixths and eighths are all whole numbers of twenty-fourths. Rounding
// removes the floating-point error, so operators can be compared exactly.
int to24(double t) { return static_cast<int>(std::lround(t * 24.0)); }

// Operator n of symops as a coordinate triplet, "-x+y,-x,z+2/3".
std::string triplet(int n)
{
    std::string out;
    for (int r = 1; r <= 3; ++r) {
        std::string row;
        for (int c = 1; c <= 3; ++c) {
            const int v = symops.rot(n, r, c);
            if (v == 0) continue;
            // A minus is written even at the start of a row, but a plus only between two terms: -1
            // and 1 in the first two columns give "-x+y".
            if (v < 0) row += "-";
            else if (!row.empty()) row += "+";
            row += static_cast<char>('x' + c - 1);
        }
        const int t = ((to24(symops.trans(n, r)) % 24) + 24) % 24;
        if (t != 0) {
            int num = t, den = 24;
            // 24 is 2*2*2*3, so trying each factor once reduces the fraction to lowest terms, and
            // den stays divisible by each factor tried. For 16/24 the steps are 8/12, 4/6 and 2/3;
            // for 18/24 they are 9/12 and then 3/4.
            for (int g : {2, 2, 2, 3})
                if (num % g == 0) {
                    num /= g;
                    den /= g;
                }
            row += "+" + std::to_string(num) + "/" + std::to_string(den);
        }
        out += (r > 1 ? "," : "") + row;
    }
    return out;
}

std::vector<std::string> triplets()
{
    std::vector<std::string> v;
    for (int n = 1; n <= symops.count; ++n) v.push_back(triplet(n));
    return v;
}

// Interprets a symbol with the listing kept out of the way.
int interpret(const std::string& sym)
{
    Listing lis;
    setgroupsymbol(sym);
    // The result is 0 for an accepted symbol and -1 for a rejected one. The group itself is left
    // in the globals symops and symcodes, which the tests read after this call.
    return sgsymbol(0, nullptr);
}

} // namespace

// A count of 0 on entry selects squeezing, and count then returns the trimmed length. Each run of
// blanks shrinks to one, including a leading run: the eleven characters here become " p 21/c",
// whose length of 7 includes the first blank.
TEST(Sgcheck, SqueezeModeReturnsTrimmedLength)
{
    std::string text = "  p   21/c ";
    int count = 0, status = 9;
    sgcheck(text, static_cast<int>(text.size()), count, status);
    EXPECT_EQ(text, pad(" p 21/c", 11));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(status, 0);

    // Only the given length is squeezed; what lies beyond it is left alone.
    std::string line = "a   b    c|  x  y";
    // The count returned by one call would select the other mode in the next, so it is set back to
    // 0. The first ten characters shrink to five and are filled up with blanks again, which keeps
    // the bar at its place.
    count = 0;
    sgcheck(line, 10, count, status);
    EXPECT_EQ(line, "a b c     |  x  y");
    EXPECT_EQ(count, 5);

    // A blank field has length 0; a short string is taken as blank-padded.
    std::string blank;
    count = 0;
    sgcheck(blank, 8, count, status);
    EXPECT_EQ(blank, pad("", 8));
    EXPECT_EQ(count, 0);
}

TEST(Sgcheck, ChecksTheWholeSymbolForAnyCount)
{
    struct Case {
        const char* symbol;
        int status;
    };
    // The accepted and rejected symbols often differ in one detail. A screw number must be smaller
    // than its axis (65 passes, 44 does not), the parts must be separated by blanks (2m fails),
    // the symbol must start in the first cell, and a lattice letter alone passes.
    const Case cases[] = {
        {"p 21/c", 0},          {"p   21/c", 0},         {"p 1", 0},
        {"p -1", 0},            {"f m -3 m", 0},         {"f m 3 m", 0},
        {"p 63/m m c", 0},      {"p 1 21/c 1", 0},       {"p 1 1 21/b", 0},
        {"i 41/a", 0},          {"p 41 3 2", 0},         {"r -3 c", 0},
        {"i 41/a m d", 0},      {"p 42/n c m", 0},       {"c m c a", 0},
        {"p 5", -1},            {"p 44", -1},            {"p 65 2 2", 0},
        {"p 2/m 2/m 2/m 2/m", -1}, {"p 6/m m m m", -1},  {"pm 2", -1},
        {"x 2", -1},            {" p 2", -1},            {"p -", -1},
        {"p m -", -1},          {"p - 3", -1},           {"p 2/", -1},
        {"p 2m", -1},           {"p m2", -1},            {"p 2/3", -1},
        {"p 4x", -1},           {"p --1", -1},           {"p -321", -1},
        {"p 1 2 3 4", -1},      {"p 21/c 21/c 21/cc", -1}, {"p", 0},
        {"p 0", -1},            {"p 2/mm", -1},
    };
    for (int count : {1, 16}) {
        for (const Case& c : cases) {
            // The call rewrites both the text and the count, so every case gets new copies. The
            // status starts at 9, which is neither result, to show that it is set.
            std::string text = pad(c.symbol, 80);
            int n = count, status = 9;
            sgcheck(text, 80, n, status);
            EXPECT_EQ(status, c.status) << "'" << c.symbol << "' count " << count;
        }
    }
}

// With a count of 16 the symbol is checked and also written back squeezed: its ten characters are
// followed by six blanks. Unlike in the squeeze mode, count comes back unchanged and does not give
// the length.
TEST(Sgcheck, CheckModeSqueezesIntoSixteenCells)
{
    std::string text = pad("p  63/m   m  c", 40) + "tail";
    int count = 16, status = 9;
    sgcheck(text, 40, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text.substr(0, 16), pad("p 63/m m c", 16));
    EXPECT_EQ(count, 16);
}

namespace {

// One space group as the fixture file describes it. Centring vectors and translations are in
// twenty-fourths, the same unit as in Op, so they can be added and compared without conversion.
struct Reference {
    int number = 0;
    std::string symbol;
    std::string system;
    int centric = 0;
    std::vector<std::array<int, 3>> centring;
    std::vector<Op> ops; // apart from centring
    std::vector<bool> absent; // (h,k,l) from -6 to 6, l fastest
};

constexpr int kHmax = 6;

// Each line begins with a keyword, and "group" starts a new entry to which the following lines
// add. A "group" line must therefore come before any other keyword, because refs.back() needs an
// entry. A file that cannot be opened gives an empty list.
std::vector<Reference> loadreferences()
{
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/spacegroups.txt");
    std::vector<Reference> refs;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        ls >> word;
        if (word == "group") {
            refs.emplace_back();
            ls >> refs.back().number;
            // The symbol contains blanks itself, so after the separating blanks the rest of the
            // line is taken whole.
            std::getline(ls >> std::ws, refs.back().symbol);
        } else if (word == "system") {
            ls >> refs.back().system;
        } else if (word == "centric") {
            ls >> refs.back().centric;
        } else if (word == "centring") {
            int m = 0;
            ls >> m;
            for (int i = 0; i < m; ++i) {
                std::array<int, 3> v{};
                ls >> v[0] >> v[1] >> v[2];
                refs.back().centring.push_back(v);
            }
        } else if (word == "ops") {
            int k = 0;
            ls >> k;
            // The k operators stand on the lines after the keyword, twelve numbers each. They are
            // consumed here, so the outer loop goes on with the next keyword line.
            for (int i = 0; i < k && std::getline(in, line); ++i) {
                std::istringstream os(line);
                Op op{};
                for (int& v : op) os >> v;
                refs.back().ops.push_back(op);
            }
        } else if (word == "absent") {
            std::string hex;
            ls >> hex;
            for (char c : hex) {
                const int v = std::stoi(std::string(1, c), nullptr, 16);
                // The highest bit of a digit comes first: the digit a, binary 1010, adds absent,
                // present, absent, present. The 13 values of each index make 2197 flags.
                for (int b = 3; b >= 0; --b) refs.back().absent.push_back((v >> b) & 1);
            }
        }
    }
    return refs;
}

// Combines every operator with every centring vector, modulo whole cells: a translation of 12 plus
// a centring of 12 gives 0. The set drops duplicates and order, so two lists that choose different
// representatives of the same group still compare equal.
std::set<Op> withcentring(const std::vector<Op>& ops, const std::vector<std::array<int, 3>>& cent)
{
    std::set<Op> out;
    for (Op op : ops)
        for (const auto& c : cent) {
            Op o = op;
            for (int i = 0; i < 3; ++i) o[9 + i] = (o[9 + i] + c[i]) % 24;
            out.insert(o);
        }
    return out;
}

// Centring vectors of the interpreted lattice: those of the lattice letter
// for a, b, c, f and i, and the obverse rhombohedral ones for r.
std::vector<std::array<int, 3>> latticecentring(char lattice)
{
    // The zero vector is in every list, so the operators themselves remain in the combined set.
    // (16, 8, 8) stands for (2/3, 1/3, 1/3).
    switch (lattice) {
    case 'a': return {{0, 0, 0}, {0, 12, 12}};
    case 'b': return {{0, 0, 0}, {12, 0, 12}};
    case 'c': return {{0, 0, 0}, {12, 12, 0}};
    case 'i': return {{0, 0, 0}, {12, 12, 12}};
    case 'f': return {{0, 0, 0}, {0, 12, 12}, {12, 0, 12}, {12, 12, 0}};
    case 'r': return {{0, 0, 0}, {16, 8, 8}, {8, 16, 16}};
    default: return {{0, 0, 0}};
    }
}

// The stored operators unpacked from symcodes, with -R (and -t) added for a
// centrosymmetric group.
std::vector<Op> storedops()
{
    std::vector<Op> ops;
    for (int n = 1; n <= symcodes.nops; ++n) {
        int r[3][3] = {};
        int t[3] = {};
        for (int row = 1; row <= 3; ++row) {
            for (int w = 1; w <= 2; ++w) {
                // A packed word is a column number with the sign of the entry, and 0 means no
                // entry. Two words are enough for a row: x-y is stored as 1 and -2.
                const int p = symcodes.prot(n, row, w);
                if (p != 0) r[row - 1][std::abs(p) - 1] = p > 0 ? 1 : -1;
            }
            t[row - 1] = to24(symcodes.ptrans(n, row));
        }
        ops.push_back(makeop(r, t));
        // The operator is stored before this step because r and t are negated in place. makeop
        // brings the negated translation back into the range 0 to 23.
        if (symcodes.centric == 1) {
            for (auto& row : r)
                for (int& v : row) v = -v;
            for (int& v : t) v = -v;
            ops.push_back(makeop(r, t));
        }
    }
    return ops;
}

// Takes the operators from the full list, which already contains the negatives of a
// centrosymmetric group, so none are added here. The arrays are indexed from 0, while the
// accessors rot and trans used in triplet count from 1.
std::vector<Op> fullops()
{
    std::vector<Op> ops;
    for (int n = 1; n <= symops.count; ++n) {
        int r[3][3] = {};
        int t[3] = {};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) r[i][j] = symops.rotation[n - 1][i][j];
            t[i] = to24(symops.translation[n - 1][i]);
        }
        ops.push_back(makeop(r, t));
    }
    return ops;
}

// The codes are not consecutive: cubic is 8, with no name for 7. A system name outside the table
// makes at() throw, so a misspelt fixture entry cannot pass unnoticed.
int expectedcrystsys(const std::string& system)
{
    static const std::map<std::string, int> m = {
        {"triclinic", 1}, {"monoclinic", 2}, {"orthorhombic", 3}, {"tetragonal", 4},
        {"trigonal", 5},  {"hexagonal", 6},  {"cubic", 8}};
    return m.at(system);
}

// Trigonal and hexagonal groups share family 5, so this code cannot stand in for the crystal
// system, which keeps them apart as 5 and 6.
int expectedfamily(const std::string& system)
{
    static const std::map<std::string, int> m = {
        {"triclinic", 1}, {"monoclinic", 2}, {"orthorhombic", 3}, {"tetragonal", 4},
        {"trigonal", 5},  {"hexagonal", 5},  {"cubic", 6}};
    return m.at(system);
}

} // namespace

TEST(Sgsymbol, AllSpaceGroupsAgreeWithReference)
{
    const std::vector<Reference> refs = loadreferences();
    // A missing or shortened fixture file would otherwise let the loop below pass with few groups
    // or none.
    ASSERT_EQ(refs.size(), 230u);
    Listing lis;
    for (const Reference& ref : refs) {
        SCOPED_TRACE("group " + std::to_string(ref.number) + " '" + ref.symbol + "'");
        setgroupsymbol(ref.symbol);
        ASSERT_EQ(sgsymbol(0, nullptr), 0);

        const std::set<Op> expected = withcentring(ref.ops, ref.centring);
        const auto cent = latticecentring(ref.symbol[0]);
        // The packed half and the full list are expanded separately and must both give the
        // reference set. This catches a group that is right in one form but wrong in the other.
        EXPECT_EQ(withcentring(storedops(), cent), expected);
        EXPECT_EQ(withcentring(fullops(), cent), expected);
        EXPECT_EQ(symops.count, (symcodes.centric ? 2 : 1) * symcodes.nops);
        EXPECT_EQ(symcodes.centric, ref.centric);
        EXPECT_EQ(symcodes.lattmult, static_cast<double>(ref.centring.size()));
        EXPECT_EQ(symcodes.crystsys, expectedcrystsys(ref.system));
        EXPECT_EQ(symops.family, expectedfamily(ref.system));

        // The list is built from the group interpreted last, so it has to be fetched again after
        // each sgsymbol call.
        const std::vector<int> oplist = absenceops();
        int wrong = 0;
        std::string first;
        // The counter advances together with l, the innermost index, and so follows the order of
        // the flags in the fixture. Changing the loop order would compare the wrong reflections.
        std::size_t bit = 0;
        for (int h = -kHmax; h <= kHmax; ++h)
            for (int k = -kHmax; k <= kHmax; ++k)
                for (int l = -kHmax; l <= kHmax; ++l, ++bit) {
                    int absent = -1;
                    // latticeidx counts from 1 while the index passed here counts from 0, hence
                    // the subtraction.
                    sysabsent(absent, h, k, l, lattconditions, symcodes.latticeidx - 1,
                              static_cast<int>(oplist.size()), oplist);
                    if (absent != static_cast<int>(ref.absent.at(bit))) {
                        if (wrong++ == 0)
                            first = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
                    }
                }
        EXPECT_EQ(wrong, 0) << "first disagreement at " << first;
    }
}

TEST(Sgsymbol, OperatorsInTheirOrder)
{
    struct Case {
        const char* symbol;
        std::vector<std::string> ops;
    };
    // In the centrosymmetric groups the second half holds the negatives of the first half in the
    // same order. In i 41/a the negative of operator 3 has the translation (1/4, 3/4, 3/4); taking
    // off the centring (1/2, 1/2, 1/2) gives the listed (3/4, 1/4, 1/4).
    const Case cases[] = {
        {"p 21/c", {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}},
        {"p 1 21/c 1", {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}},
        {"p 1 1 21/b", {"x,y,z", "-x,-y+1/2,z+1/2", "-x,-y,-z", "x,y+1/2,-z+1/2"}},
        {"p 21 21 21", {"x,y,z", "-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2"}},
        {"p n m a",
         {"x,y,z", "-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z+1/2", "-x,y+1/2,-z", "-x,-y,-z",
          "x+1/2,y,-z+1/2", "-x+1/2,y+1/2,z+1/2", "x,-y+1/2,z"}},
        {"p n n n",
         {"x,y,z", "-x+1/2,-y+1/2,z", "x,-y+1/2,-z+1/2", "-x+1/2,y,-z+1/2", "-x,-y,-z",
          "x+1/2,y+1/2,-z", "-x,y+1/2,z+1/2", "x+1/2,-y,z+1/2"}},
        {"p 4/n",
         {"x,y,z", "-x+1/2,-y+1/2,z", "-y+1/2,x,z", "y,-x+1/2,z", "-x,-y,-z", "x+1/2,y+1/2,-z",
          "y+1/2,-x,-z", "-y,x+1/2,-z"}},
        // The negatives of operators 2 to 4 are reduced by the centring (1/2,1/2,1/2).
        {"i 41/a",
         {"x,y,z", "-x,-y+1/2,z", "-y+3/4,x+1/4,z+1/4", "y+1/4,-x+1/4,z+1/4", "-x,-y,-z",
          "x,y+1/2,-z", "y+3/4,-x+1/4,-z+1/4", "-y+1/4,x+1/4,-z+1/4"}},
        {"p 31 2 1", {"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "x-y,-y,-z+2/3", "-x,-x+y,-z+1/3", "y,x,-z"}},
        {"p 1", {"x,y,z"}},
        {"p -1", {"x,y,z", "-x,-y,-z"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(interpret(c.symbol), 0) << c.symbol;
        EXPECT_EQ(triplets(), c.ops) << c.symbol;
    }

    // Of these longer lists only one operator each is pinned.
    ASSERT_EQ(interpret("f d 3 m"), 0);
    EXPECT_EQ(triplet(2), "-x+1/4,-y+1/4,z");
    ASSERT_EQ(interpret("p 41 3 2"), 0);
    EXPECT_EQ(triplet(13), "-y+3/4,-x+3/4,-z+3/4");
}

TEST(Sgsymbol, CodesOfTheGroup)
{
    struct Case {
        const char* symbol;
        int count, nops, centric, crystsys, latticeidx, family;
        double lattmult;
    };
    // count is nops, doubled for a centrosymmetric group, and leaves out the centring: f m 3 m has
    // 48 operators here and 48 x 4 = 192 with its lattice points. The lattice index is 1 for p, 2
    // for a, 4 for c, 5 for i, 6 for f and 7 for r.
    const Case cases[] = {
        {"p 21/c", 4, 2, 1, 2, 1, 2, 1.0},
        {"p 1", 1, 1, 0, 1, 1, 1, 1.0},
        {"p -1", 2, 1, 1, 1, 1, 1, 1.0},
        {"r -3 c", 12, 6, 1, 5, 7, 5, 3.0},
        {"p 63/m m c", 24, 12, 1, 6, 1, 5, 1.0},
        {"f m 3 m", 48, 24, 1, 8, 6, 6, 4.0},
        {"i 41/a", 8, 4, 1, 4, 5, 4, 2.0},
        {"c m c a", 8, 4, 1, 3, 4, 3, 2.0},
        {"a b m 2", 4, 4, 0, 3, 2, 3, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        ASSERT_EQ(interpret(c.symbol), 0);
        EXPECT_EQ(symops.count, c.count);
        EXPECT_EQ(symcodes.nops, c.nops);
        EXPECT_EQ(symcodes.centric, c.centric);
        EXPECT_EQ(symcodes.crystsys, c.crystsys);
        EXPECT_EQ(symcodes.latticeidx, c.latticeidx);
        EXPECT_EQ(symops.family, c.family);
        EXPECT_EQ(symcodes.lattmult, c.lattmult);
    }

    // Packed rows: signed column numbers of the non-zero entries.
    ASSERT_EQ(interpret("p 31 2 1"), 0);
    EXPECT_EQ(symcodes.prot(2, 1, 1), -2); // -y
    EXPECT_EQ(symcodes.prot(2, 1, 2), 0);
    EXPECT_EQ(symcodes.prot(2, 2, 1), 1); // x-y
    EXPECT_EQ(symcodes.prot(2, 2, 2), -2);
    EXPECT_EQ(symcodes.prot(4, 3, 1), -3); // -z
    EXPECT_NEAR(symcodes.ptrans(2, 3), 1.0 / 3.0, 1e-12);
}

// Operators are listed two to a line, each with its number. An empty line stands before each of
// the headings and before the operators.
TEST(Sgsymbol, ListsTheGroup)
{
    Listing lis;
    setgroupsymbol("p 21/c");
    ASSERT_EQ(sgsymbol(0, nullptr), 0);
    const std::vector<std::string> expected = {
        "",
        " Crystal family                             :  monoclinic",
        "",
        " Space group (centrosymmetric)              :  P 21/c",
        "",
        " Symmetry-operations",
        "",
        "                     1   x    ,   y    ,   z       2  -x    ,   y+1/2,  -z+1/2",
        "                     3  -x    ,  -y    ,  -z       4   x    ,  -y+1/2,   z+1/2",
    };
    EXPECT_EQ(lis.lines(), expected);
}

TEST(Sgsymbol, ListsAnOddLastOperatorAlone)
{
    Listing lis;
    setgroupsymbol("p 3");
    ASSERT_EQ(sgsymbol(0, nullptr), 0);
    const std::vector<std::string> lines = lis.lines();
    // This has to stop the test on failure, because the lines below are read by index. Three
    // operators need two lines, so the ninth line holds the third alone. It is written "y-x", with
    // the positive term first, where triplet would give "-x+y".
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], " Crystal family                             :  hexagonal");
    EXPECT_EQ(lines[3], " Space group (noncentrosymmetric)           :  P 3");
    EXPECT_EQ(lines[8], "                     3 y-x    ,  -x    ,   z");
}

TEST(Sgsymbol, RejectsSymbolsOutsideTheGrammarAndChangesNothing)
{
    // f m 3 m has 48 operators and 24 stored ones, which fills the tables completely. Any entry
    // that a rejected symbol overwrote would show in the comparison.
    ASSERT_EQ(interpret("f m 3 m"), 0);
    const Symops before = symops;
    const Symcodes codes = symcodes;
    for (const char* sym : {"p m -3 m", "p 2/m 2/m 2/m", "p 44", "pm 2", "p 2/m 2/m 2/m 2/m", "p 4 a m"}) {
        SCOPED_TRACE(sym);
        Listing lis;
        setgroupsymbol(sym);
        EXPECT_EQ(sgsymbol(0, nullptr), -1);
        EXPECT_TRUE(lis.lines().empty());
        EXPECT_EQ(symops.count, before.count);
        EXPECT_EQ(symops.family, before.family);
        // The whole table is compared as one flat run, 48 operators of 9 entries, and not just the
        // part that count covers.
        EXPECT_TRUE(std::equal(&before.rotation[0][0][0], &before.rotation[0][0][0] + 48 * 9,
                               &symops.rotation[0][0][0]));
        EXPECT_TRUE(std::equal(&before.translation[0][0], &before.translation[0][0] + 48 * 3,
                               &symops.translation[0][0]));
        EXPECT_TRUE(std::equal(&before.multab[0][0], &before.multab[0][0] + 48 * 48,
                               &symops.multab[0][0]));
        // 24 stored operators with three rows of two packed words each make 24 x 6 entries.
        EXPECT_TRUE(std::equal(&codes.packedrot[0][0][0], &codes.packedrot[0][0][0] + 24 * 6,
                               &symcodes.packedrot[0][0][0]));
        EXPECT_TRUE(std::equal(&codes.packedtrans[0][0], &codes.packedtrans[0][0] + 24 * 3,
                               &symcodes.packedtrans[0][0]));
        EXPECT_EQ(symcodes.nops, codes.nops);
        EXPECT_EQ(symcodes.lattmult, codes.lattmult);
        EXPECT_EQ(symcodes.crystsys, codes.crystsys);
        EXPECT_EQ(symcodes.centric, codes.centric);
        EXPECT_EQ(symcodes.latticeidx, codes.latticeidx);
    }
}

// The largest tables are filled first, then a symbol is rejected, then the smallest group is read.
// Left-over operators or codes of either earlier symbol would show in the single operator of p 1.
TEST(Sgsymbol, NothingCarriesOverToTheNextSymbol)
{
    ASSERT_EQ(interpret("f m 3 m"), 0);
    EXPECT_EQ(interpret("p 2/m 2/m 2/m"), -1);
    ASSERT_EQ(interpret("p 1"), 0);
    EXPECT_EQ(symops.count, 1);
    EXPECT_EQ(symcodes.nops, 1);
    EXPECT_EQ(symcodes.lattmult, 1.0);
    EXPECT_EQ(symcodes.centric, 0);
    EXPECT_EQ(triplets(), std::vector<std::string>{"x,y,z"});
    // The second operator of the cubic group is gone, packed codes included.
    EXPECT_EQ(symops.rotation[1][0][0], 0);
    EXPECT_EQ(symcodes.packedrot[1][0][0], 0);
    EXPECT_TRUE(absenceops().empty());
}

// The importers ask whether a symbol names a group before they write it; the
// question lists nothing and leaves the current phase's group as it was.
TEST(Sgsymbol, NamesGroupAsksWithoutListingOrChanging)
{
    ASSERT_EQ(interpret("f m 3 m"), 0);
    const Symops before = symops;
    const Symcodes codes = symcodes;
    const struct {
        const char* symbol;
        bool named;
    } cases[] = {{"p 1", true},      {"r -3 c", true},  {"p 21/c", true}, {"i 41/a m d", true},
                 {"r -6 c", false},  {"p 4 a m", false}, {"p m -3 m", false}, {"x 1", false}};
    // "x 1" must simply give false here, although sgsymbol ends the run on an unknown lattice
    // letter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        Listing lis;
        EXPECT_EQ(sgnamesgroup(c.symbol), c.named);
        EXPECT_TRUE(lis.lines().empty());
        EXPECT_EQ(symops.symbol, before.symbol);
        EXPECT_EQ(symops.count, before.count);
        EXPECT_TRUE(std::equal(&before.rotation[0][0][0], &before.rotation[0][0][0] + 48 * 9,
                               &symops.rotation[0][0][0]));
        EXPECT_EQ(symcodes.nops, codes.nops);
        EXPECT_EQ(symcodes.crystsys, codes.crystsys);
        EXPECT_TRUE(std::equal(&codes.packedrot[0][0][0], &codes.packedrot[0][0][0] + 24 * 6,
                               &symcodes.packedrot[0][0][0]));
    }
}

// An unknown lattice letter is treated differently from the symbols that return -1: the run ends
// with exit code 1, so the call needs a process of its own.
TEST(SgsymbolDeathTest, UnknownLatticeLetterStopsTheRun)
{
    EXPECT_EXIT(
        asmain([&] {
            setgroupsymbol("x 2");
            sgsymbol(0, nullptr);
        }),
        ::testing::ExitedWithCode(1), "");
}

TEST(Sysabsent, LatticeAndOperatorConditions)
{
    struct Case {
        const char* symbol;
        int h, k, l;
        int absent;
    };
    // (0, 0, 0) counts as absent in every group tried. The lattice conditions show in f, where the
    // indices must be all even or all odd, and in r, where -h+k+l must divide by 3: (1, 0, 1)
    // gives 0 and stays, (0, 1, 1) gives 2 and is absent. In i 41/a the fourfold screw leaves (0,
    // 0, l) only for l divisible by 4.
    const Case cases[] = {
        {"p 1", 0, 0, 0, 1},     {"f m 3 m", 0, 0, 0, 1}, {"f m 3 m", 1, 1, 0, 1},
        {"f m 3 m", 2, 0, 0, 0}, {"f m 3 m", 1, 1, 1, 0}, {"r -3 c", 1, 0, 0, 1},
        {"r 3", 1, 0, 1, 0},     {"r 3", -1, 0, -1, 0},   {"r 3", 0, 1, 1, 1},
        {"p 21/c", 0, 1, 0, 1},  {"p 21/c", 0, 2, 0, 0},  {"p 21/c", 1, 0, 1, 1},
        {"p 21/c", 1, 0, 2, 0},  {"p 21/c", -1, 0, -1, 1},
        // Not fixed by any operator with a translation: never absent.
        {"p 21/c", 1, 1, 1, 0},  {"p 21 21 21", 1, 1, 1, 0}, {"p 21 21 21", 0, 0, 3, 1},
        {"i 41/a", 0, 0, 2, 1},  {"i 41/a", 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.h) + " " +
                     std::to_string(c.k) + " " + std::to_string(c.l));
        ASSERT_EQ(interpret(c.symbol), 0);
        const std::vector<int> ops = absenceops();
        int absent = -1;
        sysabsent(absent, c.h, c.k, c.l, lattconditions, symcodes.latticeidx - 1,
                  static_cast<int>(ops.size()), ops);
        EXPECT_EQ(absent, c.absent);
    }
}

TEST(Sysabsent, PhasesWithinHalfAThousandthAreWhole)
{
    // A threefold screw along z with its 1/3 rounded: (0, 0, 3) picks up
    // 3 t_z cycles.
    struct Case {
        double tz;
        int absent;
    };
    // Three times tz must lie within 0.0005 of a whole number. 0.3334 gives 1.0002 and passes,
    // while 0.333 gives 0.999 and 0.3336 gives 1.0008, which are both too far off.
    const Case cases[] = {{1.0 / 3.0, 0}, {0.33333, 0}, {0.3334, 0}, {0.333, 1}, {0.3336, 1}};
    ASSERT_EQ(interpret("p 31"), 0);
    for (const Case& c : cases) {
        // The stored translation is overwritten directly, so only the tolerance of the test
        // changes from case to case. The rotation still maps (0, 0, 3) onto itself, without which
        // the phase would not count.
        symcodes.ptrans(2, 3) = c.tz;
        const std::vector<int> ops = {2};
        int absent = -1;
        sysabsent(absent, 0, 0, 3, lattconditions, 0, 1, ops);
        EXPECT_EQ(absent, c.absent) << c.tz;
    }
}

TEST(Sysabsent, OperatorListHoldsTranslatedOperatorsFromTheSecondOn)
{
    // p 21/c has four operators in the full list but stores two, and only the second has a
    // translation. In p n m a all three after the identity have one, in p m m m none.
    ASSERT_EQ(interpret("p 21/c"), 0);
    EXPECT_EQ(absenceops(), std::vector<int>{2});
    ASSERT_EQ(interpret("p n m a"), 0);
    EXPECT_EQ(absenceops(), (std::vector<int>{2, 3, 4}));
    ASSERT_EQ(interpret("p m m m"), 0);
    EXPECT_TRUE(absenceops().empty());
    // Centrosymmetric lists hold only the stored half; the second pass of the
    // test uses -R: (h, 0, l) is fixed by the glide x, -y+1/2, z+1/2 only.
    ASSERT_EQ(interpret("p 21/c"), 0);
    // Clearing the flag by hand switches off the pass with -R. Operator 2 turns (1, 0, 1) into
    // (-1, 0, -1), so without that pass nothing fixes the reflection. With it the reflection is
    // fixed and its phase is 1 x 1/2, half a cycle, which makes it absent.
    symcodes.centric = 0;
    const std::vector<int> ops = absenceops();
    int absent = -1;
    sysabsent(absent, 1, 0, 1, lattconditions, 0, static_cast<int>(ops.size()), ops);
    EXPECT_EQ(absent, 0);
    symcodes.centric = 1;
    sysabsent(absent, 1, 0, 1, lattconditions, 0, static_cast<int>(ops.size()), ops);
    EXPECT_EQ(absent, 1);
}
