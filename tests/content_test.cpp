// List 3: the cell content of every phase read with the form-factor file.

#include "bsffixture.hpp"

#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "store/content.hpp"

#include <sstream>

using namespace bsftest;

namespace {

// VARDEL_SOURCE_DIR has to be a string literal, as it is joined to the path by literal
// concatenation. The closing slash lets a bare file name be appended.
const std::string kFF = VARDEL_SOURCE_DIR "/tests/fixtures/formfactors/";

struct Elem {
    const char* symbol;
    double natoms;
};

// The request reaches wrcontent through the global cellcont, not through arguments. Starting from
// a default Cellcont keeps values of an earlier phase, or of an earlier ldcontent, out of the next
// block.
void setcontent(const std::vector<Elem>& elems, double z = 2.0, double radius = 5.0)
{
    cellcont = Cellcont{};
    cellcont.ntypes = static_cast<int>(elems.size());
    for (std::size_t i = 0; i < elems.size(); ++i) {
        // Symbols are compared and stored as four characters, so "fe" becomes "fe" and two blanks,
        // and "o" becomes "o" and three. Padding first and cutting afterwards keeps substr valid
        // for short symbols.
        cellcont.el[i].symbol = (std::string(elems[i].symbol) + "    ").substr(0, 4);
        cellcont.el[i].natoms = elems[i].natoms;
    }
    cellcont.z = z;
    cellcont.radius = radius;
}

// Gives each test its own listing on unit 6 and default data settings, with small.xen as the
// form-factor file until a test names another one. The word readers below look at list 3 as
// stored, independently of ldcontent.
class ContentList : public BsfFixture {
protected:
    fs::path lst;
    void SetUp() override
    {
        // The base set-up comes first because the listing path is built from its dir.
        BsfFixture::SetUp();
        lst = dir / "listing.out";
        recio::openunit(6, lst.string(), recio::Status::unknown, recio::Form::formatted);
        // The settings are global: without this reset, the neutron switch set by one test would
        // carry over into the next.
        datasettings = DataSettings{};
        instpaths.formfile = kFF + "small.xen";
    }
    void TearDown() override
    {
        // Unit 6 is closed before the base class tears down the fixture that owns the folder of
        // the listing.
        recio::closeunit(6);
        BsfFixture::TearDown();
    }
    // Positions count from 1 through the whole list, so the words of a second phase continue after
    // those of the first.
    float word(int position)
    {
        return listword<float>(3, position);
    }
    // The same kind of position read as an integer. Packed characters and the closing word need
    // this, because as floats their bits would give unrelated numbers.
    std::int32_t iword(int position)
    {
        return listword<std::int32_t>(3, position);
    }
    // The listing so far; reopened for appending afterwards.
    std::string listing()
    {
        // Closing the unit first completes the file before it is read. Unit 6 is then connected to
        // listing2.out, and lst follows it so that the next call reads the file in use.
        recio::closeunit(6);
        const std::string text = slurp(lst);
        recio::openunit(6, (dir / "listing2.out").string(), recio::Status::unknown, recio::Form::formatted);
        lst = dir / "listing2.out";
        return text;
    }
    // True when the listing holds the boxed message text.
    static bool reported(const std::string& lis, const std::string& text)
    {
        std::size_t at = 0;
        // A long message is wrapped, so it can't be searched for as one string. Each wrapped line
        // has to occur at or after the place where the line before it was found, which checks the
        // order and allows box characters in between.
        for (const std::string& line : msgwrap(moduleword() + " module: " + text)) {
            at = lis.find(line, at);
            if (at == std::string::npos) return false;
        }
        return true;
    }
};

} // namespace

TEST_F(ContentList, XraysInFileOrderWithSkippedEntries)
{
    ASSERT_EQ(openbsf(file("x.bin")), 1);
    // The request order is fe, o, h, while the file has o before fe. The records below therefore
    // show whose order wins.
    setcontent({{"fe", 2}, {"o", 3}, {"h", 4}});
    int status = 0;
    wrcontent(1.5406, status, 1);
    ASSERT_EQ(status, 0) << listing();
    EXPECT_FALSE(recio::isconnected(41));
    // A block is 12 header words, 22 words for each element and 5 closing words. Three elements
    // give 12 + 66 + 5 = 83, with records starting at words 13, 35 and 57 and the closing words at
    // 79 to 83.
    ASSERT_EQ(info(3).length, 12 + 3 * 22 + 5);
    // Word 2 is the list number, word 6 the number of element types, word 7 the header length,
    // word 8 the record length and word 11 the wavelength. These are stored as floats, hence
    // 1.5406f.
    const float head[12] = {11111, 3, 1, 0, 1, 3, 12, 22, 1, 1, 1.5406f, 0};
    for (int w = 1; w <= 12; ++w) EXPECT_EQ(word(w), head[w - 1]) << "block word " << w;
    // The o record first, as in the file; the "#" and "Fe" entries skipped.
    EXPECT_EQ(recio::unpack4(iword(13)), "o   ");
    EXPECT_EQ(recio::unpack4(iword(35)), "fe  ");
    EXPECT_EQ(recio::unpack4(iword(57)), "h   ");
    // Starts at record word 2, since word 1 is the packed symbol. Record word 13 is the requested
    // number of atoms, 3, among values taken from the file, such as the atomic number 8 in word
    // 14.
    const float orec[18] = {0.047f, 0.2508f, 3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f,
                            0.867f, 32.9089f, 0.032f, 3, 8, 15.9994f, 0.66f, 11.03f, 1.141f, 0};
    for (int w = 2; w <= 18; ++w) EXPECT_EQ(word(12 + w), orec[w - 2]) << "o record word " << w;
    // The name takes twelve characters, packed four to a word in record words 19 to 21.
    EXPECT_EQ(recio::unpack4(iword(31)) + recio::unpack4(iword(32)) + recio::unpack4(iword(33)),
              "Oxygen      ");
    EXPECT_EQ(word(34), 15.9994f);
    EXPECT_EQ(word(35 + 3), 11.7695f); // fe a1, from the lower-case entry
    // Closing words: unset, Z, 0.0, radius, own position.
    EXPECT_EQ(word(79), 0.0f);
    EXPECT_EQ(word(80), 2.0f);
    EXPECT_EQ(word(81), 0.0f);
    EXPECT_EQ(word(82), 5.0f);
    EXPECT_EQ(iword(83), 83);

    // Clearing the store makes sure that the values checked next were read back from the list and
    // aren't left from the request.
    cellcont = Cellcont{};
    int n = 1;
    ldcontent(n);
    ASSERT_EQ(cellcont.ntypes, 3);
    EXPECT_EQ(cellcont.e(1).symbol, "o   ");
    EXPECT_EQ(cellcont.e(2).symbol, "fe  ");
    EXPECT_EQ(cellcont.e(3).symbol, "h   ");
    EXPECT_EQ(cellcont.e(2).atomicno, 26);
    EXPECT_FLOAT_EQ(cellcont.e(2).a[0], 11.7695f);
    EXPECT_FLOAT_EQ(cellcont.e(2).b[3], 76.8805f);
    EXPECT_FLOAT_EQ(cellcont.e(2).c, 1.0369f);
    EXPECT_FLOAT_EQ(cellcont.e(2).fprime, -1.1058f);
    EXPECT_FLOAT_EQ(cellcont.e(2).fdprime, 3.1916f);
    EXPECT_FLOAT_EQ(cellcont.e(2).murho, 301.0661f);
    EXPECT_FLOAT_EQ(cellcont.e(2).mass, 55.845f);
    EXPECT_FLOAT_EQ(cellcont.e(2).atomval, 1.32f);
    EXPECT_EQ(cellcont.e(2).name, "Iron        ");
    // The count is 2 fe + 3 o = 5; the 4 hydrogen atoms would have made it 9.
    EXPECT_EQ(cellcont.nscatter, 5); // hydrogen left out for X-rays
    EXPECT_EQ(cellcont.z, 2.0);
    EXPECT_EQ(cellcont.radius, 5.0);
    EXPECT_EQ(cellcont.blockend, 83);
}

TEST_F(ContentList, NeutronsCarryTheScatteringLengthOnly)
{
    struct Case {
        std::string file;
        std::vector<Elem> elems;
        // Counted from 1 in file order, not in request order: fe and ni are both requested first
        // but stored second, after o.
        int firstrecb; // which record holds the checked element
        float b;
        int nscatter;
    };
    const Case cases[] = {
        {kFF + "small.xen", {{"fe", 2}, {"o", 3}, {"h", 4}}, 2, 9.45f, 9},
        {VARDEL_SOURCE_DIR "/data/Belvoro.xen", {{"ni", 4}, {"o", 4}}, 2, 10.3f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(openbsf(file("n.bin"), true), 1);
        instpaths.formfile = c.file;
        datasettings.neutron = 1;
        setcontent(c.elems);
        int status = 0;
        wrcontent(1.2, status, 1);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(word(10), 3.0f);
        // The offset of the word before the record, so r + w is record word w. For record 2 it is
        // 12 + 22 = 34, and the scattering length is read at word 37.
        const int r = 12 + 22 * (c.firstrecb - 1);
        EXPECT_EQ(word(r + 3), c.b);
        // The words that carry X-ray terms must be zero for neutrons. Words 3 and 13 to 16 are
        // left out of the loop because they hold the scattering length, the atom count and element
        // data.
        for (int w : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17}) EXPECT_EQ(word(r + w), 0.0f) << w;
        int n = 1;
        ldcontent(n);
        // With hydrogen included the first case gives 2 + 3 + 4 = 9, and the second 4 + 4 = 8.
        EXPECT_EQ(cellcont.nscatter, c.nscatter); // hydrogen counts for neutrons
        for (int e = 1; e <= cellcont.ntypes; ++e)
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(cellcont.e(e).a[i], 0.0);
                EXPECT_EQ(cellcont.e(e).b[i], 0.0);
            }
        EXPECT_FLOAT_EQ(cellcont.e(c.firstrecb).c, c.b);
    }
}

TEST_F(ContentList, TwelveElementsFromTheShippedFileInOnePass)
{
    ASSERT_EQ(openbsf(file("twelve.bin")), 1);
    instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
    // Deliberately out of order, with the heaviest element first, so a search that only went
    // forward from each requested symbol to the next would miss most of them.
    const char* syms[12] = {"u", "o", "si", "ca", "h", "fe", "al", "mg", "na", "k", "c", "ti"};
    std::vector<Elem> elems;
    for (const char* s : syms) elems.push_back({s, 1.0});
    setcontent(elems);
    int status = 0;
    wrcontent(0.7093, status, 1);
    ASSERT_EQ(status, 0);
    int n = 1;
    ldcontent(n);
    ASSERT_EQ(cellcont.ntypes, 12);
    int last = 0;
    for (int e = 1; e <= 12; ++e) {
        // Strictly greater, so a record stored twice fails as well as one out of order.
        EXPECT_GT(cellcont.e(e).atomicno, last) << "records follow the file (by atomic number)";
        last = cellcont.e(e).atomicno;
    }
    EXPECT_EQ(cellcont.e(1).symbol, "h   ");
    EXPECT_EQ(cellcont.e(12).symbol, "u   ");
    // One atom of each of the twelve elements, less the hydrogen.
    EXPECT_EQ(cellcont.nscatter, 11);
    EXPECT_FALSE(recio::isconnected(41));
}

// Line 5 of an entry holds f', f'' and mu/rho at Cu K-alpha1 and serves
// within 0.0005 A of it; any other X-ray wavelength takes the table beside
// the form-factor file (xraylib's values for Fe and O, within 0.02 electrons
// and 1 %).
TEST_F(ContentList, TermsOfTheWavelengthInUse)
{
    instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
    struct Case {
        double lambda;
        bool line5;
        double fe[3], o[3];
    };
    const Case cases[] = {
        {1.5406, true, {-1.1058, 3.1916, 301.0661}, {0.0516, 0.0335, 11.4238}},
        {1.54056, true, {-1.1058, 3.1916, 301.0661}, {0.0516, 0.0335, 11.4238}},
        {1.5410, true, {-1.1058, 3.1916, 301.0661}, {0.0516, 0.0335, 11.4238}},
        {1.5418, false, {-1.1138, 3.1956, 301.66}, {0.0516, 0.0335, 11.451}}, // Cu K-alpha mean
        {1.78901633, false, {-3.591443, 0.534739, 57.104795}, {0.066157, 0.045845, 17.931695}},
        {0.6, false, {0.311261, 0.625319, 23.434978}, {0.007305, 0.004324, 0.800179}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lambda);
        ASSERT_EQ(openbsf(file("wave.bin"), true), 1);
        setcontent({{"fe", 2}, {"o", 3}});
        int status = 0;
        wrcontent(c.lambda, status, 1);
        ASSERT_EQ(status, 0) << listing();
        int n = 1;
        ldcontent(n);
        ASSERT_EQ(cellcont.ntypes, 2);
        const Cellcont::Element& o = cellcont.e(1);
        const Cellcont::Element& fe = cellcont.e(2);
        ASSERT_EQ(fe.symbol, "fe  ");
        if (c.line5) {
            EXPECT_FLOAT_EQ(fe.fprime, c.fe[0]);
            EXPECT_FLOAT_EQ(fe.fdprime, c.fe[1]);
            EXPECT_FLOAT_EQ(fe.murho, c.fe[2]);
            EXPECT_FLOAT_EQ(o.murho, c.o[2]);
        } else {
            EXPECT_NEAR(fe.fprime, c.fe[0], 0.02);
            EXPECT_NEAR(fe.fdprime, c.fe[1], 0.02);
            EXPECT_NEAR(fe.murho, c.fe[2], 0.01 * c.fe[2]);
            EXPECT_NEAR(o.fprime, c.o[0], 0.02);
            EXPECT_NEAR(o.fdprime, c.o[1], 0.02);
            EXPECT_NEAR(o.murho, c.o[2], 0.01 * c.o[2]);
            EXPECT_NE(fe.fprime, static_cast<double>(-1.1058f)) << "not line 5";
        }
        EXPECT_FLOAT_EQ(fe.a[0], 11.7695f); // the form factor itself stays
        EXPECT_FALSE(recio::isconnected(41));
    }
}

TEST_F(ContentList, SecondPhaseFollowsTheFirst)
{
    ASSERT_EQ(openbsf(file("two.bin")), 1);
    setcontent({{"o", 3}});
    int status = 0;
    wrcontent(1.5406, status, 1);
    setcontent({{"h", 2}, {"fe", 1}}, 4.0, 7.0);
    wrcontent(1.5406, status, 2);
    ASSERT_EQ(status, 0);
    // One element gives 12 + 22 + 5 = 39 words and two give 12 + 44 + 5 = 61, so the list ends at
    // word 100.
    EXPECT_EQ(info(3).length, 39 + 61);
    // Word 3 of the first block rises to 2 when the second phase is added, while the same word of
    // the second block is 1.
    EXPECT_EQ(word(3), 2.0f);
    EXPECT_EQ(word(39 + 2), 3.0f);
    EXPECT_EQ(word(39 + 3), 1.0f);
    // The closing word holds its position in the whole list, 100, not its position in the block,
    // 61.
    EXPECT_EQ(iword(100), 100);
    int n = 2;
    ldcontent(n);
    EXPECT_EQ(cellcont.ntypes, 2);
    EXPECT_EQ(cellcont.e(1).symbol, "fe  ");
    EXPECT_EQ(cellcont.z, 4.0);
    // Set again because ldcontent takes n by reference.
    n = 2;
    contptrs(n);
    EXPECT_EQ(cellcont.end[1], 39);
    EXPECT_EQ(cellcont.end[2], 100);
}

TEST_F(ContentList, FailuresSetStatusAndWriteNoList)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<Elem> elems;
        int phase;
        std::string message;
        // Last and with a default, so only the row that needs the wavelength table has to name a
        // wavelength. The others stay at 1.5406, where no table is needed and the failure under
        // test is the one reached.
        double lambda = 1.5406;
    };
    const Case cases[] = {
        {"entry length 8", kFF + "eight.xen", {{"o", 1}}, 1, "Possible form factor file corrupted!!!"},
        {"element missing", kFF + "small.xen", {{"o", 1}, {"zr", 1}}, 1, "Required form factor not found"},
        {"file ends inside an entry", kFF + "truncated.xen", {{"fe", 1}}, 1, "Required form factor not found"},
        {"bad number", kFF + "badnumber.xen", {{"fe", 1}}, 1, " Possible file corrupted. File is " + kFF + "badnumber.xen"},
        {"no such file", kFF + "none.xen", {{"o", 1}}, 1, " File not found, file is " + kFF + "none.xen"},
        {"phase 2 without list 3", kFF + "small.xen", {{"o", 1}}, 2,
         "No cell content stored in direct access file.  (list  3)"},
        {"Mo K-alpha1 without the table beside the file", kFF + "small.xen", {{"o", 1}}, 1,
         " File not found, file is " + kFF + "Belvoro.anm", 0.7093},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openbsf(file("fail.bin"), true), 1);
        instpaths.formfile = c.file;
        setcontent(c.elems);
        int status = 0;
        wrcontent(c.lambda, status, c.phase);
        EXPECT_EQ(status, -1);
        // A first position of -1 means that the list doesn't exist, so the failed call has left no
        // partial block behind.
        EXPECT_EQ(info(3).first, -1);
        EXPECT_FALSE(recio::isconnected(41));
        EXPECT_TRUE(reported(listing(), c.message)) << c.message;
    }
}

// The cases that end the run in a child process.
using ContentListDeathTest = ContentList;

TEST_F(ContentListDeathTest, DamagedBlocksEndTheRun)
{
    const fs::path bin = file("bad.bin");
    struct Case {
        const char* what;
        int position;
        float value;
        // Chooses how putlistword stores the value: counts and lengths in the header are floats,
        // the closing word is an integer.
        bool integer;
    };
    // One o record: closing word at 39.
    const Case cases[] = {
        {"21 element types", 6, 21.0f, false},
        {"record length 23", 8, 23.0f, false},
        {"closing word off", 39, 40.0f, true},
        {"two types in a one-type list", 6, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openbsf(bin, true), 1);
        setcontent({{"o", 1}});
        int status = 0;
        wrcontent(1.5406, status, 1);
        ASSERT_EQ(status, 0);
        // The block is first written intact and then changed in one word, so that word alone
        // causes the stop. Two types, for example, would need 12 + 44 + 5 = 61 words where the
        // list has 39.
        putlistword(3, c.position, c.value, c.integer);
        // Both ways into the list have to notice the damage: ldcontent, which loads a phase, and
        // contptrs, which finds where the phases end. Each runs in its own child, so the first
        // stop doesn't prevent the second check.
        for (bool walk : {false, true}) {
            Child ch = dies([walk] {
                int n = 1;
                if (walk) contptrs(n);
                else ldcontent(n);
            });
            expectfatal(ch, " The binary structure file has been corrupted");
        }
    }
}
