// CIF import: the phase files written for the fixture CIFs (those of the
// ICSD and CSD layouts byte for byte as committed), the settings the import
// writes or moves to, the agreement with gemmi's reading of the same files,
// the refusals that write nothing, and the question before a file is replaced.

#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "datain/cifimport.hpp"
#include "datain/datadir.hpp"
#include "records/phasenames.hpp"
#include "datain/rdphase.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>
#include <gemmi/small.hpp>
#include <gemmi/symmetry.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VARDEL_SOURCE_DIR) / "tests" / "fixtures" / "cif";
// The shared folder beside the checkout (or beside its worktree folder).
const fs::path kStructures = [] {
    const fs::path beside = fs::path(VARDEL_SOURCE_DIR) / ".." / "shared" / "data" / "structures";
    // If neither place has the folder this second path is still the value; the test that uses it
    // checks that it exists and skips itself if not.
    return fs::exists(beside) ? beside : fs::path(VARDEL_SOURCE_DIR) / ".." / ".." / "shared" / "data" / "structures";
}();

// Which reader import calls, rdicsdcif or rdcsdcif.
enum class Src { icsd, csd };

using runhelp::linesof;
using runhelp::Scratch;
using runhelp::writefile;

// Files ending in .part are collected too, so a half-written output left behind makes the
// comparisons with the expected names fail.
std::set<std::string> phasefilesin(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pha" || e.path().extension() == ".part")
            names.insert(e.path().filename().string());
    return names;
}

struct Outcome {
    int written = 0;
    int status = 0;
    std::string errtext;
    Cifimported done;
};

// Calls the chosen reader and keeps what it gives back. Without a replace function nobody can be
// asked, and a phase file that already exists makes the import fail. The status starts at 0
// because a reader leaves it alone when there is no error.
Outcome import(Src src, const fs::path& outdir, const fs::path& cif, const Cifreplace& replace = {})
{
    Outcome r;
    r.written = src == Src::icsd ? rdicsdcif(outdir.string(), cif.string(), r.status, r.errtext, &r.done, replace)
                                 : rdcsdcif(outdir.string(), cif.string(), r.status, r.errtext, &r.done, replace);
    return r;
}

// Opened as binary so that the comparison is byte for byte, line ends included.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A written phase file as the data step's phase reader stores it: the cell
// of list 1, the operators (with centrings) of the group of list 2, Z, the
// atoms and the cell contents of list 3. The reader's listing and structure
// file go to a scratch directory.
struct Phase {
    int status = 0;
    std::vector<double> cell;
    std::set<std::vector<int>> ops; // rotation rows and translation in 24ths
    // Stays -1 if the file could not be read, which no expected Z equals.
    int z = -1;
    struct Atom {
        std::string type;
        double x, y, z, b, occ;
    };
    std::vector<Atom> atoms;
    std::map<std::string, double> contents; // element (lower case) -> atoms in the cell
};

// Turns an operator into twelve integers that can be compared exactly: nine of the rotation, then
// the translation in 24ths. C++ keeps the sign in %, so 24 is added before the second one: -1/4
// becomes -6 and then 18. With a centring, 1/3 + 2/3 is 8 + 16 and wraps to 0.
std::vector<int> opkey(const int (&r)[3][3], const double (&t)[3], const std::array<int, 3>& centring)
{
    std::vector<int> key;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) key.push_back(r[i][j]);
    for (int i = 0; i < 3; ++i) key.push_back(((static_cast<int>(std::lround(t[i] * 24)) + centring[i]) % 24 + 24) % 24);
    return key;
}

// The centring vectors in 24ths, so 12 is a half, and 16, 8, 8 stands for 2/3, 1/3, 1/3 of the
// hexagonal cell. The letter must be lower case; whatever is not listed counts as primitive.
std::vector<std::array<int, 3>> centringsof(char lattice)
{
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

// Works through the program's shared stores and units 6 and 30, so two calls cannot overlap. The
// units are closed and the structure file reset before returning, which leaves the next call a
// clean start and happens before the scratch directory goes.
Phase readphase(const fs::path& p)
{
    Phase ph;
    Scratch work;
    recio::closeunit(6);
    recio::openunit(6, (work.path() / "listing.out").string(), recio::Status::unknown, recio::Form::formatted);
    bsfreset();
    // The structure file has to be open on unit 30 before bsfstart, and the start comes before
    // rdphase, which stores the phase in it.
    recio::openunit(30, (work.path() / "mix.bin").string(), recio::Status::unknown, recio::Form::unformatted,
                    recio::Access::direct, recio::kRecordBytes);
    bsfstart(true);
    // The defaults come first, as they would overwrite the form factor file, the wavelength and
    // the phase name set after them.
    datadefaults();
    instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
    wavecount.lambda1 = 1.540598;
    phasefiles.count = 1;
    phasefiles.name[1] = p.string();
    rdphase(ph.status);
    if (ph.status == 0) {
        ldcell(1);
        // The six cell values are entries 7 to 12, lengths before angles.
        for (int i = 7; i <= 12; ++i) ph.cell.push_back(phasecell(i));
        int n = 1;
        ldsym(n);
        // The stored operators count from 0, unlike the atoms and element types below, which count
        // from 1. They come without centrings, so each is combined with the centring vectors of
        // the lattice letter, and the set drops repeats.
        for (int k = 0; k < symops.count; ++k)
            for (const auto& c : centringsof(symops.symbol[0])) ph.ops.insert(opkey(symops.rotation[k], symops.translation[k], c));
        ldcontent(n);
        ph.z = static_cast<int>(cellcont.z);
        for (int e = 1; e <= cellcont.ntypes; ++e) {
            std::string sym = cellcont.e(e).symbol;
            // The symbols are filled up with blanks. For a symbol of blanks alone the search gives
            // npos, npos + 1 is 0, and the whole string is erased.
            sym.erase(sym.find_last_not_of(' ') + 1);
            std::transform(sym.begin(), sym.end(), sym.begin(), [](unsigned char c) { return std::tolower(c); });
            // Adds up, because one element may be present as more than one type.
            ph.contents[sym] += cellcont.e(e).natoms;
        }
        int natoms = 0;
        ldcoord(natoms, n);
        for (int i = 1; i <= natoms; ++i) {
            // The type number is the word without its sign, divided by 100: 203 and -203 both give
            // type 2.
            const int e = std::abs(atomtab.type(i)) / 100;
            ph.atoms.push_back({std::string(rtrim(cellcont.e(e).symbol)), atomtab.par(i, 1), atomtab.par(i, 2),
                                atomtab.par(i, 3), atomtab.b(i), atomtab.par(i, 5)});
        }
    }
    recio::closeunit(30);
    bsfreset();
    recio::closeunit(6);
    return ph;
}

// gemmi's reading of the fixture CIFs, written by tools/make-cif-reference.py.
struct Reference {
    std::string file, block, spacegroup;
    std::vector<double> cell;
    int sgops = 0;
    struct Atom {
        std::string element;
        double x, y, z, occ;
    };
    std::vector<Atom> atoms;
};

// A line starts with a key that tells what follows. "structure" begins a new entry and the other
// keys fill the last one, so it has to come first for each structure.
std::vector<Reference> readreference()
{
    std::vector<Reference> refs;
    for (const std::string& line : linesof(kFixtures / "gemmi_reference.txt")) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "structure") {
            refs.emplace_back();
            in >> refs.back().file >> refs.back().block;
        } else if (key == "cell") {
            // Reads numbers until the line ends; the test that uses them counts on six.
            for (double v; in >> v;) refs.back().cell.push_back(v);
        } else if (key == "spacegroup") {
            // The symbol contains blanks, so the rest of the line is taken whole, without the
            // blanks in front.
            std::getline(in >> std::ws, refs.back().spacegroup);
        } else if (key == "sgops") {
            in >> refs.back().sgops;
        } else if (key == "atom") {
            Reference::Atom a{};
            in >> a.element >> a.x >> a.y >> a.z >> a.occ;
            refs.back().atoms.push_back(a);
        }
    }
    return refs;
}

// The unsigned char matters: tolower is not defined for the negative values a plain char may have.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

// The ICSD and CSD fixtures give the phase files committed beside them, byte
// for byte, one per structure.
TEST(CifImport, DatabaseFixturesGiveTheCommittedPhaseFiles)
{
    struct Case {
        const char* cif;
        Src src;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"icsd_quartz.cif", Src::icsd, {"icsd_quartz.pha"}},
        {"icsd_corundum.cif", Src::icsd, {"icsd_corundum.pha"}},
        {"icsd_two.cif", Src::icsd, {"icsd_two.pha", "icsd_two_01.pha"}},
        {"icsd_three.cif", Src::icsd, {"icsd_three.pha", "icsd_three_01.pha", "icsd_three_02.pha"}},
        {"csd_one.cmf", Src::csd, {"csd_one.pha"}},
        {"csd_two.cmf", Src::csd, {"csd_two.pha", "csd_two_01.pha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cif);
        Scratch out;
        const Outcome r = import(c.src, out.path(), kFixtures / c.cif);
        EXPECT_EQ(r.status, 0) << r.errtext;
        EXPECT_EQ(r.written, static_cast<int>(c.files.size()));
        // The set must match exactly: no file too many, and none left as .part.
        EXPECT_EQ(phasefilesin(out.path()), std::set<std::string>(c.files.begin(), c.files.end()));
        for (const std::string& f : c.files)
            EXPECT_EQ(slurp(out.path() / f), slurp(kFixtures / "expected" / f)) << f;
    }
}

// Every written phase file agrees with gemmi's reading of the same CIF: the
// cell to the rounding of its record, the space group (as the group the
// interpreter builds from the written symbol), the atoms to four decimals.
TEST(CifImport, PhaseFilesAgreeWithGemmiReading)
{
    const std::vector<Reference> refs = readreference();
    ASSERT_FALSE(refs.empty());
    std::map<std::string, int> seen; // structures of each file met so far
    // Holds the output folders for the whole test, because a CIF with several structures is
    // imported once and its phase files are read in later turns of the loop.
    std::map<std::string, Scratch> outdirs;
    for (const Reference& ref : refs) {
        SCOPED_TRACE(ref.file + " " + ref.block);
        const fs::path cif = kFixtures / ref.file;
        const std::string stem = cif.stem().string();
        // Must be asked before outdirs[ref.file] is used, as that creates the entry.
        if (!outdirs.count(ref.file)) {
            const Outcome r = import(cif.extension() == ".cmf" ? Src::csd : Src::icsd, outdirs[ref.file].path(), cif);
            ASSERT_EQ(r.status, 0) << r.errtext;
        }
        // The first structure of a file has no suffix, the second "_01", the third "_02". The
        // fixed zero makes this right for up to ten structures in a file.
        const int k = ++seen[ref.file];
        const std::string suffix = k == 1 ? "" : "_0" + std::to_string(k - 1);
        const Phase ph = readphase(outdirs[ref.file].path() / (stem + suffix + ".pha"));
        ASSERT_EQ(ph.status, 0);

        ASSERT_EQ(ph.cell.size(), 6u);
        // The cell of list 1 is held in single precision.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(ph.cell[i], ref.cell[i], 0.0005 + 1e-4) << "cell " << i;
        EXPECT_EQ(static_cast<int>(ph.ops.size()), ref.sgops) << ref.spacegroup;
        ASSERT_EQ(ph.atoms.size(), ref.atoms.size());
        // Atoms are compared by position, so the phase file must keep the order of the CIF.
        for (std::size_t i = 0; i < ph.atoms.size(); ++i) {
            const Phase::Atom& a = ph.atoms[i];
            const Reference::Atom& e = ref.atoms[i];
            EXPECT_EQ(lower(a.type), lower(e.element));
            EXPECT_NEAR(a.x, e.x, 0.00005 + 1e-6);
            EXPECT_NEAR(a.y, e.y, 0.00005 + 1e-6);
            EXPECT_NEAR(a.z, e.z, 0.00005 + 1e-6);
            EXPECT_NEAR(a.occ, e.occ, 0.00005 + 1e-6);
            // Compared exactly, which is possible because 1.0 has no rounding error even in single
            // precision.
            EXPECT_EQ(a.b, 1.0);
        }
    }
}

namespace {

// gemmi's reading of a CIF block: the symmetry operators (the operator
// loop, else the Hall symbol, else the H-M symbol) and the number of atoms
// of each element in the cell, every site's distinct images times its
// occupancy.
struct Gemmiread {
    std::set<std::vector<int>> ops;
    std::map<std::string, double> contents;
};

// Builds the group from the first source that gives one and then counts atoms by applying its
// operators to the sites. The keys have the same layout as those of opkey, so the two sets can be
// compared directly.
Gemmiread gemmiread(const fs::path& cif)
{
    gemmi::cif::Document doc = gemmi::cif::read_file(cif.string());
    gemmi::cif::Block& block = doc.blocks.at(0);
    std::vector<gemmi::Op> ops;
    // The same loop has a newer and an older name in CIF files; both are looked for.
    for (const char* tag : {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"})
        for (const std::string& xyz : block.find_values(tag)) ops.push_back(gemmi::parse_triplet(gemmi::cif::as_string(xyz)));
    gemmi::GroupOps group;
    // A lone operator can be just x,y,z and says too little about the group, so the symbols are
    // tried instead.
    if (ops.size() > 1) {
        group = gemmi::split_centering_vectors(ops);
    } else if (const std::string* hall = block.find_value("_symmetry_space_group_name_Hall")) {
        group = gemmi::generators_from_hall(gemmi::cif::as_string(*hall).c_str());
        // The Hall symbol gives generators only; without this step the group would lack the
        // products of them.
        group.add_missing_elements();
    } else {
        const std::string* hm = block.find_value("_symmetry_space_group_name_H-M");
        const double alpha = gemmi::cif::as_number(*block.find_value("_cell_angle_alpha"));
        const double gamma = gemmi::cif::as_number(*block.find_value("_cell_angle_gamma"));
        // A symbol such as R -3 c does not tell which axes are used. The angles let gemmi choose
        // between the rhombohedral and the hexagonal setting.
        group = gemmi::find_spacegroup_by_name(gemmi::cif::as_string(*hm), alpha, gamma)->operations();
    }
    Gemmiread out;
    for (const gemmi::Op& op : group.all_ops_sorted()) {
        std::vector<int> key;
        for (const auto& row : op.rot)
            for (int v : row) key.push_back(v / gemmi::Op::DEN);
        for (int t : op.tran) key.push_back(((t * 24 / gemmi::Op::DEN) % 24 + 24) % 24);
        out.ops.insert(key);
    }
    // The question mark makes a column optional. has2 is true only if the column is there and its
    // value is given, so the element falls back to the label and the occupancy to 1.
    for (auto row : block.find("_atom_site_", {"label", "?type_symbol", "fract_x", "fract_y", "fract_z", "?occupancy"})) {
        gemmi::SmallStructure::Site site;
        gemmi::split_element_and_charge(gemmi::cif::as_string(row.has2(1) ? row[1] : row[0]), &site);
        const gemmi::Fractional at(gemmi::cif::as_number(row[2]), gemmi::cif::as_number(row[3]),
                                   gemmi::cif::as_number(row[4]));
        std::vector<gemmi::Fractional> images;
        for (const gemmi::Op& op : group.all_ops_sorted()) {
            const std::array<double, 3> p = op.apply_to_xyz({at.x, at.y, at.z});
            // Folds the image into the cell, so that its coordinates lie from 0 up to 1.
            const gemmi::Fractional f(p[0] - std::floor(p[0]), p[1] - std::floor(p[1]), p[2] - std::floor(p[2]));
            auto near = [&](const gemmi::Fractional& g) {
                // Distance across the cell border: 0.9999 and 0.0001 differ by 0.9998, less the
                // nearest whole number that is 0.0002, and they count as the same place.
                auto d = [](double a, double b) { return std::abs(a - b - std::round(a - b)); };
                return d(f.x, g.x) < 1e-3 && d(f.y, g.y) < 1e-3 && d(f.z, g.z) < 1e-3;
            };
            // A site on a symmetry element is carried onto itself by some operators. Keeping
            // distinct images makes their number the multiplicity of the site.
            if (std::none_of(images.begin(), images.end(), near)) images.push_back(f);
        }
        const double occ = row.has2(5) ? gemmi::cif::as_number(row[5]) : 1.0;
        // Summed over the sites of an element: a site with four images and occupancy 0.5 adds 2
        // atoms.
        out.contents[lower(site.element.name())] += static_cast<double>(images.size()) * occ;
    }
    return out;
}

// Whether `to` is the group `from` with its origin moved by a multiple of
// 1/8 of the cell edges: x' = x + s takes (R, t) to (R, t + s - R s).
bool originmoved(const std::set<std::vector<int>>& from, const std::set<std::vector<int>>& to)
{
    // Shifts are in 24ths like the translations, so steps of 3 are eighths of an edge, eight along
    // each axis and 512 in total.
    for (int sx = 0; sx < 24; sx += 3)
        for (int sy = 0; sy < 24; sy += 3)
            for (int sz = 0; sz < 24; sz += 3) {
                const int sh[3] = {sx, sy, sz};
                std::set<std::vector<int>> moved;
                for (std::vector<int> op : from) {
                    for (int i = 0; i < 3; ++i) {
                        // For the inversion at the origin, t = 0 and a shift of 3, this gives 0 +
                        // 3 + 3 = 6: the translation becomes a quarter of the edge.
                        int t = op[9 + i] + sh[i];
                        for (int j = 0; j < 3; ++j) t -= op[3 * i + j] * sh[j];
                        op[9 + i] = ((t % 24) + 24) % 24;
                    }
                    moved.insert(op);
                }
                // The whole sets must agree under one common shift; operators that match under
                // different shifts do not make the same group.
                if (moved == to) return true;
            }
    return false;
}

} // namespace

// Every CIF file of the round robin's structures imports, and the data step
// on the written phase file lists the operators and the cell contents of
// gemmi's reading of the same file.
TEST(CifImport, SharedStructuresImportAsGemmiReadsThem)
{
    if (!fs::exists(kStructures)) GTEST_SKIP() << kStructures << " is absent";
    int files = 0;
    for (const auto& e : fs::directory_iterator(kStructures)) {
        if (e.path().extension() != ".cif") continue;
        ++files;
        SCOPED_TRACE(e.path().filename().string());
        Scratch out;
        const Outcome r = import(Src::icsd, out.path(), e.path());
        ASSERT_EQ(r.status, 0) << r.errtext;
        // The files in this folder are expected to hold one structure each, so the phase file has
        // the plain stem as its name.
        ASSERT_EQ(r.written, 1);
        const Phase ph = readphase(out.path() / (e.path().stem().string() + ".pha"));
        ASSERT_EQ(ph.status, 0);
        const Gemmiread ref = gemmiread(e.path());
        // The operators are the CIF's own, or (origin choice 1 given) the
        // same group with its origin moved to the centre of symmetry.
        EXPECT_TRUE(ph.ops == ref.ops || originmoved(ref.ops, ph.ops)) << ph.ops.size() << " operators";
        // Equal numbers of elements are required first; an element missing from the phase file
        // would then make at() throw below.
        ASSERT_EQ(ph.contents.size(), ref.contents.size());
        for (const auto& [element, count] : ref.contents) EXPECT_NEAR(ph.contents.at(element), count, 0.01) << element;
    }
    // Without this the test would pass on a folder that holds no CIF.
    EXPECT_GT(files, 0);
}

// CIF files as crystallographers have them: the records written, in the
// setting the phase file can name.
TEST(CifImport, SettingsAndLayoutsOfOtherSources)
{
    struct Case {
        const char* cif;
        std::vector<std::string> lines;
        std::vector<std::string> defaultb; // atoms given B = 1.0
    };
    // The lines are the complete phase files in order. The order is part of what is tested: the z
    // record stands before the cell for cod_order.cif and after it for pbnm.cif.
    const Case cases[] = {
        // COD order: angles before lengths, the name after the cell; the calc row is left out.
        {"cod_order.cif", {"Title  rutile", "z  2", "cell     4.594    4.594    2.959   90.000  90.000  90.000", "space p 42/m n m",
          "Coord ti   0.0000  0.0000  0.0000  0.5369  1.0000", "Coord o    0.3048  0.3048  0.0000  0.6396  1.0000"}, {}},
        // Element from the label, U_iso as B; O1 has none.
        {"noflag_uiso.cif", {"Title  zincite", "cell     3.250    3.250    5.207   90.000  90.000 120.000", "space p 63 m c",
          "Coord zn   0.3333  0.6667  0.0000  0.5606", "Coord o    0.3333  0.6667  0.3821  1.0000"}, {"O1"}},
        {"r3c_hexagonal.cif", {"Title  corundum", "cell     4.759    4.759   12.991   90.000  90.000 120.000", "space r -3 c",
          "Coord al   0.0000  0.0000  0.3522  0.1900  1.0000", "Coord o    0.3062  0.0000  0.2500  0.2100  1.0000"}, {}},
        {"origin2.cif", {"Title  silicon", "cell     5.431    5.431    5.431   90.000  90.000  90.000", "space f d 3 m",
          "Coord si   0.1250  0.1250  0.1250  0.4600"}, {}},
        // Unique axis c moved to b: a' = b, b' = c, c' = a, beta' = gamma.
        {"monoclinic_c.cif", {"Title  test c-unique", "cell     6.200    7.300    5.100   90.000  99.230  90.000", "space p 21/a",
          "Coord ca   0.2000  0.3000  0.1000  0.5000", "Coord o    0.1500  0.0500  0.4000  0.8000"}, {}},
        // B from the anisotropic loop's equivalent.
        {"pbnm.cif", {"Title  o4 pb s", "cell     6.959    8.482    5.398   90.000  90.000  90.000", "z  4", "space p b n m",
          "Coord pb   0.1667  0.1879  0.2500  1.4836", "Coord s    0.1842  0.4367  0.7500  0.7377",
          "Coord o    0.0960  0.5920  0.7500  1.8715", "Coord o    0.0430  0.3060  0.7500  1.7557",
          "Coord o    0.3090  0.4180  0.9740  1.3383"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cif);
        Scratch out;
        const Outcome r = import(Src::icsd, out.path(), kFixtures / c.cif);
        ASSERT_EQ(r.status, 0) << r.errtext;
        const fs::path pha = out.path() / (fs::path(c.cif).stem().string() + ".pha");
        EXPECT_EQ(linesof(pha), c.lines);
        // Checked before files[0] is used.
        ASSERT_EQ(r.done.files.size(), 1u);
        EXPECT_EQ(r.done.files[0].defaultb, c.defaultb);
        // The text alone does not prove a usable file, so the data step's reader has to accept it
        // as well.
        EXPECT_EQ(readphase(pha).status, 0);
    }
}

namespace {

// A one-structure CIF around the given symmetry and atom text.
std::string smallcif(const std::string& symmetry, const std::string& atoms, const std::string& cell = "5 5 5 90 90 90")
{
    // The six numbers are handed out as words, not converted, so a text such as "19912." reaches
    // the CIF exactly as the test wrote it.
    std::istringstream in(cell);
    // These seven characters are what the refusal cases cut off with substr(7) to put another
    // block name in front.
    std::string out = "data_t\n";
    for (const char* name : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                             "_cell_angle_beta", "_cell_angle_gamma"}) {
        std::string v;
        in >> v;
        out += std::string(name) + " " + v + "\n";
    }
    // The atom text has to supply five values a row in this order: label, type symbol, x, y, z.
    return out + symmetry + "\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                            "_atom_site_fract_y\n_atom_site_fract_z\n" + atoms + "\n";
}

} // namespace

// Settings that are moved: the records of the group, cell and atom written.
TEST(CifImport, SettingsMovedToOnesThePhaseFileNames)
{
    struct Case {
        const char* what;
        std::string cif;
        std::vector<std::string> tail; // the records after the title
    };
    // The numbers can be checked by hand. For F d -3 m, 0 less 1/8 is -0.125, brought back into
    // the cell as 0.875. For R -3 c, a is 2 x 5.128 x sin(27.64) = 4.758, and an atom with x = y =
    // z lies on the threefold axis at 0, 0, 0.352. For I 41/a m d, z is 0.2081 - 0.125 = 0.0831.
    const Case cases[] = {
        {"origin choice 1 moves to the centre of symmetry", smallcif("_symmetry_space_group_name_H-M 'F d -3 m:1'", "Si1 Si 0 0 0", "5.43 5.43 5.43 90 90 90"), {"cell     5.430    5.430    5.430   90.000  90.000  90.000", "space f d 3 m",
          "Coord si   0.8750  0.8750  0.8750  1.0000"}},
        {"rhombohedral axes move to hexagonal ones", smallcif("_symmetry_space_group_name_H-M 'R -3 c :R'", "Al1 Al 0.352 0.352 0.352", "5.128 5.128 5.128 55.28 55.28 55.28"), {"cell     4.758    4.758   12.991   90.000  90.000 120.000", "space r -3 c",
          "Coord al   0.0000  0.0000  0.3520  1.0000"}},
        {"a moved atom comes back into the cell", smallcif("_symmetry_space_group_name_H-M 'I 41/a m d:1'", "O1 O 0 0 0.2081", "3.785 3.785 9.514 90 90 90"),
         {"cell     3.785    3.785    9.514   90.000  90.000  90.000", "space i 41/a m d",
          "Coord o    0.0000  0.2500  0.0831  1.0000"}},
        {"Hall symbol", smallcif("_symmetry_space_group_name_Hall '-P 2ybc'", "Ca1 Ca 0.1 0.2 0.3", "5 6 7 90 100 90"), {"cell     5.000    6.000    7.000   90.000 100.000  90.000", "space p 21/c",
          "Coord ca   0.1000  0.2000  0.3000  1.0000"}},
        {"ICSD's origin letter Z", smallcif("_symmetry_space_group_name_H-M 'F d -3 m Z'", "Si1 Si 0.125 0.125 0.125", "5.43 5.43 5.43 90 90 90"), {"cell     5.430    5.430    5.430   90.000  90.000  90.000", "space f d 3 m",
          "Coord si   0.1250  0.1250  0.1250  1.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        writefile(dir.path() / "t.cif", c.cif);
        const Outcome r = import(Src::icsd, dir.path(), dir.path() / "t.cif");
        ASSERT_EQ(r.status, 0) << r.errtext;
        std::vector<std::string> lines = linesof(dir.path() / "t.pha");
        ASSERT_FALSE(lines.empty());
        // The title is the same for these small files and is not what the cases are about.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.tail);
        EXPECT_EQ(readphase(dir.path() / "t.pha").status, 0);
    }
}

// A refused import writes nothing: the message names the file, the line
// and the fault.
TEST(CifImport, RefusalsWriteNothing)
{
    std::string many;
    // One atom more than the limit, with the limit taken from the program, while the expected
    // message below spells it out as 400.
    for (int i = 1; i <= kMaxPhaseAtoms + 1; ++i) many += "C" + std::to_string(i) + " C 0.1 0.2 0." + std::to_string(i) + "\n";
    const std::string p1 = "_symmetry_space_group_name_H-M 'P 1'";
    struct Case {
        const char* what;
        std::string cif;
        const char* errline; // text of the line the message names, nullptr for none
        const char* reason;
    };
    // The text of errline shows where a fault is reported. A single bad value names its own row. A
    // cell that is wrong as a whole, or has a length out of range, names the last cell line, which
    // is gamma here. A fault of the atom list as a whole names the line of _atom_site_fract_x.
    // Where something is missing there is no line to name.
    const Case cases[] = {
        // A loop without values is no CIF: gemmi's message says so.
        {"an atom loop with no rows", smallcif(p1, "") + "_cell_formula_units_Z 1\n", "loop_",
         "Wrong number of values in the loop"},
        {"only calculated and dummy atoms",
         "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n" + p1 +
             "\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "_atom_site_calc_flag\nH1 0.1 0.1 0.1 calc\nQ1 0.2 0.2 0.2 dum\n",
         "_atom_site_fract_x", "no atoms"},
        {"more atoms than a phase holds", smallcif(p1, many), "_atom_site_fract_x", "at most 400"},
        {"a cell length missing", "data_t\n_cell_length_a 5\n_cell_length_c 5\n" + p1 + "\n", nullptr, "_cell_length_b missing"},
        {"a cell that spans no volume", smallcif(p1, "C1 C 0 0 0", "5 5 5 90 90 0"), "_cell_angle_gamma 0", "spans no volume"},
        {"a cell length the phase file's field cannot hold", smallcif(p1, "C1 C 0 0 0", "5 5 19912. 90 90 90"),
         "_cell_angle_gamma 90", "outside 0.001 to 9999.999"},
        {"a coordinate unknown", smallcif(p1, "C1 C 0.1 ? 0.3"), "C1 C 0.1 ? 0.3", "not a number"},
        {"a coordinate that fills its field", smallcif(p1, "C1 C 0.1 100.5 0.3"), "C1 C 0.1 100.5 0.3", "outside -9.9999"},
        {"no element in the type symbol", smallcif(p1, "X1 Xyz2+ 0.1 0.2 0.3"), "X1 Xyz2+", "no element"},
        {"a negative occupancy",
         "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n" + p1 +
             "\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "_atom_site_occupancy\nC1 0.1 0.1 0.1 -0.5\n",
         "C1 0.1 0.1 0.1 -0.5", "occupancy"},
        {"a symbol that names no group", smallcif("_symmetry_space_group_name_H-M 'Q 1'", "C1 C 0 0 0"), "'Q 1'",
         "names no space group"},
        {"no symmetry at all", smallcif("", "C1 C 0 0 0"), nullptr, "no space group"},
        {"operators that are no group",
         smallcif("loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/3,-z", "C1 C 0 0 0", "5 6 7 90 100 90"),
         "_symmetry_equiv_pos_as_xyz", "do not form a group"},
        {"an operator that is none", smallcif("loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,q,-z", "C1 C 0 0 0"),
         "-x,q,-z", "is not an operator"},
        {"an operator that stretches an axis", smallcif("loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n2x,y,z", "C1 C 0 0 0"),
         "2x,y,z", "is not an operator"},
        {"a cubic group on a cell that is not cubic",
         smallcif("_symmetry_space_group_name_H-M 'F m -3 m'", "C1 C 0 0 0", "5 5 5.1 90 90 90"), "'F m -3 m'",
         "contradicts the cubic group f m 3 m"},
        {"Z that is no whole number", smallcif(p1, "C1 C 0 0 0") + "_cell_formula_units_Z 2.5\n",
         "_cell_formula_units_Z 2.5", "Z is not a whole number"},
        {"a block without structure only", "data_t\n_journal_year 2000\n", nullptr, "no data block"},
        {"the third structure fails: nothing of the first two is written",
         smallcif(p1, "C1 C 0 0 0") + "data_u\n" + smallcif(p1, "C1 C 0 0 0").substr(7) + "data_v\n" +
             smallcif(p1, "C1 C 0 ? 0").substr(7),
         "C1 C 0 ? 0", "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        const fs::path cif = dir.path() / "t.cif";
        writefile(cif, c.cif);
        // A folder of its own for the output, so that whatever appears in it comes from the
        // import.
        fs::create_directory(dir.path() / "out");
        const Outcome r = import(Src::icsd, dir.path() / "out", cif);
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.written, 0);
        EXPECT_TRUE(phasefilesin(dir.path() / "out").empty());
        EXPECT_NE(r.errtext.find("Error in CIF file " + cif.string()), std::string::npos) << r.errtext;
        EXPECT_NE(r.errtext.find(c.reason), std::string::npos) << r.errtext;
        if (c.errline) {
            // The last line holding the text: the failing structure comes last.
            int line = 0;
            std::istringstream in(c.cif);
            int n = 0;
            // The condition ++n also counts the line; it is true from the first line on, as n is
            // then 1. Lines therefore count from 1, like those in the message.
            for (std::string l; std::getline(in, l);)
                if (++n && l.find(c.errline) != std::string::npos) line = n;
            EXPECT_NE(r.errtext.find(", line " + std::to_string(line) + " ("), std::string::npos) << r.errtext;
            EXPECT_NE(r.errtext.find(c.errline), std::string::npos) << r.errtext;
        }
    }
}

// A CIF that is no CIF: gemmi's message names the file and the line.
TEST(CifImport, SyntaxErrorNamesFileAndLine)
{
    Scratch dir;
    // The loop has two columns and three values, so its last row is incomplete.
    writefile(dir.path() / "t.cif", "data_t\n_cell_length_a 5\nloop_\n_atom_site_label\n_atom_site_fract_x\nA 1\nB\n");
    const Outcome r = import(Src::icsd, dir.path(), dir.path() / "t.cif");
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.errtext.find((dir.path() / "t.cif").string()), std::string::npos) << r.errtext;
    EXPECT_TRUE(phasefilesin(dir.path()).empty());
}

// An existing phase file is replaced only after a yes; No, and an import
// nobody can be asked about, keep it byte for byte and write nothing.
TEST(CifImport, ExistingPhaseFileIsReplacedOnlyAfterAsking)
{
    // Different from what the import would write, so both a replacement and an unwanted change
    // show in the bytes.
    const std::string old = "Title  edited by hand\ncell 4.9 4.9 5.4 90 90 120\nspace p 32 2 1\nCoord si 0.47 0 0 0.61\n";
    struct Case {
        const char* what;
        int answer; // -1 no question possible, 0 No, 1 Yes
        int status;
        bool replaced;
    };
    const Case cases[] = {
        {"No keeps the file", 0, 0, false},
        {"Yes replaces it", 1, 0, true},
        {"without a question the file stays and the import is refused", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        writefile(dir.path() / "icsd_two.pha", old);
        std::vector<std::string> asked;
        Cifreplace replace;
        if (c.answer >= 0) {
            // The import hands over the paths that already exist and takes true as leave to
            // replace them. The list is kept so that the question itself can be checked.
            replace = [&](const std::vector<std::string>& existing) {
                asked = existing;
                return c.answer == 1;
            };
        }
        const Outcome r = import(Src::icsd, dir.path(), kFixtures / "icsd_two.cif", replace);
        EXPECT_EQ(r.status, c.status) << r.errtext;
        if (c.answer >= 0) {
            // Two files are to be written, but only the one that exists is asked about.
            EXPECT_EQ(asked, std::vector<std::string>{(dir.path() / "icsd_two.pha").string()});
        }
        if (c.replaced) {
            EXPECT_EQ(r.written, 2);
            EXPECT_EQ(slurp(dir.path() / "icsd_two.pha"), slurp(kFixtures / "expected" / "icsd_two.pha"));
            EXPECT_EQ(phasefilesin(dir.path()), (std::set<std::string>{"icsd_two.pha", "icsd_two_01.pha"}));
        } else {
            // No stops the whole import: icsd_two_01.pha, which was not in the way, is not written
            // either. The status is still 0, since an answer is no error; only the case without a
            // question gives -1.
            EXPECT_EQ(r.written, 0);
            EXPECT_EQ(slurp(dir.path() / "icsd_two.pha"), old);
            EXPECT_EQ(phasefilesin(dir.path()), std::set<std::string>{"icsd_two.pha"});
            EXPECT_EQ(r.done.kept, std::vector<std::string>{(dir.path() / "icsd_two.pha").string()});
        }
        if (c.status == -1) {
            EXPECT_NE(r.errtext.find("icsd_two.pha"), std::string::npos) << r.errtext;
        }
    }
}

TEST(CifImport, SummaryNamesFilesAtomsAndDefaultB)
{
    Scratch dir;
    const Outcome two = import(Src::icsd, dir.path(), kFixtures / "icsd_two.cif");
    ASSERT_EQ(two.status, 0) << two.errtext;
    // The folder in the text is the one passed in, "/d", not the one written to. This keeps the
    // temporary path out of the expected sentence.
    EXPECT_EQ(cifsummary(two.done, "/d"),
              "2 phase file(s) written in /d: icsd_two.pha (2 atoms), icsd_two_01.pha (2 atoms). B = 1.0 where "
              "the CIF gives none: icsd_two.pha Na1 Cl1; icsd_two_01.pha Ti1 O1");
    const Outcome ten = import(Src::icsd, dir.path(), kFixtures / "noflag_uiso.cif");
    ASSERT_EQ(ten.status, 0) << ten.errtext;
    // Only O1 is named, because the other atom of this file has a displacement value of its own.
    EXPECT_EQ(cifsummary(ten.done, "/d"),
              "1 phase file(s) written in /d: noflag_uiso.pha (2 atoms). B = 1.0 where the CIF gives none: "
              "noflag_uiso.pha O1");
    // Filled in by hand: no files written and two kept. The summary then gives the names without
    // their folder.
    Cifimported kept;
    kept.kept = {"/d/a.pha", "/d/a_01.pha"};
    EXPECT_EQ(cifsummary(kept, "/d"), "Nothing written; the existing phase file(s) kept: a.pha a_01.pha");
}

TEST(CifImport, HundredAndOneStructuresGiveDistinctFiles)
{
    Scratch dir;
    std::string text;
    // The block number appears in the code, the mineral name and the file order, so a title tells
    // which structure a file came from.
    for (int k = 1; k <= 101; ++k)
        text += "data_" + std::to_string(k) + "\n_database_code_ICSD " + std::to_string(k) +
                "\n_chemical_name_mineral 'M" + std::to_string(k) +
                "'\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_symmetry_space_group_name_H-M 'P 1'\n"
                "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n";
    writefile(dir.path() / "many.cif", text);
    const Outcome r = import(Src::icsd, dir.path(), dir.path() / "many.cif");
    EXPECT_EQ(r.written, 101);
    EXPECT_EQ(r.status, 0) << r.errtext;
    const std::set<std::string> files = phasefilesin(dir.path());
    EXPECT_EQ(files.size(), 101u);
    for (const char* name : {"many.pha", "many_01.pha", "many_99.pha", "many_100.pha"}) EXPECT_TRUE(files.count(name)) << name;
    // The suffix is one less than the number of the structure, so _99 belongs to the 100th. It has
    // at least two digits and grows to three after 99, which keeps the 101st from meeting an
    // earlier name.
    EXPECT_EQ(linesof(dir.path() / "many_99.pha").front(), "Title  m100  (100 - ICSD)");
    EXPECT_EQ(linesof(dir.path() / "many_100.pha").front(), "Title  m101  (101 - ICSD)");
}

TEST(CifImport, ZOfManyFormulaUnitsReadsBack)
{
    // Values of one to four digits: a two-digit field would lose those from 100 on, and 128 and
    // 1024 do not fit a signed byte.
    for (int z : {1, 99, 100, 128, 1024}) {
        SCOPED_TRACE(z);
        Scratch dir;
        writefile(dir.path() / "z.cif", smallcif("_symmetry_space_group_name_H-M 'P 1'", "Si1 Si 0 0 0") +
                                            "_cell_formula_units_Z " + std::to_string(z) + "\n");
        const Outcome r = import(Src::icsd, dir.path(), dir.path() / "z.cif");
        ASSERT_EQ(r.status, 0) << r.errtext;
        // If the phase file cannot be read, z is -1 and the comparison fails, so the reader's
        // status needs no check of its own.
        EXPECT_EQ(readphase(dir.path() / "z.pha").z, z);
    }
}

TEST(CifImport, MissingCifFileAndStatusLeftAlone)
{
    Scratch dir;
    const std::string path = (dir.path() / "none.cif").string();
    for (auto reader : {Src::icsd, Src::csd}) {
        const Outcome r = import(reader, dir.path(), path);
        EXPECT_EQ(r.written, 0);
        EXPECT_EQ(r.status, -1);
        // Both readers give the same message for a file that is not there. Code 2 is the system's
        // ENOENT, set to the right in its field.
        EXPECT_EQ(r.errtext, "Open error, code =    2 file is " + path);
    }
    // Without an error the caller's status word is left as it was.
    int status = 7;
    std::string errtext;
    rdicsdcif(dir.path().string(), (kFixtures / "icsd_quartz.cif").string(), status, errtext);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(errtext, "");
}

TEST(CifImport, OutputDirectoryThatCannotBeWritten)
{
    Scratch dir;
    const fs::path missing = dir.path() / "no" / "such";
    const Outcome r = import(Src::icsd, missing, kFixtures / "icsd_two.cif");
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.errtext.find((missing / "icsd_two.pha").string()), std::string::npos) << r.errtext;
    // The import reports the first file it could not write and does not create the missing
    // folders.
    EXPECT_FALSE(fs::exists(missing));
}

// Every group of the space-group table: a cell of its crystal system is
// imported; a triclinic cell is refused with the group's family named,
// except for the triclinic groups themselves.
TEST(CifImport, CellMustFitTheCrystalFamilyOfTheGroup)
{
    // One cell for each system, with the lengths and angles its groups require. The trigonal
    // groups get hexagonal axes.
    const std::map<std::string, std::string> fitting = {
        {"triclinic", "5 6 7 80 85 95"},  {"monoclinic", "5 6 7 90 100 90"}, {"orthorhombic", "5 6 7 90 90 90"},
        {"tetragonal", "5 5 7 90 90 90"}, {"trigonal", "5 5 7 90 90 120"},   {"hexagonal", "5 5 7 90 90 120"},
        {"cubic", "5 5 5 90 90 90"},
    };
    std::string symbol;
    int groups = 0;
    for (const std::string& line : linesof(fs::path(VARDEL_SOURCE_DIR) / "tests/fixtures/spacegroups.txt")) {
        if (line.rfind("group ", 0) == 0) {
            // The symbol starts after the blank that follows the number: in "group 14 p 21/c" the
            // search from 6 finds position 8, which leaves "p 21/c". It is kept until the "system"
            // line of the same group.
            symbol = line.substr(line.find(' ', 6) + 1);
            continue;
        }
        if (line.rfind("system ", 0) != 0) continue;
        const std::string system = line.substr(7);
        SCOPED_TRACE(symbol + " (" + system + ")");
        ASSERT_TRUE(fitting.count(system));
        ++groups;
        for (const bool fits : {true, false}) {
            // A fresh folder for both turns: a t.pha left from the first one would get the second
            // import refused for another reason.
            Scratch dir;
            const fs::path cif = dir.path() / "t.cif";
            writefile(cif, smallcif("_symmetry_space_group_name_H-M '" + symbol + "'", "C1 C 0.1 0.2 0.3",
                                    fits ? fitting.at(system) : fitting.at("triclinic")));
            const Outcome r = import(Src::icsd, dir.path(), cif);
            // A triclinic group sets no condition on the cell, so for it the second turn has to
            // succeed too.
            if (fits || system == "triclinic") {
                EXPECT_EQ(r.status, 0) << r.errtext;
                EXPECT_EQ(r.written, 1);
                // The symbol written is the table's own.
                if (r.written == 1) {
                    EXPECT_EQ(linesof(dir.path() / "t.pha").at(2), "space " + symbol);
                }
            } else {
                EXPECT_EQ(r.status, -1);
                EXPECT_EQ(r.written, 0);
                EXPECT_FALSE(fs::exists(dir.path() / "t.pha"));
                // Trigonal groups belong to the hexagonal crystal family, and the message names
                // the family.
                const std::string family = system == "trigonal" ? "hexagonal" : system;
                EXPECT_NE(r.errtext.find("contradicts the " + family + " group"), std::string::npos) << r.errtext;
            }
        }
    }
    // There are 230 space-group types; a lower count means that part of the table was not read.
    EXPECT_EQ(groups, 230);
}

// Elements from type symbols and labels; the ICSD reader writes them in
// lower case, the CSD reader as written.
TEST(CifImport, ElementFromTypeSymbolOrLabel)
{
    struct Case {
        std::string row;
        Src src;
        const char* element;
    };
    // A charge such as 4+ or 1- is dropped, also when a digit follows the letter directly as in
    // D1+. With "?" for the type the leading letters of the label are taken: C12 gives C and Ca1
    // gives ca.
    const Case cases[] = {
        {"Fe1 Fe0+ 0.1 0.2 0.3", Src::icsd, "fe"}, {"Si1 Si4+ 0.1 0.2 0.3", Src::icsd, "si"},
        {"D1 D1+ 0.1 0.2 0.3", Src::icsd, "d"},    {"O1 O 0.1 0.2 0.3", Src::icsd, "o"},
        {"Cl1 Cl 0.1 0.2 0.3", Src::csd, "Cl"},    {"Cl1 Cl1- 0.1 0.2 0.3", Src::csd, "Cl"},
        {"Ca1 ? 0.1 0.2 0.3", Src::icsd, "ca"},    {"C12 ? 0.1 0.2 0.3", Src::csd, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Scratch dir;
        writefile(dir.path() / "t.cif", smallcif("_symmetry_space_group_name_H-M 'P 1'", c.row));
        const Outcome r = import(c.src, dir.path(), dir.path() / "t.cif");
        ASSERT_EQ(r.status, 0) << r.errtext;
        const std::vector<std::string> lines = linesof(dir.path() / "t.pha");
        ASSERT_FALSE(lines.empty());
        // "Coord " is six characters and the element field three, filled up with blanks: "fe"
        // gives "Coord fe ". Comparing the full nine makes sure that nothing of the charge or
        // label number is left behind the symbol.
        EXPECT_EQ(lines.back().substr(0, 9), "Coord " + (c.element + std::string("   ")).substr(0, 3));
    }
}
