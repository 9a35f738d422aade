// Phase files: the element counts, element records and atom types stored for
// the fixture structures, the listing section, every malformed-record and
// capacity error, neutron isotopes, and the helpers rdcontents, symfield and
// shellsrt.

#include "datahelp.hpp"

#include "datain/datadir.hpp"
#include "records/datasettings.hpp"
#include "datain/params.hpp"
#include "records/phasenames.hpp"
#include "datain/rdphase.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "base/listing.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <numeric>

using namespace datahelp;

namespace {

// The source directory macro is pasted into the literal at compile time, so the fixtures are found
// whatever the current directory is. The value ends in a slash because run, refcounts and the
// tests append bare file names to it.
const std::string kPhases = VARDEL_SOURCE_DIR "/tests/fixtures/phases/";
const std::string kBelvoro = VARDEL_SOURCE_DIR "/data/Belvoro.xen";

// Splits at white space of any length. A blank line gives an empty vector, so a caller has to
// check the size before it takes word 0, as atomsymbols and refcounts do.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

std::string lower(std::string s)
{
    // The step through unsigned char is needed because tolower is undefined for negative values,
    // which a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The element symbols of a fixture's coordinate records, lower case.
std::vector<std::string> atomsymbols(const std::string& path)
{
    std::vector<std::string> out;
    std::istringstream in(slurp(path));
    for (std::string l; std::getline(in, l);) {
        const auto w = words(l);
        // Only the first four letters of the keyword count, in either case, so "coor", "Coord" and
        // "COOR" all match. Every such record of the file is taken, even one that follows an end
        // word; the structure test therefore drops the last symbol of endnumeric.pha itself.
        if (w.size() > 1 && lower(w[0]).rfind("coor", 0) == 0) out.push_back(lower(w[1]));
    }
    return out;
}

// The reference counts written by tools/make-phase-counts.py.
std::map<std::string, double> refcounts(const std::string& file)
{
    std::map<std::string, double> out;
    std::istringstream in(slurp(kPhases + "counts.txt"));
    for (std::string l; std::getline(in, l);) {
        const auto w = words(l);
        // A row is the file name, the element symbol and the count. Lines with another number of
        // words are passed over, and a file without rows gives an empty map, which the caller must
        // treat as a failure.
        if (w.size() == 3 && w[0] == file) out[w[1]] = std::stod(w[2]);
    }
    return out;
}

// One entry of the form-factor file: its nine lines split into words, and
// its position among the entries.
struct FfEntry {
    int position = 0;
    std::vector<std::vector<std::string>> lines;
    // Lines count from 1 and words from 0, so num(3, 1) is the second word of the third line. The
    // checked at() makes a short entry throw instead of reading past its end.
    double num(int line, int item) const { return std::stod(lines.at(line - 1).at(item)); }
};

// Reads the form-factor file with its own small parser, so that the stored records are compared
// with the file's text and not with the result of the reader under test. The map sorts by symbol,
// so position is the only trace of the file's order. If a symbol came twice, the later entry would
// replace the earlier.
std::map<std::string, FfEntry> belvoro()
{
    std::map<std::string, FfEntry> out;
    std::istringstream in(slurp(kBelvoro));
    std::string l;
    // Two heading lines come before the first entry.
    std::getline(in, l);
    std::getline(in, l);
    int pos = 0;
    while (std::getline(in, l)) {
        FfEntry e;
        e.position = ++pos;
        e.lines.push_back(words(l));
        for (int i = 2; i <= 9 && std::getline(in, l); ++i) e.lines.push_back(words(l));
        out[e.lines[0][0]] = e;
    }
    return out;
}

// Fixture for the tests that run rdphase. Input and output pass through shared global records: run
// fills phasefiles and calls the reader, and the loaders then bring stored lists back into
// cellcont, atomtab and symops, where the tests look at them. Each load replaces what an earlier
// one left there, so a test has to load a phase before it reads these tables.
class Rdphase : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        openbsf();
        datadefaults();
        // The form-factor file and the wavelength are set after datadefaults, so the defaults
        // cannot replace them. A test that calls datadefaults again has to set both again.
        instpaths.formfile = kBelvoro;
        wavecount.lambda1 = 1.540598;
    }

    // Reads these phase files (fixture names or paths); the listing comes back.
    std::string run(const std::vector<std::string>& files, int& status)
    {
        // Phases count from 1, so files[0] becomes name[1]. A name without a slash is taken as a
        // fixture, any other as a path. The status is cleared before the call, so a -1 left by an
        // earlier run cannot be mistaken for the result of this one.
        phasefiles.count = static_cast<int>(files.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            phasefiles.name[i + 1] = files[i].find('/') == std::string::npos ? kPhases + files[i] : files[i];
        status = 0;
        rdphase(status);
        return takelisting();
    }

    // The element counts of phase p as list 3 gives them back.
    static std::map<std::string, double> storedcounts(int p)
    {
        int n = p;
        // The load fills the shared cellcont, and the structure test relies on this: after
        // storedcounts(1) it goes on to read cellcont and to call position without loading again.
        ldcontent(n);
        std::map<std::string, double> out;
        // Trimming the padding turns a stored "o " into the key "o", the form used in the expected
        // maps.
        for (int e = 1; e <= cellcont.ntypes; ++e)
            out[std::string(rtrim(cellcont.e(e).symbol))] = cellcont.e(e).natoms;
        return out;
    }

    // Position of symbol in the loaded element table.
    static int position(const std::string& symbol)
    {
        // Positions count from 1, which leaves 0 free to mean that the symbol is not in the table.
        // The element table of the wanted phase must already be loaded.
        for (int e = 1; e <= cellcont.ntypes; ++e)
            if (std::string(rtrim(cellcont.e(e).symbol)) == symbol) return e;
        return 0;
    }
};

void expectcounts(const std::map<std::string, double>& got, const std::map<std::string, double>& want,
                  const std::string& what)
{
    // Equal sizes, together with every wanted symbol being found, prove that both maps hold the
    // same elements, so an extra element in got fails too. The ASSERT macros leave only this
    // helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (const auto& [sym, n] : want) {
        ASSERT_TRUE(got.count(sym)) << what << " " << sym;
        EXPECT_NEAR(got.at(sym), n, 1e-3) << what << " " << sym;
    }
}

} // namespace

// Every structure fixture: the counts of list 3 against pymatgen's and
// against the known cells; the element records against Belvoro.xen in its
// order; the atom types against the element positions.
TEST_F(Rdphase, StructuresGiveReferenceCountsRecordsAndTypes)
{
    struct Case {
        const char* file;
        std::map<std::string, double> known; // counts a crystallographer knows, or empty
    };
    // The known counts are atoms in the whole cell. Quartz has three SiO2 in its cell, hence 3 si
    // and 6 o; the hexagonal cell of corundum has six Al2O3, hence 12 al and 18 o. An empty map,
    // as for nine.pha, leaves only the comparison with the reference file.
    const std::vector<Case> cases = {
        {"quartz.pha", {{"si", 3.0}, {"o", 6.0}}},
        {"corundum.pha", {{"al", 12.0}, {"o", 18.0}}},
        {"halite.pha", {{"na", 4.0}, {"cl", 4.0}}},
        {"cellcase.pha", {{"na", 4.0}, {"cl", 4.0}}},
        {"contandcoor.pha", {{"si", 3.0}, {"o", 3.0}}},
        {"isotxray.pha", {{"na", 4.0}, {"cl", 4.0}}},
        {"endnumeric.pha", {{"na", 4.0}, {"cl", 4.0}}},
        {"nine.pha", {}},
        {"big.pha", {{"o", 1536.0}}},
    };
    const auto ff = belvoro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Called anew for every fixture, because each of them is stored as phase 1.
        openbsf();
        int status = 0;
        run({c.file}, status);
        ASSERT_EQ(status, 0);
        const auto got = storedcounts(1);
        const auto ref = refcounts(c.file);
        // Without this check a fixture that has no rows in counts.txt would show up only as a
        // puzzling difference in map sizes.
        ASSERT_FALSE(ref.empty());
        expectcounts(got, ref, "pymatgen");
        if (!c.known.empty()) expectcounts(got, c.known, "known");

        int last = 0;
        for (int e = 1; e <= cellcont.ntypes; ++e) {
            const Cellcont::Element& el = cellcont.e(e);
            const FfEntry& f = ff.at(std::string(rtrim(el.symbol)));
            // A strict rise proves two things at once: the elements stand in the order of the
            // form-factor file, and none is stored twice. This order holds for X-ray data; the
            // neutron test below expects another.
            EXPECT_GT(f.position, last) << el.symbol;
            last = f.position;
            EXPECT_EQ(el.atomicno, static_cast<int>(f.num(1, 1)));
            EXPECT_FLOAT_EQ(el.mass, f.num(1, 2));
            // Factors and exponents alternate after the leading word: i = 0 takes words 1 and 2, i
            // = 2 takes words 5 and 6. The fourth pair and the constant c are on the entry's third
            // line. EXPECT_FLOAT_EQ compares in single precision, so digits of the text beyond
            // that do not matter.
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(el.a[i], f.num(2, 1 + 2 * i));
                EXPECT_FLOAT_EQ(el.b[i], f.num(2, 2 + 2 * i));
            }
            EXPECT_FLOAT_EQ(el.a[3], f.num(3, 1));
            EXPECT_FLOAT_EQ(el.b[3], f.num(3, 2));
            EXPECT_FLOAT_EQ(el.c, f.num(3, 3));
            EXPECT_FLOAT_EQ(el.fprime, f.num(5, 1));
            EXPECT_FLOAT_EQ(el.fdprime, f.num(5, 2));
            EXPECT_FLOAT_EQ(el.murho, f.num(5, 3));
        }

        // Atom records: word 1 is the element's position (type 100 x
        // position), word 3 is 0; the loader gives the type back negative.
        auto syms = atomsymbols(kPhases + c.file);
        if (std::string(c.file) == "endnumeric.pha") syms.pop_back(); // after the end word
        int natoms = 0, n = 1;
        ldcoord(natoms, n);
        ASSERT_EQ(natoms, static_cast<int>(syms.size()));
        EXPECT_EQ(phatomcount[1], natoms);
        // The raw words are checked beside the loaded table, because the loader changes the type:
        // position 2 is stored as 2 and comes back as -200. Each atom takes eleven words from
        // index 33 on. For the second atom the record starts at 44, so its position is at index 45
        // and the word that must be 0 at index 47.
        const auto l15 = getlist(15);
        for (int i = 1; i <= natoms; ++i) {
            const int pos = position(syms[static_cast<std::size_t>(i - 1)]);
            EXPECT_GT(pos, 0);
            EXPECT_EQ(atomtab.type(i), -100 * pos) << i;
            EXPECT_EQ(static_cast<int>(l15[static_cast<std::size_t>(33 + 1 + 11 * (i - 1))]), pos) << i;
            EXPECT_EQ(static_cast<int>(l15[static_cast<std::size_t>(33 + 1 + 11 * (i - 1) + 2)]), 0) << i;
        }
    }
}

TEST_F(Rdphase, HaliteSymbolSiteFactorsAndListing)
{
    int status = 0;
    const std::string l = run({"halite.pha"}, status);
    ASSERT_EQ(status, 0);
    int n = 1;
    ldsym(n);
    // The symbol is 16 characters wide, in lower case and filled up with blanks. The minus sign of
    // a cubic -3 is dropped, as the Symfield test shows in detail.
    EXPECT_EQ(std::string(symops.symbol.begin(), symops.symbol.end()), "f m 3 m         ");
    int natoms = 0;
    ldcoord(natoms, n);
    ASSERT_EQ(natoms, 2);
    // The site factor is the multiplicity of the site over that of the general position. In F m -3
    // m both atoms sit on fourfold sites out of 192 positions, and 4/192 = 1/48 = 0.0208, which
    // the listing below rounds to 0.021.
    EXPECT_NEAR(atomtab.par(1, 4), 1.0 / 48, 1e-6);
    EXPECT_NEAR(atomtab.par(2, 4), 1.0 / 48, 1e-6);
    EXPECT_NE(l.find("     na        0.000   0.000   0.000   0.021   1.000      1.600\n"), std::string::npos) << l;
    EXPECT_NE(l.find("          Sodium        Na         4.00              11\n"), std::string::npos) << l;
}

// Several phases in one run: each block is found again by the loaders.
TEST_F(Rdphase, ThreePhasesStoredInOrder)
{
    int status = 0;
    // The phase without atoms stands in the middle on purpose: corundum can be found again only if
    // the lists of a phase that stores no atoms are accounted for rightly.
    run({"quartz.pha", "amorphous.pha", "corundum.pha"}, status);
    ASSERT_EQ(status, 0);
    expectcounts(storedcounts(1), {{"si", 3.0}, {"o", 6.0}}, "quartz");
    expectcounts(storedcounts(2), {{"si", 3.0}, {"o", 6.0}}, "content only");
    expectcounts(storedcounts(3), {{"al", 12.0}, {"o", 18.0}}, "corundum");
    EXPECT_EQ(phatomcount[1], 2);
    EXPECT_EQ(phatomcount[2], 0);
    EXPECT_EQ(phatomcount[3], 2);
    for (int p = 1; p <= 3; ++p) {
        // Starting at -1 makes sure that the 0 expected for phase 2 was set by the loader and is
        // not the starting value.
        int natoms = -1, n = p;
        ldcoord(natoms, n);
        EXPECT_EQ(natoms, p == 2 ? 0 : 2) << p;
    }
    int n = 3;
    ldsym(n);
    EXPECT_EQ(std::string(symops.symbol.begin(), symops.symbol.end()), "r -3 c          ");
    ldcell(2);
    // With six numbers to a cell, the ninth value is the third of phase 2, its c edge.
    EXPECT_NEAR(phasecell(9), 5.4052, 1e-4);
}

// The listing section of one phase against the reviewed text.
TEST_F(Rdphase, QuartzListingSection)
{
    int status = 0;
    std::string l = run({"quartz.pha"}, status);
    ASSERT_EQ(status, 0);
    // The file name is the one line that depends on the checkout.
    const std::string path = kPhases + "quartz.pha";
    // The position must be checked before the replacement, since replace throws for npos. Only the
    // first occurrence of the path is exchanged, so a second one in the listing would make the
    // comparison fail.
    const std::size_t at = l.find(path);
    ASSERT_NE(at, std::string::npos);
    l.replace(at, path.size(), "quartz.pha");
    const std::string golden = VARDEL_SOURCE_DIR "/tests/golden/rdphase_quartz.out";
    // With this variable set, the reference is rewritten from the present listing, and the
    // comparison after it then passes by construction. The new file has to be read by eye before
    // it is kept.
    if (std::getenv("VARDEL_WRITE_GOLDEN")) writefile(golden, l);
    EXPECT_EQ(l, slurp(golden));
}

TEST_F(Rdphase, CaseOfAtomSymbolsDoesNotMatter)
{
    const std::string upper = "cell 4.9134 4.9134 5.4052 90 90 120\nspace P 32 2 1\n"
                              "Coord Si 0.4697 0.0 0.666667 0.60\nCoord O 0.4135 0.2669 0.785767 0.90\n";
    std::string lowertext = upper;
    lowertext.replace(lowertext.find("Si"), 2, "si");
    lowertext.replace(lowertext.find(" O "), 3, " o ");
    std::vector<std::vector<std::uint32_t>> l3, l15;
    // Both texts go through the same file name and are stored as phase 1, so the letter case of
    // the atom symbols is the only difference. Comparing the raw words of lists 3 and 15 covers
    // the numbers as well as the symbols.
    for (const std::string& text : {upper, lowertext}) {
        openbsf();
        int status = 0;
        run({file("q.pha", text).string()}, status);
        ASSERT_EQ(status, 0);
        l3.push_back(getlist(3));
        l15.push_back(getlist(15));
    }
    EXPECT_EQ(l3[0], l3[1]);
    EXPECT_EQ(l15[0], l15[1]);
}

// The anomalous table of the listing names the source of its values: the
// form-factor file at Cu K-alpha1, the table over wavelength elsewhere (at
// Mo K-alpha1 within 0.02 electrons and 1 % of the file's own Mo line), or
// the user's scattering-factor file where its anom records apply. Neutron
// data have no such line.
TEST_F(Rdphase, AnomalousTermsNameTheirSource)
{
    // This record brings oxygen into the user's file without anomalous values. The case for si
    // only thereby shows that an anom record, and not mere presence in the file, decides where the
    // values come from.
    const std::string kSfacO = "sfac o 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.867 32.9089 0.2508\n";
    struct Case {
        const char* what;
        double lambda;
        int neutron;
        std::string scafact; // empty: none
        std::string line;    // the line under the heading
    };
    const Case cases[] = {
        {"Cu K-alpha1", 1.540598, 0, "", "      from the form-factor file at Cu K-alpha1"},
        {"Mo K-alpha1", 0.7093202, 0, "", "      interpolated in the table Belvoro.anm at lambda =  0.70932 A"},
        {"anom record for si only", 0.7093202, 0, "title\nanom si 0.1 0.2 0.3\n" + kSfacO,
         "      from the scattering-factor file for si; the others interpolated in the table Belvoro.anm at "
         "lambda =  0.70932 A"},
        {"anom records for both", 1.540598, 0, "title\nanom si 0.1 0.2 0.3\nanom o 0.4 0.5 0.6\n",
         "      from the scattering-factor file"},
        {"neutrons", 1.2, 1, "", ""},
    };
    const auto ff = belvoro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openbsf();
        // Cases with a user file set sfacfile, and no later case sets it back, so the defaults are
        // restored before each case. The form-factor file, the wavelength and the neutron switch
        // have to come after them.
        datadefaults();
        instpaths.formfile = kBelvoro;
        wavecount.lambda1 = c.lambda;
        datasettings.neutron = c.neutron;
        if (!c.scafact.empty()) {
            datasettings.sfacfile = -1;
            instpaths.scafile = file("scafact.dat", c.scafact).string();
        }
        int status = 0;
        const std::string l = run({"quartz.pha"}, status);
        ASSERT_EQ(status, 0) << l;
        const std::string head = "      Anomalous scattering factors and Mass absorption coefficients\n";
        const std::size_t at = l.find(head);
        ASSERT_NE(at, std::string::npos);
        // The line under the heading runs from just after the heading's own newline to the next
        // one. For neutrons this line must be empty.
        const std::size_t from = at + head.size();
        EXPECT_EQ(l.substr(from, l.find('\n', from) - from), c.line);
        // Selects only the Mo K-alpha1 case without a user file, since the others with this
        // wavelength take values from that file. The two anomalous terms may differ by 0.02
        // electrons, the absorption coefficient by 1 % of its value.
        if (c.lambda < 1 && c.scafact.empty()) {
            int n = 1;
            ldcontent(n);
            for (int e = 1; e <= cellcont.ntypes; ++e) {
                const Cellcont::Element& el = cellcont.e(e);
                const FfEntry& entry = ff.at(std::string(rtrim(el.symbol)));
                EXPECT_NEAR(el.fprime, entry.num(4, 1), 0.02) << el.symbol;
                EXPECT_NEAR(el.fdprime, entry.num(4, 2), 0.02) << el.symbol;
                EXPECT_NEAR(el.murho, entry.num(4, 3), 0.01 * entry.num(4, 3)) << el.symbol;
            }
        }
        instpaths.scafile.clear();
    }
}

// Neutron data: the isotope's length replaces its element's, the elements
// follow ascending |length|, and a parameter file changes only the closing
// words of list 3.
TEST_F(Rdphase, NeutronIsotopeSurvivesParameterFile)
{
    datasettings.neutron = 1;
    int status = 0;
    const std::string l = run({"periclase_n.pha"}, status);
    ASSERT_EQ(status, 0);
    int n = 1;
    ldcontent(n);
    ASSERT_EQ(cellcont.ntypes, 2);
    // O (5.803 fm) stands before Mg in the form-factor file; 26Mg (4.89 fm) sorts first.
    EXPECT_EQ(std::string(rtrim(cellcont.e(1).symbol)), "mg");
    EXPECT_FLOAT_EQ(cellcont.e(1).c, 4.89f);
    EXPECT_EQ(std::string(rtrim(cellcont.e(2).symbol)), "o");
    EXPECT_NE(l.find("     4.890\n"), std::string::npos) << l;
    int natoms = 0;
    ldcoord(natoms, n);
    EXPECT_EQ(atomtab.type(1), -100); // mg
    EXPECT_EQ(atomtab.type(2), -200); // o

    // The raw words are kept before rdparams runs, so that any word it changes by accident shows
    // up, not only those that the loader decodes.
    const auto before = getlist(3);
    phasefiles.param[1] = file("periclase_n.par", "radius 2.5\n").string();
    rdparams(status);
    ASSERT_EQ(status, 0);
    const auto after = getlist(3);
    ASSERT_EQ(before.size(), after.size());
    // Twelve words, then 22 for each of the two elements, put the unset word at index 56 and the
    // three closing words at 57 to 59. The loop skips these three and the first five words;
    // everything else must be the same. A change in the number of elements or in the record length
    // changes this sum.
    const std::size_t close = 12 + 2 * 22 + 1; // Z, mu, radius follow the unset word
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i < 5 || (i >= close && i < close + 3)) continue;
        EXPECT_EQ(before[i], after[i]) << "word " << i + 1;
    }
    ldcontent(n);
    EXPECT_FLOAT_EQ(cellcont.e(1).c, 4.89f);
    EXPECT_EQ(std::string(rtrim(cellcont.e(1).symbol)), "mg");
}

// One row of the table below. A fixture, if given, takes the place of text. An empty message means
// that the run must succeed without any box; otherwise the status must be -1 and an error box must
// hold the message. An "@" in the message stands for the path, which is known only at run time.
struct ErrCase {
    const char* title;
    std::string text;    // the phase file ("" takes fixture)
    const char* fixture; // a fixture instead of text
    int neutron;
    std::string message; // a text the error box holds ("" none)
    std::function<void()> check;
};

TEST_F(Rdphase, MalformedFilesAndEdgeCases)
{
    const std::string cubic = "cell 5.6402 5.6402 5.6402 90 90 90\nspace F m -3 m\n";
    std::string manyatoms = "cell 60 60 60 90 90 90\nspace P 1\n";
    // One atom more than the 400 allowed. The x values run from 0 to 0.002 x 400 = 0.8, so all
    // atoms are distinct and inside the cell.
    for (int i = 0; i < 401; ++i) manyatoms += "coor o " + std::to_string(0.002 * i) + " 0.5 0.5 1\n";
    // Twenty-one symbols, one more than the limit of 20. The loop below builds both ways of
    // exceeding it, by atoms and by content pairs; the text after it uses only the first 20, up to
    // ca, and must be accepted.
    const std::vector<std::string> syms = {"h",  "he", "li", "be", "b",  "c",  "n",  "o",  "f",  "ne", "na",
                                           "mg", "al", "si", "p",  "s",  "cl", "ar", "k",  "ca", "sc"};
    std::string manyelements = "cell 60 60 60 90 90 90\nspace P 1\n";
    std::string manypairs = "cell 60 60 60 90 90 90\nspace P 1\ncont";
    for (std::size_t i = 0; i < syms.size(); ++i) {
        manyelements += "coor " + syms[i] + " " + std::to_string(0.04 * static_cast<double>(i)) + " 0.5 0.5 1\n";
        manypairs += " " + syms[i] + " 1";
    }
    std::string twenty = "cell 60 60 60 90 90 90\nspace P 1\ncont";
    for (std::size_t i = 0; i < 20; ++i) twenty += " " + syms[i] + " 2";
    // "coor Na" and 70 blanks fill 77 columns, so the occupancy 0.75 starts at column 94. A reader
    // that cut the record at 80 columns would miss it and store the default of 1, which the check
    // would notice.
    const std::string longline = cubic + "coor Na" + std::string(70, ' ') + "0.0 0.0 0.0 1.6 0.75\n" +
                                 "coor Cl 0.5 0.5 0.5 1.2\n";

    // Several rows test both sides of a limit. Three angles of 119 add up to 357, just below the
    // 360 at which the corner goes flat, and pass; three of 150 add up to 450 and fail. An
    // occupancy of 0 is accepted while -0.5 is not.
    const std::vector<ErrCase> cases = {
        {"cell with five numbers", "", "cellfive.pha", 0,
         "Error in .pha file :@ Directive :cell 5.6402 5.6402 5.6402 90 90", nullptr},
        {"three-letter atom type", "", "threeletter.pha", 0, "Directive :coor Nax 0 0 0 1.6", nullptr},
        {"content ends in a symbol", "", "contnonumber.pha", 0, "Directive :cont si 3 o", nullptr},
        {"unknown word with a text rest", "", "unknownword.pha", 0, "Directive :end of the file", nullptr},
        {"content only", "", "amorphous.pha", 0, "",
         [] {
             EXPECT_EQ(phatomcount[1], 0);
             int natoms = -1, n = 1;
             ldcoord(natoms, n);
             EXPECT_EQ(natoms, 0);
         }},
        {"isotope with X-rays is ignored", "", "isotxray.pha", 0, "",
         [] {
             int n = 1;
             ldcontent(n);
             EXPECT_FLOAT_EQ(cellcont.e(2).c, belvoro().at("cl").num(3, 3)); // the X-ray constant c
         }},
        {"isotope of an element not in the phase", cubic + "coor na 0 0 0 1\ncoor cl .5 .5 .5 1\nisot k 3.7\n",
         nullptr, 1, "Atom type k not expected. Check isotope directive in the input phase # 1", nullptr},
        {"two-letter type and four numbers", cubic + "coor na 0 0 0 1.6\ncoor cl 0.5 0.5 0.5 1.2 0.5\n", nullptr, 0,
         "",
         [] {
             // The first record has no fifth number and gets occupancy 1. The second has 0.5, so
             // its four sites count as 4 x 0.5 = 2 chlorine atoms.
             int natoms = 0, n = 1;
             ldcoord(natoms, n);
             EXPECT_DOUBLE_EQ(atomtab.par(1, 5), 1.0);
             EXPECT_DOUBLE_EQ(atomtab.par(2, 5), 0.5);
             expectcounts(storedcounts(1), {{"na", 4.0}, {"cl", 2.0}}, "occupancy");
         }},
        {"a long record is read whole", longline, nullptr, 0, "",
         [] {
             int natoms = 0, n = 1;
             ldcoord(natoms, n);
             EXPECT_DOUBLE_EQ(atomtab.par(1, 5), 0.75);
         }},
        {"element missing from the form-factor file", cubic + "coor xx 0 0 0 1\n", nullptr, 0,
         "Required form factor not found", nullptr},
        {"no cell", "space F m -3 m\ncoor na 0 0 0 1\n", nullptr, 0, "No cell parameters supplied for phase # 1",
         nullptr},
        {"no space group", "cell 5.64 5.64 5.64 90 90 90\ncoor na 0 0 0 1\n", nullptr, 0,
         "No space group symbol supplied for phase # 1", nullptr},
        {"no content, no atoms", cubic + "z 4\n", nullptr, 0, "No coordinates supplied for phase # 1", nullptr},
        {"a rejected symbol", "cell 5 5 5 90 90 90\nspace Q 2 2 2\ncoor na 0 0 0 1\n", nullptr, 0,
         "Directive :space Q 2 2 2", nullptr},
        {"401 atoms", manyatoms, nullptr, 0, "Too many atoms in phase # 1 (at most 400)", nullptr},
        {"21 elements from atoms", manyelements, nullptr, 0, "Too many element types in phase # 1 (at most 20)",
         nullptr},
        {"21 content pairs", manypairs, nullptr, 0, "Too many element types in phase # 1 (at most 20)", nullptr},
        // cells that span no volume, and negative amounts
        {"an angle of 0", "cell 3.248734 3.248734 5.204844 90 0 120\nspace P 63/m m c\ncoor zn 0 0 0 1\n", nullptr, 0,
         "Directive :cell 3.248734 3.248734 5.204844 90 0 120", nullptr},
        {"angles that close no cell", "cell 5 5 5 150 150 150\nspace P 1\ncoor na 0 0 0 1\n", nullptr, 0,
         "Directive :cell 5 5 5 150 150 150", nullptr},
        {"a zero edge", "cell 5 0 5 90 90 90\nspace P 1\ncoor na 0 0 0 1\n", nullptr, 0,
         "Directive :cell 5 0 5 90 90 90", nullptr},
        {"an angle of 180", "cell 5 5 5 90 180 90\nspace P 1\ncoor na 0 0 0 1\n", nullptr, 0,
         "Directive :cell 5 5 5 90 180 90", nullptr},
        {"a flat but valid cell", "cell 5 5 5 119 119 119\nspace P 1\ncoor na 0 0 0 1\n", nullptr, 0, "", nullptr},
        {"a negative amount", "cell 5 5 5 90 90 90\nspace P 1\nz 1\ncont Ca -4 F 8\n", nullptr, 0,
         "Directive :cont Ca -4 F 8", nullptr},
        {"a negative occupancy", cubic + "coor na 0 0 0 1\n> a remark\ncoor cl 0.5 0.5 0.5 1.2 -0.5\n", nullptr, 0,
         "Error in .pha file :@ line 5: negative occupancy. Directive :coor cl 0.5 0.5 0.5 1.2 -0.5", nullptr},
        {"an empty site", cubic + "coor na 0 0 0 1\ncoor cl 0.5 0.5 0.5 1.2 0\n", nullptr, 0, "", nullptr},
        {"20 content pairs", twenty, nullptr, 0, "",
         [] {
             // The checks are lambdas without a test object; they can call storedcounts because it
             // is static.
             const auto got = Rdphase::storedcounts(1);
             EXPECT_EQ(got.size(), 20u);
             EXPECT_DOUBLE_EQ(got.at("ca"), 2.0);
         }},
    };
    for (const ErrCase& c : cases) {
        SCOPED_TRACE(c.title);
        openbsf();
        datasettings.neutron = c.neutron;
        const std::string path = c.fixture ? kPhases + c.fixture : file("case.pha", c.text).string();
        int status = 0;
        const std::string l = run({path}, status);
        const auto boxes = boxesof(l);
        if (c.message.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
        } else {
            EXPECT_EQ(status, -1);
            std::string msg = c.message;
            if (const auto at = msg.find('@'); at != std::string::npos) msg.replace(at, 1, path);
            bool found = false;
            // One matching error box is enough; other boxes may stand beside it. The whole listing
            // is printed when none matches.
            for (const Box& b : boxes) found = found || (b.banner == "ERROR" && holds(b, msg));
            EXPECT_TRUE(found) << l;
        }
        if (c.check) c.check();
    }
    datasettings.neutron = 0;
}

// A missing cell or space group is reported for every phase; a file that
// cannot be opened ends the reading.
TEST_F(Rdphase, GapsOfEveryPhaseAreListedOpenErrorEnds)
{
    const auto nocell = file("nocell.pha", "space F m -3 m\ncoor na 0 0 0 1\n").string();
    const auto nosym = file("nosym.pha", "cell 5 5 5 90 90 90\ncoor na 0 0 0 1\n").string();
    int status = 0;
    // A good phase stands between the two bad ones, and both gaps must be reported: the first must
    // not stop the reading, and the phase numbers 1 and 3 must be those of the files.
    std::string l = run({nocell, kPhases + "halite.pha", nosym}, status);
    EXPECT_EQ(status, -1);
    auto boxes = boxesof(l);
    ASSERT_EQ(boxes.size(), 2u) << l;
    EXPECT_TRUE(holds(boxes[0], "No cell parameters supplied for phase # 1"));
    EXPECT_TRUE(holds(boxes[1], "No space group symbol supplied for phase # 3"));

    l = run({(dir / "absent.pha").string(), kPhases + "halite.pha"}, status);
    EXPECT_EQ(status, -1);
    boxes = boxesof(l);
    ASSERT_EQ(boxes.size(), 1u);
    // The user reads what failed, on which file and why; the code stays in the listing.
    const std::string absent = (dir / "absent.pha").string();
    EXPECT_TRUE(holds(boxes[0], "Cannot open the phase file " + absent + ": No such file or directory"));
    EXPECT_FALSE(holds(boxes[0], "code")) << boxes[0].text;
    EXPECT_NE(l.find(" *** error ***  open error, code =    2 file is " + absent + "\n"), std::string::npos);
    // The second file is a good one, so the absence of its section shows that the reading ended at
    // the file that could not be opened.
    EXPECT_EQ(l.find("Information about phase #   2"), std::string::npos);
}

// A phase file gives no atom labels: labels left in the atom table by an
// earlier phase never reach list 15.
TEST_F(Rdphase, StoredAtomsCarryBlankLabels)
{
    for (int i = 1; i <= 3; ++i) atomtab.label(i) = "Old" + std::to_string(i);
    int status = 0;
    const std::string l =
        run({file("nacl.pha", "cell 5.64 5.64 5.64 90 90 90\nspace F m -3 m\ncoor na 0 0 0 1\ncoor cl .5 .5 .5 1\n")
                 .string()},
            status);
    ASSERT_EQ(status, 0) << l;
    // The table is spoiled a second time between storing and loading. The blanks found afterwards
    // must therefore come from list 15, not from labels that the run left in memory.
    for (int i = 1; i <= 3; ++i) atomtab.label(i) = "Stale";
    int natoms = 0, n = 1;
    ldcoord(natoms, n);
    ASSERT_EQ(natoms, 2);
    for (int i = 1; i <= natoms; ++i) EXPECT_EQ(atomtab.label(i), std::string(8, ' ')) << i;
}

TEST(Rdcontents, Pairs)
{
    struct Case {
        std::string line;
        int count;
        std::vector<std::string> symbols;
        std::vector<double> numbers;
    };
    // The result is the number of pairs, 0 for an empty line and -1 for a malformed one: a symbol
    // without a number, a word in place of a number, or a number with an exponent. Symbols come
    // back exactly two characters wide, so "calcium" is cut to "ca" and "o" is filled up to "o ".
    const std::vector<Case> cases = {
        {"si 3 o 6", 2, {"si", "o "}, {3, 6}},
        {"  fe   2.5  ", 1, {"fe"}, {2.5}},
        {"calcium 4", 1, {"ca"}, {4}},
        {"", 0, {}, {}},
        {"si 3 o", -1, {}, {}},
        {"si", -1, {}, {}},
        {"si x o 6", -1, {}, {}},
        {"si 1e3", -1, {}, {}},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        std::vector<std::string> s;
        std::vector<double> n;
        EXPECT_EQ(rdcontents(line, s, n), c.count) << c.line;
        // After -1 the two vectors are not looked at, so nothing is laid down about what they hold
        // then.
        if (c.count >= 0) {
            EXPECT_EQ(s, c.symbols) << c.line;
            EXPECT_EQ(n, c.numbers) << c.line;
        }
    }
    // The helper itself has no upper limit. The bound of 20 element types belongs to the reading
    // of a phase, where 21 pairs give an error.
    std::string many;
    for (int i = 0; i < 25; ++i) many += "o 1 ";
    std::vector<std::string> s;
    std::vector<double> n;
    EXPECT_EQ(rdcontents(many, s, n), 25);
}

TEST(Symfield, CubicMinusThreeAndCase)
{
    // The minus sign goes only where the 3 is the second part after the lattice letter, as in the
    // cubic "F M -3 M" and "p a -3". In "r -3 c" it comes first and stays. Screw axes such as 41
    // keep their digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"F M -3 M", "f m 3 m         "},
        {"p a -3", "p a 3           "},
        {"r -3 c", "r -3 c          "},
        {"i 41/a m d", "i 41/a m d      "},
        {"P 32 2 1", "p 32 2 1        "},
    };
    for (const auto& [in, out] : cases) {
        std::array<char, 16> s{};
        // Padding first and cutting afterwards gives exactly 16 characters for any input, as the
        // fixed array needs.
        const std::string padded = (in + std::string(16, ' ')).substr(0, 16);
        std::copy(padded.begin(), padded.end(), s.begin());
        symfield(s);
        EXPECT_EQ(std::string(s.begin(), s.end()), out) << in;
    }
}

TEST(Shellsrt, AscendingWithCompanions)
{
    // The lengths include the empty and the single-entry case, powers of two and their neighbours,
    // where an error in the gap sequence of a shell sort would most likely show.
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33}) {
        std::vector<double> keys(static_cast<std::size_t>(n));
        std::vector<int> comp(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The keys look disordered but are the same in every run: i = 0 gives 11 - 7.5 = 3.5
            // and i = 1 gives 48 mod 23 - 7.5 = -5.5. They repeat after 23 entries, so the run
            // with 33 also has equal keys.
            keys[static_cast<std::size_t>(i)] = static_cast<double>((i * 37 + 11) % 23) - 7.5;
            comp[static_cast<std::size_t>(i)] = i;
        }
        const auto original = keys;
        shellsrt(keys, comp, n);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << n;
        // The companions must still be the numbers 0 to n - 1, each once. The loop after that uses
        // them as indices into the unsorted keys and so proves that every key moved together with
        // its companion.
        std::vector<int> seen = comp;
        std::sort(seen.begin(), seen.end());
        std::vector<int> all(static_cast<std::size_t>(n));
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(seen, all) << n;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(keys[static_cast<std::size_t>(i)], original[static_cast<std::size_t>(comp[static_cast<std::size_t>(i)])]);
    }
    // Only the first n entries take part.
    std::vector<double> keys = {3, 2, 1, 0};
    std::vector<int> comp = {0, 1, 2, 3};
    // The fourth key is the smallest of all and still stays last, because n is 3.
    shellsrt(keys, comp, 3);
    EXPECT_EQ(keys, (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(comp, (std::vector<int>{2, 1, 0, 3}));
}
