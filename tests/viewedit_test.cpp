// The viewer's reports and constructions on stored phases: the atom list
// and the general-information report (with a hand-built list 16), the
// ring completion on a regular hexagon in every click order, one atom on a
// three-atom fragment, the tetrahedron, the records of new atoms, and the
// "Select the case" window.

#include "dlgsnap.hpp"
#include "guiharness.hpp"
#include "stophelp.hpp"
#include "viewhelp.hpp"
#include "windowhelp.hpp"

#include "records/datasettings.hpp"
#include "gui/browser.hpp"
#include "gui/menus.hpp"
#include "gui/statusline.hpp"
#include "store/bsfile.hpp"
#include "store/reclist.hpp"
#include "viewer/atomtools.hpp"
#include "viewer/viewloop.hpp"
#include "viewer/viewreports.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>

namespace {

using namespace viewhelp;

std::string trimmed(std::string s)
{
    // For a string of blanks or an empty one, find_last_not_of gives npos, and npos + 1 wraps to
    // 0, so the whole string is erased and a blank report line compares equal to "".
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Starts a test with an open main window and empty pick list, status message and browser store,
// and clears them again at the end. These are globals shared by the whole test program, so a value
// left behind would reach the next test.
class ViewEdit : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        guiharness::openmain();
        winmode = 0; // messages to the listing only
        picklist = Picklist{};
        statmsg = Statmsg{};
        brwstore.clear();
        // The hook with which a test replaces the opening of the report's work file; null leaves
        // GenInfo without a replacement. It is cleared before and after a test so that a forced
        // failure does not outlive it.
        genworkopen = nullptr;
    }
    void TearDown() override
    {
        windowhelp::closewindow();
        picklist = Picklist{};
        statmsg = Statmsg{};
        brwstore.clear();
        genworkopen = nullptr;
        // The trial-set test switches the neutron flag, which changes the columns of the report.
        datasettings = DataSettings{};
        ViewFixture::TearDown();
    }
};

// ------------------------------------------------------------ atom list

TEST_F(ViewEdit, AtomListRecords)
{
    // The last three numbers of a site are B, height and occupancy, as the expected rows show.
    // Height 12.5 prints as 13 and 12.4 as 12. U is B / (8 pi^2): B = 2.5 gives 0.0317.
    load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}, {"o", 2}},
         {{"c", 0.1, 0.2, 0.3, 1.0, 12.5, 1.0}, {"o", 0.25, 0.5, 0.75, 0.0, 12.4, 0.5}, {"o", 0.6, 0.7, 0.8, 2.5, 1, 1}});
    blanklabels();
    setup();
    ASSERT_EQ(nbase, 3);
    EXPECT_EQ(viewatoms.at(3).label, "O(3)    ");
    atomlist();
    const std::vector<std::string> want = {
        "Atom   Height    X      Y      Z     Occ     B[iso]  U[Iso]",
        "",
        "C1         13  0.100  0.200  0.300   1.000   1.000  0.0127",
        "O2         12  0.250  0.500  0.750   0.500   0.000  0.0000",
        "O3          1  0.600  0.700  0.800   1.000   2.500  0.0317",
    };
    ASSERT_EQ(brwstore.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The stored rows are padded to 80 characters, so they are trimmed before the text is
        // compared.
        EXPECT_EQ(brwstore[i].size(), 80u);
        EXPECT_EQ(trimmed(brwstore[i]), want[i]) << i;
    }
    // Copies and atoms beyond the base atoms are never listed; hidden and
    // deleted base atoms are not either.
    viewatoms.ndisp = 4;
    // Entry 4 lies beyond nbase = 3 and names atom 1 as its base, as a symmetry copy does. With
    // atom 2 hidden by its negative radius, two header rows and atoms 1 and 3 remain: four rows.
    viewatoms.at(4) = viewatoms.at(1);
    viewatoms.at(4).base = 1;
    viewatoms.at(2).radius = -viewatoms.at(2).radius;
    atomlist();
    ASSERT_EQ(brwstore.size(), 4u);
    EXPECT_EQ(brwstore[3].substr(0, 2), "O3");
    // A deleted atom has radius -(r + 10), that is -10 or less, where a hidden one has plain -r.
    // Atom 3 gets radius 0, which keeps it off the list as well, so the two header rows are left.
    viewatoms.at(1).radius = -(viewatoms.at(1).radius + 10);
    viewatoms.at(3).radius = 0;
    atomlist();
    EXPECT_EQ(brwstore.size(), 2u);
}

// ------------------------------------------------------ general information

TEST_F(ViewEdit, OperatorTexts)
{
    symops = Symops{};
    symops.count = 1;
    struct Case {
        int row[3];
        double t;
        const char* text;
    };
    // The translation is brought into the range 0 to 1 and left out when it prints as zero: -0.25
    // becomes 0.750, while 1.0 and 0.0005 vanish. A leading plus sign is dropped when no
    // translation precedes it.
    const Case cases[] = {
        {{0, -1, 0}, 0.5, "0.500-y"}, {{1, -1, 0}, 0, "x-y"},   {{1, 0, 0}, 0.0005, "x"},
        {{1, 0, 0}, -0.25, "0.750+x"}, {{-1, 0, 1}, 0.25, "0.250-x+z"}, {{0, 0, -1}, 1.0, "-z"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) symops.rot(1, 1, k + 1) = c.row[k];
        symops.trans(1, 1) = c.t;
        EXPECT_EQ(oprowtext(1, 1, 1), c.text) << c.text;
    }
    // The inversion pass negates the rotation, not the translation.
    symops.rot(1, 1, 1) = 1;
    symops.rot(1, 1, 2) = symops.rot(1, 1, 3) = 0;
    symops.trans(1, 1) = 0.5;
    EXPECT_EQ(oprowtext(1, 1, -1), "0.500-x");
    symops = Symops{};
}

TEST_F(ViewEdit, GeneralInformationOperators)
{
    // P 21/c keeps two operators; the inversion pass lists the other two.
    load("p 21/c", {5.1, 6.2, 7.3, 90, 101.5, 90}, {{"c", 4}}, {{"c", 0.1, 0.2, 0.3, 1, 1, 1}});
    setup();
    EXPECT_EQ(specsym.centric, 1);
    // The phase has one atom; 12 is set after setup() to show that the last line of the report
    // takes its count from atomtab.natoms.
    atomtab.natoms = 12;
    GenInfo();
    std::vector<std::string> got;
    for (const std::string& s : brwstore) {
        EXPECT_EQ(s.size(), 80u);
        got.push_back(trimmed(s));
    }
    const std::vector<std::string> want = {
        " Cell Parameters:",
        "     a =     5.100     b =     6.200     c =     7.300",
        " alpha =    90.000  beta =   101.500 gamma =    90.000",
        "",
        " Space Group Symbol : P 21/c           (centrosymmetric)",
        "  1)          x ,          y ,          z",
        "  2)         -x ,    0.500+y ,    0.500-z",
        "  3)         -x ,         -y ,         -z",
        "  4)          x ,    0.500-y ,    0.500+z",
        "",
        " Unit cell contents:",
        "    Atom      Symbol   Number in cell   Atomic number   Radius",
        "  Carbon        c             4               6         0.760",
        "",
        "",
        "Wilson Thermal Factor B(iso) =   0.000",
        "",
        // no list 16: no figures of merit
        "",
        " R Factor =  0.00% using  12 atoms",
    };
    EXPECT_EQ(got, want);

    // Four stored operators of a centrosymmetric group: eight lines, line 5
    // the identity inverted.
    resetviewer();
    load("p m m m", {5, 6, 7, 90, 90, 90}, {{"c", 8}}, {{"c", 0.1, 0.2, 0.3, 1, 1, 1}});
    setup();
    ASSERT_EQ(specsym.nops, 4);
    GenInfo();
    ASSERT_GT(brwstore.size(), 14u);
    // Five rows come before the operators, so operator n stands at index n + 4: the fifth at 9,
    // the eighth at 12, and the blank row that ends the block at 13.
    EXPECT_EQ(trimmed(brwstore[9]), "  5)         -x ,         -y ,         -z");
    EXPECT_EQ(trimmed(brwstore[12]).substr(0, 4), "  8)");
    EXPECT_EQ(trimmed(brwstore[13]), "");
}

// List 16 built by hand: two sets of two items.
void storetrialsets()
{
    // The header has 15 fixed words and two arrays of nsets words, 19 in all. A record has 11 head
    // words and one packed word per item, 13 in all, so the list takes 19 + 2 * 13 = 45 words.
    const int nsets = 2, items = 2, hdr = 15 + 2 * nsets, reclen = 11 + items;
    std::vector<float> h(std::size_t(hdr), 0.0f);
    const float head[11] = {11111, 16, 1, 0, -1, 11, 1, float(items), 15, float(hdr), float(nsets)};
    std::copy(head, head + 11, h.begin());
    // The first array, {0.5, 0.25}, starts at word 15 and the second, {3, 4}, at word 17.
    // ldtrialsets must return them as v1 and v2.
    h[15] = 0.5f, h[16] = 0.25f, h[17] = 3, h[18] = 4;
    int count = 0, first = 0, last = 0, dhdr = 0, length = 0;
    listalloc(hdr + nsets * reclen, 16, count, first, last, dhdr, length);
    // The count is known after listalloc has run, so the header word is filled in here, before the
    // header is written.
    h[2] = float(count);
    bsfput(first, h.data(), hdr);
    const float sets[2][11] = {{0.123f, 0.456f, 0.25f, 0.5f, 0.75f, 17, 0, 0, 0, 42, 0},
                               {1.5f, 0.0f, 0.333f, 0.25f, 0.999f, 3.6f, 0, 0, 0, 7, 0}};
    for (int j = 0; j < nsets; ++j) {
        std::uint32_t rec[13] = {};
        // The head words are floats and the items unsigned integers in one record, so the floats
        // are copied bit by bit; an assignment would convert them to integers.
        std::memcpy(rec, sets[j], sizeof(sets[j]));
        // An item packs its value in millionths above the low nine bits, which hold the index:
        // 1000000 * 512 + 37 reads back as value 1.0 at index 37. The second item has value 0.25
        // and index 5 + j, so 6 in the second set.
        rec[11] = 1000000u * 512u + 37u;
        rec[12] = std::uint32_t(250000 * 512 + 5 + j);
        bsfput(first + hdr + j * reclen, rec, reclen);
    }
    setdirentry(16, count, first, first + length - 1, hdr, length);
    bsfflush();
}

TEST_F(ViewEdit, GeneralInformationCubicAndTrialSets)
{
    load("f m 3 m", {5.64, 5.64, 5.64, 90, 90, 90}, {{"na", 4}, {"cl", 4}},
         {{"na", 0, 0, 0, 1.0, 1, 1}, {"cl", 0.5, 0.5, 0.5, 1.0, 1, 1}});
    setup();
    storetrialsets();
    // The readers: header arrays, head words and unpacked items.
    std::vector<double> v1, v2, values;
    std::vector<int> idx;
    int nsets = 0;
    ldtrialsets(v1, v2, nsets);
    ASSERT_EQ(nsets, 2);
    EXPECT_DOUBLE_EQ(v1[1], 0.25);
    EXPECT_DOUBLE_EQ(v2[0], 3);
    std::array<double, 11> head{};
    gettrialset(2, head, values, idx);
    // Sets are numbered from 1 here, while v1 and v2 are indexed from 0. The second record starts
    // 19 + 13 = 32 words after the list's first word, so a wrong header or record length would
    // show in these values.
    EXPECT_NEAR(head[0], 1.5, 1e-6);
    EXPECT_NEAR(head[9], 7, 1e-6);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(idx[0], 37);
    EXPECT_DOUBLE_EQ(values[0], 1.0);
    EXPECT_EQ(idx[1], 6);
    EXPECT_DOUBLE_EQ(values[1], 0.25);

    for (int neutron = 0; neutron < 2; ++neutron) {
        SCOPED_TRACE(neutron);
        datasettings.neutron = neutron;
        GenInfo();
            std::vector<std::string> got;
        for (const std::string& s : brwstore) got.push_back(trimmed(s));
        // The section is found by its title because its row depends on how many operator lines the
        // space group prints.
        auto at = std::find(got.begin(), got.end(), " Unit cell contents:");
        ASSERT_NE(at, got.end());
        const std::size_t c = std::size_t(at - got.begin());
        EXPECT_EQ(got[4], " Space Group Symbol : F m 3 m          (centrosymmetric)");
        EXPECT_EQ(got[c + 1], std::string("    Atom      Symbol   Number in cell   Atomic number   Radius") +
                                  (neutron ? "   Z-eff." : ""));
        // name, symbol, count, atomic number, radius (and Z-eff.)
        std::istringstream line(got[c + 2].substr(16));
        // The cut at column 16 drops the element name and leaves symbol, count, atomic number and
        // radius: four fields, or five with the effective Z of the neutron case.
        std::vector<std::string> fields{std::istream_iterator<std::string>(line), {}};
        EXPECT_EQ(fields.size(), neutron ? 5u : 4u) << got[c + 2];
        EXPECT_EQ(got[c + 2].substr(0, 18), "  Sodium        na") << got[c + 2];
        EXPECT_EQ(got[c + 2].substr(18, 13), "            4") << got[c + 2];
        EXPECT_EQ(got[c + 2].substr(31, 16), "              11") << got[c + 2];
        EXPECT_EQ(got[c + 2].substr(52, 9), "    1.660") << got[c + 2];
        auto fom = std::find(got.begin(), got.end(), std::string(24, ' ') + "Figures of Merit");
        ASSERT_NE(fom, got.end());
        EXPECT_EQ(*(fom + 1), "   Set  (trial)   mabs  alcomb R(x,y) cphase  cfom   nund");
        EXPECT_EQ(*(fom + 2), "     1  (   42)  0.123  0.456  0.250  0.500  0.750    17");
        // The last column is printed as a rounded whole number: 3.6 in the record appears as 4.
        // The trial number, 7, comes from head word 9.
        EXPECT_EQ(*(fom + 3), "     2  (    7)  1.500  0.000  0.333  0.250  0.999     4");
        EXPECT_EQ(*(fom + 4), "");
        EXPECT_EQ(fom[5].substr(0, 17), " R Factor =  0.00");
        // The title, the column heads, two sets, a blank row and the R factor make six rows, so
        // nothing may follow the R factor line.
        EXPECT_EQ(int(got.end() - fom), 6);
    }
}

TEST_F(ViewEdit, GeneralInformationWorkFileFailure)
{
    load("p 1", {10, 10, 10, 90, 90, 90}, {{"c", 1}}, {{"c", 0.1, 0.2, 0.3, 1, 1, 1}});
    setup();
    // Old text is put in the store so that an empty store afterwards shows that GenInfo cleared
    // it, even though the open failed.
    brwstore = {"old text"};
    genworkopen = [](int, int& ierr) {
        ierr = 13;
        return -1;
    };
    asmain([] { GenInfo(); }); // no stop: the run goes on
    EXPECT_TRUE(brwstore.empty());
    const std::string l = takelisting();
    EXPECT_NE(l.find("*** open error GenInfo ***"), std::string::npos) << l;
    EXPECT_NE(l.find("code =   13"), std::string::npos) << l;
    EXPECT_NE(l.find("ERROR"), std::string::npos);
}


// ------------------------------------------------------ fragment completion

TEST_F(ViewEdit, FragmentCompletion)
{
    // A chain of four carbons in P 21/c, stored as images scattered over
    // the cell (tests/fixtures/fragment.txt, from gemmi).
    std::ifstream in(VARDEL_SOURCE_DIR "/tests/fixtures/fragment.txt");
    std::vector<Vec3> stored;
    std::vector<std::vector<Vec3>> images(4);
    std::vector<double> bonds;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        Vec3 p{};
        int k = 0;
        if (key == "atom") {
            w >> k >> p[0] >> p[1] >> p[2];
            stored.push_back(p);
        } else if (key == "image") {
            w >> k >> p[0] >> p[1] >> p[2];
            // Images are grouped by the atom they belong to; the file numbers atoms from 1, the
            // vector from 0. A file that cannot be opened leaves the lists empty and stops the
            // test at the size check below.
            images[std::size_t(k - 1)].push_back(p);
        } else if (key == "bond") {
            double d = 0;
            w >> d;
            bonds.push_back(d);
        }
    }
    ASSERT_EQ(stored.size(), 4u);
    std::vector<Site> sites;
    for (const Vec3& p : stored) sites.push_back({"c", p[0], p[1], p[2], 1.0, 1, 1});
    load("p 21/c", {7, 8, 9, 90, 100, 90}, {{"c", 16}}, sites);
    blanklabels();
    setup();
    orient();

    // Mode 2 without a pick.
    winmode = 1;
    platform::loadscript("key <Enter>");
    int count = 0, mode = 2;
    polysel(count, mode);
    EXPECT_EQ(mode, -1);
    EXPECT_TRUE(loggedbox("No atom selected to minimize distances!"));

    // An anisotropic tensor on atom 3, to be turned with it.
    const Mat3 u3 = {{{0.010, 0.002, 0.001}, {0.002, 0.020, 0.003}, {0.001, 0.003, 0.030}}};
    ellmat.u(3) = u3;
    // The cell and a margin of half a cell drawn: the copies bond across
    // the cell edges.
    for (int k = 0; k < 3; ++k) viewbox.margin[k] = 0.5;
    int status = 0;
    expandview(status, 0);
    ASSERT_EQ(status, 0);
    ASSERT_GT(viewatoms.ndisp, 4);
    picklist.count = 0;
    // The displayed atoms are picked, copies included, up to the capacity of the list. Entries
    // count from 1, hence the increment before the index is used.
    for (int i = 1; i <= std::min(viewatoms.ndisp, Picklist::kMax); ++i) picklist.atom[std::size_t(++picklist.count)] = i;
    std::vector<Vec3> before;
    // polysel rewrites the stored coordinates, so the old ones are kept; the tensor check below
    // needs atom 3's old position to find the operation that moved it.
    for (int i = 1; i <= 4; ++i) before.push_back({atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)});
    mode = 2;
    polysel(count, mode);
    ASSERT_EQ(mode, 2);
    // The copies made by expandview are gone: the completed fragment consists of the four base
    // atoms, moved to bonded positions.
    EXPECT_EQ(viewatoms.ndisp, 4);
    EXPECT_EQ(nbase, 4);

    auto frac = [](int i) { return Vec3{atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)}; };
    // Every bond of the chain within its window.
    for (int i = 1; i <= 3; ++i) {
        const Vec3 a = frac(i), b = frac(i + 1);
        // The cell is oblique (beta = 100), so the fractional difference must be turned into
        // Cartesian axes before a length is taken.
        const Vec3 d = matvec(orthmat.o, {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), bonds[std::size_t(i - 1)], 1e-4) << i;
    }
    // Every atom one of its images plus a lattice translation.
    for (int i = 1; i <= 4; ++i) {
        const Vec3 p = frac(i);
        bool found = false;
        for (const Vec3& q : images[std::size_t(i - 1)]) {
            bool whole = true;
            // Two positions are the same up to a lattice translation when their difference is
            // nearly whole on the three axes: 1.00003 is 0.00003 from 1 and passes, 0.5 does not.
            for (int k = 0; k < 3; ++k) whole = whole && std::fabs((p[k] - q[k]) - std::round(p[k] - q[k])) < 1e-4;
            found = found || whole;
        }
        EXPECT_TRUE(found) << i << ": " << p[0] << " " << p[1] << " " << p[2];
    }
    // The tensor of atom 3 turned as its position: A U A' with A = O R D
    // for the operation that carried it.
    const Vec3 p3 = frac(3);
    bool checked = false;
    for (int k = 1; k <= specsym.nops && !checked; ++k)
        for (int sgn : {1, -1}) {
            Mat3 r{};
            Vec3 img{};
            for (int a = 0; a < 3; ++a) {
                // The table keeps one operator of a pair related by the centre, so both signs are
                // tried. The sign applies to the rotation alone, as in the operator texts of the
                // report.
                for (int b = 0; b < 3; ++b) r[a][b] = sgn * specsym.rot(k, a + 1, b + 1);
                img[a] = r[a][0] * before[2][0] + r[a][1] * before[2][1] + r[a][2] * before[2][2] + specsym.trans(k, a + 1);
            }
            bool whole = true;
            for (int a = 0; a < 3; ++a) whole = whole && std::fabs((p3[a] - img[a]) - std::round(p3[a] - img[a])) < 1e-4;
            if (!whole || checked) continue;
            // The tensor is Cartesian and the operator fractional: D takes a vector to fractional
            // axes, R turns it, and O brings it back. Using R itself would be wrong in an oblique
            // cell.
            const Mat3 am = matmul3(orthmat.o, matmul3(r, orthmat.d));
            const Mat3 at = {{{am[0][0], am[1][0], am[2][0]}, {am[0][1], am[1][1], am[2][1]}, {am[0][2], am[1][2], am[2][2]}}};
            const Mat3 want = matmul3(am, matmul3(u3, at));
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) EXPECT_NEAR(ellmat.u(3)[a][b], want[a][b], 1e-9) << a << b;
            checked = true;
        }
    // Without this the test would pass with no tensor compared if no operation matched.
    EXPECT_TRUE(checked);
}

// ------------------------------------------------------------ rings

constexpr double kSide = 1.39;

// Corner k (1 to 6, anticlockwise from 30 degrees) of the hexagon around
// the cell's centre, Cartesian in a cubic cell of 20 angstrom.
Vec3 corner(int k)
{
    // The radius of a regular hexagon equals its side, so kSide serves for both. Corner 1 is at 30
    // degrees, about (11.204, 10.695, 10), and corner 2 at 90 degrees, (10, 11.39, 10).
    const double t = (30 + 60 * (k - 1)) * 3.14159265358979 / 180;
    return {10 + kSide * std::cos(t), 10 + kSide * std::sin(t), 10};
}

// Builds parts of a regular hexagon as stored phases and compares new atoms with the corners that
// were left out. Positions are taken from the atom table in Cartesian axes, because the displayed
// ones are turned by the view.
class ViewRing : public ViewEdit {
protected:
    // Carbon atoms at the given corners, bonded by the automatic rule;
    // returns the displayed index of each corner (0 when absent).
    std::array<int, 7> build(const std::vector<int>& corners, const std::string& group = "p 1",
                             const std::vector<Vec3>& extra = {})
    {
        // A test may build more than once, so the previous scene is removed first.
        resetviewer();
        std::vector<Site> sites;
        for (int k : corners) {
            const Vec3 c = corner(k);
            sites.push_back({"c", c[0] / 20, c[1] / 20, c[2] / 20, 1.0, 1, 1});
        }
        for (const Vec3& c : extra) sites.push_back({"c", c[0] / 20, c[1] / 20, c[2] / 20, 1.0, 1, 1});
        load(group, {20, 20, 20, 90, 90, 90}, {{"c", double(sites.size())}}, sites);
        blanklabels();
        setup();
        orient();
        std::array<int, 7> at{};
        // Corner numbers and atom numbers differ as soon as a corner is missing: with corners 1, 3
        // and 5, at[5] is 3. Extra atoms come after the corners and do not appear in the map.
        for (std::size_t i = 0; i < corners.size(); ++i) at[std::size_t(corners[i])] = int(i) + 1;
        return at;
    }
    static Vec3 orth(int i) { return matvec(orthmat.o, {atomtab.par(i, 1), atomtab.par(i, 2), atomtab.par(i, 3)}); }
    // The fixed bonds are taken to stand at the end of the table, so entries 1 to this number are
    // the ordinary ones.
    static int ordinary() { return bondtab.nbond - bondtab.nfixed; }
    static bool bondedpair(int a, int b)
    {
        for (int k = 1; k <= ordinary(); ++k)
            if ((bondtab.h(k) == a && bondtab.m(k) == b) || (bondtab.h(k) == b && bondtab.m(k) == a)) return true;
        return false;
    }
    static double dist(const Vec3& a, const Vec3& b)
    {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    }
};

TEST_F(ViewRing, HexagonBondsByTheRule)
{
    build({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ordinary(), 6);
    // k % 6 + 1 is the next corner, with 6 followed by 1, so the bond that closes the ring is
    // tested too.
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(bondedpair(k, k % 6 + 1)) << k;
}

TEST_F(ViewRing, RingCasesInEveryClickOrder)
{
    struct Case {
        int kase;
        std::vector<int> picks, news;
        bool allorders;
    };
    const Case cases[] = {
        {1, {1, 2, 3}, {6, 4, 5}, false}, {2, {1, 3, 5}, {2, 4, 6}, false}, {3, {1, 2, 4}, {3, 5, 6}, true},
        {4, {1, 2, 3, 4}, {5, 6}, true},  {5, {1, 2, 3, 5}, {4, 6}, true},  {6, {1, 2, 3, 4, 5}, {6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kase);
        const std::array<int, 7> at = build(c.picks);
        const int n0 = viewatoms.ndisp;
        // The state after the build, put back before each order.
        const auto atoms0 = viewatoms.e;
        const Bondtab bonds0 = bondtab;
        const Atomtab tab0 = atomtab;
        const int nd0 = viewatoms.ndisp, nb0 = nbase;
        std::vector<int> order = c.picks;
        // next_permutation stops at the last order in sequence, so the full n! orders are reached
        // only from the ascending one.
        std::sort(order.begin(), order.end());
        int orders = 0;
        do {
            // ringatoms adds atoms and bonds to these tables; without the reset, the next order
            // would start from a ring that is already complete.
            viewatoms.e = atoms0;
            viewatoms.ndisp = nd0;
            bondtab = bonds0;
            atomtab = tab0;
            nbase = nb0;
            std::vector<int> list;
            for (int k : order) list.push_back(at[std::size_t(k)]);
            // L does not matter in case 2.
            const double bond = c.kase == 2 ? 1.2 : kSide;
            int status = -1;
            ringatoms(c.kase, list, bond, status);
            if (status != 0) for (int k = 1; k <= bondtab.nbond; ++k) std::printf("bond %d %d\n", bondtab.h(k), bondtab.m(k));
            ASSERT_EQ(status, 0);
            ASSERT_EQ(viewatoms.ndisp, n0 + int(c.news.size()));
            EXPECT_EQ(nbase, viewatoms.ndisp);
            EXPECT_EQ(atomtab.natoms, viewatoms.ndisp);
            // Every expected corner taken by one new atom.
            for (int k : c.news) {
                int hits = 0;
                for (int i = n0 + 1; i <= viewatoms.ndisp; ++i) hits += dist(orth(i), corner(k)) < 1e-4;
                EXPECT_EQ(hits, 1) << "corner " << k;
            }
            // Displayed positions keep the same distances to the picks.
            for (int i = n0 + 1; i <= viewatoms.ndisp; ++i)
                for (int p : list)
                    EXPECT_NEAR(dist(viewatoms.at(i).pos, viewatoms.at(p).pos), dist(orth(i), orth(p)), 1e-4);
            // Six ring bonds.
            int ring = 0;
            // Old and new bonds are counted together: in case 1 the picks bring two bonds, so the
            // three new atoms must add four.
            for (int k = 1; k <= ordinary(); ++k) ring += bondtab.h(k) <= viewatoms.ndisp && bondtab.m(k) <= viewatoms.ndisp;
            EXPECT_EQ(ring, 6);
            ++orders;
        } while (c.allorders && std::next_permutation(order.begin(), order.end()));
        // Indexed by case, with entry 0 unused: 3! = 6, 4! = 24 and 5! = 120 orders, or one where
        // the order is not varied.
        const int want[] = {0, 1, 1, 6, 24, 24, 120};
        EXPECT_EQ(orders, want[c.kase]);
    }
}

TEST_F(ViewRing, TriangleRefusedAndNothingChanges)
{
    // A closed triangle of side 1.39 picked as case 1.
    const Vec3 a = corner(1), b = corner(2);
    const Vec3 m = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 10};
    const double h = kSide * std::sqrt(3.0) / 2;
    // The third corner is the midpoint of the edge moved by the triangle's height along the edge's
    // normal. For corners 1 and 2 this is the hexagon's centre, (10, 10, 10), 1.39 from both.
    const Vec3 c = {m[0] - h * (b[1] - a[1]) / kSide, m[1] + h * (b[0] - a[0]) / kSide, 10};
    build({1, 2}, "p 1", {c});
    ASSERT_EQ(ordinary(), 3);
    const int nd = viewatoms.ndisp, nb = bondtab.nbond, na = atomtab.natoms;
    int status = 0;
    ringatoms(1, {1, 2, 3}, kSide, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(viewatoms.ndisp, nd);
    EXPECT_EQ(bondtab.nbond, nb);
    EXPECT_EQ(atomtab.natoms, na);
}

TEST_F(ViewRing, SelectTheCaseWindow)
{
    build({1, 2, 3, 4, 5});
    int kase = -1;
    std::vector<int> list;
    // Five picks: case 6, no window.
    picklist.count = 5;
    for (int k = 1; k <= 5; ++k) picklist.atom[std::size_t(k)] = k;
    platform::clearlog();
    newcase(kase, list);
    EXPECT_EQ(kase, 6);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5}));
    // Fewer than three or more than five picks fit no case, and newcase returns 0 without a
    // scripted answer.
    for (int n : {2, 6}) {
        picklist.count = n;
        newcase(kase, list);
        EXPECT_EQ(kase, 0) << n;
    }
    // Three picks: three panels (2 to 4), Cancel 5; four picks: two
    // panels, Cancel 4.
    picklist.count = 3;
    platform::loadscript("snap viewer_case3\nctl 5\n");
    asmain([&] { newcase(kase, list); });
    EXPECT_EQ(kase, 0);
    expectdlgsnap("viewer_case3");
    platform::loadscript("ctl 3\n");
    newcase(kase, list);
    // The panels start at control 2, so control 3 is the second one: case 2 for three picks, and
    // case 5 for four, whose panels are cases 4 and 5.
    EXPECT_EQ(kase, 2);
    picklist.count = 4;
    platform::loadscript("snap viewer_case4\nctl 3\n");
    newcase(kase, list);
    EXPECT_EQ(kase, 5);
    expectdlgsnap("viewer_case4");
    EXPECT_EQ(winlevel, 1);
}

// ------------------------------------------------------ one atom, tetrahedron

TEST_F(ViewRing, ThirdAtomTwiceTakesNewLabels)
{
    build({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(viewatoms.at(6).label, "C(6)    ");
    picklist.count = 3;
    picklist.atom[1] = 1, picklist.atom[2] = 2, picklist.atom[3] = 3;
    int status = -1;
    thirdatom(kSide, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(viewatoms.ndisp, 7);
    EXPECT_EQ(viewatoms.at(7).label, "C(7)    ");
    EXPECT_EQ(atomtab.label(7), "C(7)    ");
    // 1.39 from C at 120 degrees to both, in the plane, away from them.
    const Vec3 n = orth(7), c = orth(2);
    EXPECT_NEAR(dist(n, c), kSide, 1e-4);
    for (int e : {1, 3}) {
        const Vec3 u = {n[0] - c[0], n[1] - c[1], n[2] - c[2]}, v = {orth(e)[0] - c[0], orth(e)[1] - c[1], orth(e)[2] - c[2]};
        // The scalar product over the squared side is the cosine of the angle, and cos 120 = -0.5.
        // The new atom lies straight out from corner 2, at (10, 12.78, 10).
        EXPECT_NEAR((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (kSide * kSide), -0.5, 1e-4);
    }
    EXPECT_NEAR(n[2], 10, 1e-4);
    EXPECT_TRUE(bondedpair(2, 7));
    // A general position: site factor 1 and occupancy 1.
    EXPECT_DOUBLE_EQ(atomtab.par(7, 4), 1.0);
    EXPECT_DOUBLE_EQ(atomtab.par(7, 5), 1.0);
    EXPECT_EQ(userbondlist.count, ordinary());
    picklist.atom[1] = 3, picklist.atom[2] = 4, picklist.atom[3] = 5;
    thirdatom(kSide, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(viewatoms.at(8).label, "C(8)    ");
    // No central atom among the picks.
    picklist.atom[1] = 1, picklist.atom[2] = 4, picklist.atom[3] = 7;
    thirdatom(kSide, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(viewatoms.ndisp, 8);
}

TEST_F(ViewRing, NewAtomOnAMirrorAndTheAtomLimit)
{
    // The ring in the mirror plane y = 0 of P m: the new atom lies on it.
    std::vector<Site> sites;
    for (int k = 1; k <= 3; ++k) {
        const Vec3 c = corner(k);
        // The hexagon's y coordinate becomes z, which lays the three atoms in the plane y = 0.
        sites.push_back({"c", c[0] / 20, 0.0, c[1] / 20, 1.0, 0.5, 1});
    }
    load("p 1 m 1", {20, 20, 20, 90, 90, 90}, {{"c", 6}}, sites);
    blanklabels();
    setup();
    orient();
    ASSERT_EQ(ordinary(), 2);
    picklist.count = 3;
    picklist.atom[1] = 1, picklist.atom[2] = 2, picklist.atom[3] = 3;
    int status = -1;
    thirdatom(kSide, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(atomtab.par(4, 2), 0, 1e-9);
    // The mirror maps the atom onto itself, so it has half the images of a general position: site
    // factor 0.5 with full occupancy.
    EXPECT_DOUBLE_EQ(atomtab.par(4, 4), 0.5);
    EXPECT_DOUBLE_EQ(atomtab.par(4, 5), 1.0);

    // 400 atoms in the phase: refused with a message, nothing changed.
    while (viewatoms.ndisp < Atomtab::kMaxAtoms) {
        const int i = ++viewatoms.ndisp;
        viewatoms.at(i) = viewatoms.at(1);
        // The fillers are made base atoms, not copies of atom 1, and nbase and natoms are raised
        // with them, so that the phase itself is full.
        viewatoms.at(i).base = i;
        atomtab.label(i) = "C(" + std::to_string(i) + ")";
    }
    nbase = atomtab.natoms = viewatoms.ndisp;
    const int nb = bondtab.nbond;
    thirdatom(kSide, status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(viewatoms.ndisp, 400);
    EXPECT_EQ(bondtab.nbond, nb);
    EXPECT_NE(statmsg.text.find("400"), std::string::npos) << statmsg.text;
    picklist.count = 3;
    int kase = 1;
    ringatoms(kase, {1, 2, 3}, kSide, status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(viewatoms.ndisp, 400);
}

TEST_F(ViewRing, Tetrahedron)
{
    // A corner (+-1, +-1, +-1) times d lies d * sqrt(3) = 1.5 from the centre. Four alternate
    // corners of a cube form a tetrahedron; (1, 1, 1) and (-1, -1, 1) are given, which leaves (1,
    // -1, -1) and (-1, 1, -1).
    const double d = 1.5 / std::sqrt(3.0);
    const Vec3 c = {10, 10, 10};
    auto at = [&](double x, double y, double z) { return Vec3{c[0] + d * x, c[1] + d * y, c[2] + d * z}; };
    std::vector<Site> sites;
    for (const Vec3& p : {c, at(1, 1, 1), at(-1, -1, 1)}) sites.push_back({"c", p[0] / 20, p[1] / 20, p[2] / 20, 1, 1, 1});
    load("p 1", {20, 20, 20, 90, 90, 90}, {{"c", 5}}, sites);
    blanklabels();
    setup();
    orient();
    winmode = 1;
    // Pixels for the clicks.
    for (int i = 1; i <= 3; ++i) {
        // Set by hand so that the scripted clicks at x = 100, 200 and 300 hit atoms 1, 2 and 3
        // whatever the view is.
        viewatoms.at(i).px = 100 * i;
        viewatoms.at(i).py = 200;
        viewatoms.at(i).pr = 8;
    }
    curmenu = 41;
    // OK without a pick warns; then C, OK, one atom, OK warns, the second, OK.
    platform::loadscript("ctl 1\nkey <Enter>\nclick 100 200\nclick 300 200\nctl 1\nclick 200 200\nctl 1\n"
                         "key <Enter>\nclick 300 200\nctl 1\n");
    int status = -1;
    tetraatoms(status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(loggedbox("The central atom of the tetrahedron must be selected !"));
    EXPECT_TRUE(loggedbox("Two atoms must be selected !"));
    ASSERT_EQ(viewatoms.ndisp, 5);
    const Vec3 want[2] = {at(1, -1, -1), at(-1, 1, -1)};
    for (const Vec3& w : want) {
        int hits = 0;
        // Which of the two new atoms takes which corner is left open; one hit per corner is
        // required.
        for (int i = 4; i <= 5; ++i) hits += dist(orth(i), w) < 1e-4;
        EXPECT_EQ(hits, 1);
    }
    // Atom 1 is the centre although atom 3 was clicked before the same OK; atom 3 can still be
    // picked afterwards as the second neighbour.
    EXPECT_TRUE(bondedpair(1, 4));
    EXPECT_TRUE(bondedpair(1, 5));
    EXPECT_EQ(viewatoms.at(4).label, "C(4)    ");
    EXPECT_EQ(viewatoms.at(5).label, "C(5)    ");
    // The command shows its own row of buttons, so the caller's menu must be back when it ends.
    EXPECT_EQ(curmenu, 41);
    // Cancel changes nothing.
    platform::loadscript("ctl 2\n");
    tetraatoms(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(viewatoms.ndisp, 5);
}

} // namespace
