// ICSD and CSD CIF import: the phase files written for the fixture CIFs, the
// agreement with gemmi's reading of the same files, and the edge cases and
// failures of the line-oriented readers.

#include "control/listing.hpp"
#include "control/runctl.hpp"
#include "datain/cifimport.hpp"
#include "datain/datadir.hpp"
#include "datain/phasenames.hpp"
#include "datain/rdphase.hpp"
#include "store/bsfile.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/lists.hpp"
#include "store/symlist.hpp"
#include "platform/recio.hpp"
#include "store/spacegroup.hpp"

#include <gtest/gtest.h>

#include "runhelp.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VARDEL_SOURCE_DIR) / "tests" / "fixtures" / "cif";

enum class Src { icsd, csd };

using runhelp::linesof;
using runhelp::Scratch;
using runhelp::writefile;

std::set<std::string> phasefilesin(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pha") names.insert(e.path().filename().string());
    return names;
}

struct Outcome {
    int written = 0;
    int status = 0;
    std::string errtext;
};

Outcome import(Src src, const fs::path& outdir, const fs::path& cif)
{
    Outcome r;
    r.written = src == Src::icsd ? rdicsdcif(outdir.string(), cif.string(), r.status, r.errtext)
                                 : rdcsdcif(outdir.string(), cif.string(), r.status, r.errtext);
    return r;
}

// A written phase file as the phase reader stores it: the cell of list 1,
// the operations (with centring) of the group of list 2, Z and the atoms
// with the element symbols of list 3. The reader's listing and structure
// file go to a scratch directory.
struct Phase {
    int status = 0;
    std::vector<double> cell;
    int sgops = 0;
    int z = -1;
    struct Atom {
        std::string type;
        double x, y, z, b, occ;
    };
    std::vector<Atom> atoms;
};

Phase readphase(const fs::path& p)
{
    Phase ph;
    Scratch work;
    recio::closeunit(6);
    recio::openunit(6, (work.path() / "listing.out").string(), recio::Status::unknown, recio::Form::formatted);
    bsfreset();
    recio::openunit(30, (work.path() / "mix.bin").string(), recio::Status::unknown, recio::Form::unformatted,
                    recio::Access::direct, recio::kRecordBytes);
    bsfstart(true);
    datadefaults();
    instpaths.formfile = VARDEL_SOURCE_DIR "/data/Belvoro.xen";
    wavecount.lambda1 = 1.540598;
    phasefiles.count = 1;
    phasefiles.name[1] = p.string();
    rdphase(ph.status);
    if (ph.status == 0) {
        ldcell(1);
        for (int i = 7; i <= 12; ++i) ph.cell.push_back(phasecell(i));
        int n = 1;
        ldsym(n);
        ph.sgops = static_cast<int>(std::lround(symops.count * symcodes.lattmult));
        ldcontent(n);
        ph.z = static_cast<int>(cellcont.z);
        int natoms = 0;
        ldcoord(natoms, n);
        for (int i = 1; i <= natoms; ++i) {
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
            for (double v; in >> v;) refs.back().cell.push_back(v);
        } else if (key == "spacegroup") {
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

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

TEST(CifImport, FixtureFilesGiveOnePhaseFilePerStructure)
{
    struct Case {
        const char* cif;
        Src src;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"icsd_quartz.cif", Src::icsd, {"icsd_quartz.pha"}},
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
        EXPECT_EQ(phasefilesin(out.path()), c.files);
    }
}

TEST(CifImport, QuartzPhaseFileRecordsInCifOrder)
{
    Scratch out;
    const Outcome r = import(Src::icsd, out.path(), kFixtures / "icsd_quartz.cif");
    ASSERT_EQ(r.status, 0) << r.errtext;
    const std::vector<std::string> expected = {
        "Title  silicon oxide  (174 - ICSD)",
        "cell     4.913    4.913    5.405   90.000  90.000 120.000",
        "z  3",
        "space p 32 2 1",
        "Coord si   0.4697  0.0000  0.0000  1.0000  1.0000",
        "Coord o    0.4135  0.2669  0.1191  1.0000  1.0000",
    };
    EXPECT_EQ(linesof(out.path() / "icsd_quartz.pha"), expected);
}

TEST(CifImport, CsdPhaseFileRecords)
{
    Scratch out;
    const Outcome r = import(Src::csd, out.path(), kFixtures / "csd_two.cmf");
    ASSERT_EQ(r.status, 0) << r.errtext;
    const std::vector<std::string> first = {
        "Title  abcdef  (ABCDEF - CSD)",
        "cell     7.123    8.235    9.346   90.000 101.230  90.000",
        "z  4",
        "space p 21/c",
        "Coord Cl   0.1234  0.2345  0.3456  1.0000",
        "Coord C    0.5678 -0.1234  0.0012  1.0000",
    };
    EXPECT_EQ(linesof(out.path() / "csd_two.pha"), first);
    const std::vector<std::string> second = {
        "Title  ghijkl02  (GHIJKL02 - CSD)",
        "cell    10.001   10.001   10.001   90.000  90.000  90.000",
        "z  8",
        "space p a 3",
        "Coord Br   0.4000  0.4100  0.4200  1.0000",
    };
    EXPECT_EQ(linesof(out.path() / "csd_two_01.pha"), second);
}

// Every written phase file agrees with gemmi's reading of the same CIF: the
// cell to the rounding of its record, the space group (as the group the
// interpreter builds from the written symbol), the atoms to four decimals.
TEST(CifImport, PhaseFilesAgreeWithGemmiReading)
{
    const std::vector<Reference> refs = readreference();
    ASSERT_FALSE(refs.empty());
    std::map<std::string, int> seen; // structures of each file met so far
    std::map<std::string, Scratch> outdirs;
    for (const Reference& ref : refs) {
        SCOPED_TRACE(ref.file + " " + ref.block);
        const fs::path cif = kFixtures / ref.file;
        const std::string stem = cif.stem().string();
        if (!outdirs.count(ref.file)) {
            const Outcome r = import(cif.extension() == ".cmf" ? Src::csd : Src::icsd,
                                 outdirs[ref.file].path(), cif);
            ASSERT_EQ(r.status, 0) << r.errtext;
        }
        const int k = ++seen[ref.file];
        const std::string suffix = k == 1 ? "" : k <= 10 ? "_0" + std::to_string(k - 1) : "_" + std::to_string(k - 1);
        const Phase ph = readphase(outdirs[ref.file].path() / (stem + suffix + ".pha"));
        ASSERT_EQ(ph.status, 0);

        ASSERT_EQ(ph.cell.size(), 6u);
        // The cell of list 1 is held in single precision.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(ph.cell[i], ref.cell[i], 0.0005 + 1e-4) << "cell " << i;
        EXPECT_EQ(ph.sgops, ref.sgops) << ref.spacegroup;
        ASSERT_EQ(ph.atoms.size(), ref.atoms.size());
        for (std::size_t i = 0; i < ph.atoms.size(); ++i) {
            const Phase::Atom& a = ph.atoms[i];
            const Reference::Atom& e = ref.atoms[i];
            EXPECT_EQ(lower(a.type), lower(e.element));
            EXPECT_NEAR(a.x, e.x, 0.00005 + 1e-6);
            EXPECT_NEAR(a.y, e.y, 0.00005 + 1e-6);
            EXPECT_NEAR(a.z, e.z, 0.00005 + 1e-6);
            EXPECT_NEAR(a.occ, e.occ, 0.00005 + 1e-6);
            EXPECT_EQ(a.b, 1.0);
        }
    }
}

namespace {

// A CIF text in the ICSD layout of one structure around the given atom lines.
std::string icsdcif(const std::string& atoms, const std::string& after = "")
{
    return "data_1-ICSD\n"
           "_database_code_ICSD 1\n"
           "_chemical_name_mineral 'Test'\n"
           "_cell_length_a 5.\n_cell_length_b 6.\n_cell_length_c 7.\n"
           "_cell_angle_alpha 90.\n_cell_angle_beta 91.\n_cell_angle_gamma 92.\n"
           "_symmetry_space_group_name_H-M 'P 1'\n"
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_symmetry_multiplicity\n"
           "_atom_site_Wyckoff_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "_atom_site_occupancy\n_atom_site_attached_hydrogens\n_atom_site_calc_flag\n" +
           atoms + "\n" + after;
}

// An ICSD structure "X" whose cell is given as six values, a b c alpha beta
// gamma, one record each, followed by the text after.
std::string icsdcell(const std::string& cell, const std::string& after = "")
{
    static const char* const names[] = {"_cell_length_a",   "_cell_length_b",   "_cell_length_c",
                                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    std::istringstream in(cell);
    std::string out = "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n";
    for (const char* name : names) {
        std::string v;
        in >> v;
        out += std::string(name) + " " + v + "\n";
    }
    return out + after;
}

std::string csdcif(const std::string& atoms, const std::string& after = "")
{
    return "data_XYZ\n"
           "_database_code_CSD XYZ\n"
           "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
           "_cell_angle_gamma 90\n"
           "loop_\n_atom_site_label\n_atom_site_refinement_flags\n_atom_site_type_symbol\n"
           "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_ccdc_atom_site_base\n" +
           atoms + "\n" + after;
}

// Number of the line of text that contains needle (from 1).
int lineof(const std::string& text, const std::string& needle)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line.find(needle) != std::string::npos) return n;
    }
    return 0;
}

} // namespace

TEST(CifImport, EdgeCases)
{
    struct Case {
        const char* what;
        Src src;
        std::string cif;
        int status;                      // 0, or -1 after an error
        const char* errline;             // text of the line the error names
        std::set<std::string> files;     // the phase files left
        std::vector<std::string> lines;  // records of t.pha (first file), exactly
    };
    const Case cases[] = {
        {"names of three structures", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'A'\n"
         "data_2\n_database_code_ICSD 2\n_chemical_name_mineral 'B'\n"
         "data_3\n_database_code_ICSD 3\n_chemical_name_mineral 'C'\n",
         0, nullptr, {"t.pha", "t_01.pha", "t_02.pha"}, {"Title  a  (1 - ICSD)"}},
        {"first chemical name wins, a one-character name starts nothing", Src::icsd,
         "data_1\n_database_code_ICSD 77\n_chemical_name_mineral ?\n"
         "_chemical_name_mineral 'Calcite'\n_chemical_name_systematic 'Calcium Carbonate'\n",
         0, nullptr, {"t.pha"}, {"Title  calcite  (77 - ICSD)"}},
        {"O1/O2- line", Src::icsd,
         icsdcif("O1 O2- 6 c 0.4135(3) 0.2669(3) 0.1191(2) 0.5 0 d"), 0, nullptr, {"t.pha"},
         {"Title  test  (1 - ICSD)", "cell     5.000    6.000    7.000   90.000  91.000  92.000",
          "space p 1", "Coord o    0.4135  0.2669  0.1191  1.0000  0.5000"}},
        {"cut after the word with the fourth point gives five numbers", Src::icsd,
         icsdcif("Ca1 Ca2+ 4 a 0 0.25 0.5(1) 0.75 1. 0 d"), -1, "Ca1 Ca2+", {}, {}},
        {"a blank line ends the atom loop", Src::icsd,
         icsdcif("O1 O2- 6 c 0.1 0.2 0.3 1. 0 d", "\n_cell_formula_units_Z 2\n"), 0, nullptr,
         {"t.pha"}, {"Title  test  (1 - ICSD)", "cell     5.000    6.000    7.000   90.000  91.000  92.000",
          "space p 1", "Coord o    0.1000  0.2000  0.3000  1.0000  1.0000", "z  2"}},
        {"without the blank line a data name is an atom line", Src::icsd,
         icsdcif("O1 O2- 6 c 0.1 0.2 0.3 1. 0 d", "_cell_formula_units_Z 2\n"), -1,
         "_cell_formula_units_Z 2", {}, {}},
        {"one cell record, at gamma", Src::icsd,
         icsdcell("3. 4. 5. 80. 70. 90.",
                  "_cell_angle_beta 60.\n"),
         0, nullptr, {"t.pha"},
         {"Title  x  (1 - ICSD)", "cell     3.000    4.000    5.000   80.000  70.000  90.000"}},
        {"a cell that spans no volume: the partial file goes", Src::icsd,
         icsdcell("3.2 3.2 5.2 90. 90. 0"),
         -1, "_cell_angle_gamma 0", {}, {}},
        {"a cell length the phase file's field cannot hold", Src::icsd,
         icsdcell("4.9 4.9 554052(3) 90. 90. 120."),
         -1, "_cell_angle_gamma 120.", {}, {}},
        {"a length of five digits fills its field and would join the length before it", Src::icsd,
         icsdcell("4.759 4.759 19912. 90. 90. 120."),
         -1, "_cell_angle_gamma 120.", {}, {}},
        {"the longest length the field holds", Src::icsd,
         icsdcell("4.759 4.759 9999.999 90. 90. 120."),
         0, nullptr, {"t.pha"},
         {"Title  x  (1 - ICSD)", "cell     4.759    4.759 9999.999   90.000  90.000 120.000"}},
        {"a cell length that rounds to nothing in the field", Src::icsd,
         icsdcell("0.0004 4.9 5.4 90. 90. 120."),
         -1, "_cell_angle_gamma 120.", {}, {}},
        {"an occupancy that fills its field would join the value before it", Src::icsd,
         icsdcif("Zn1 Zn2+ 2 b 0.3333 0.66 0 760.98 0 d"), -1, "Zn1 Zn2+", {}, {}},
        {"a negative coordinate that fills its field", Src::csd, csdcif("C1 . C -10.25 0.5 0.5 ."), -1,
         "C1 . C", {}, {}},
        {"coordinates and occupancy at the ends of their field", Src::icsd,
         icsdcif("O1 O2- 6 c -9.9999 99.9999 0.3 99.9999 0 d"), 0, nullptr, {"t.pha"},
         {"Title  test  (1 - ICSD)", "cell     5.000    6.000    7.000   90.000  91.000  92.000",
          "space p 1", "Coord o   -9.9999 99.9999  0.3000  1.0000 99.9999"}},
        {"lengths after gamma leave the written cell empty", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_cell_angle_alpha 90.\n"
         "_cell_angle_beta 90.\n_cell_angle_gamma 90.\n_cell_length_a 3.\n",
         -1, "_cell_angle_gamma 90.", {}, {}},
        {"rhombohedral group in hexagonal axes", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_symmetry_space_group_name_H-M 'R -3 c H'\n",
         0, nullptr, {"t.pha"}, {"Title  x  (1 - ICSD)", "space r -3 c"}},
        {"rhombohedral group in rhombohedral axes", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_symmetry_space_group_name_H-M 'R 3 m R'\n",
         -1, "'R 3 m R'", {"t.pha"}, {"Title  x  (1 - ICSD)", "space r 3 m r"}},
        {"three letters before the charge", Src::icsd, icsdcif("X1 Xyz2+ 2 a 0.1 0.2 0.3 1. 0 d"), -1,
         "X1 Xyz2+", {}, {}},
        {"Wyckoff word of three characters", Src::icsd, icsdcif("O1 O2- 6 abc 0.1 0.2 0.3 1. 0 d"), -1,
         "O1 O2- 6 abc", {}, {}},
        {"coordinate with a bad character", Src::icsd, icsdcif("O1 O2- 6 c 0.1 0.2x 0.3 1. 0 d"), -1,
         "O1 O2- 6 c", {}, {}},
        {"Z of 128", Src::icsd, "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
                                "_cell_formula_units_Z 128\n",
         0, nullptr, {"t.pha"}, {"Title  x  (1 - ICSD)", "z 128"}},
        {"Z that is not one number", Src::icsd, "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
                                                "_cell_formula_units_Z 4 5\n",
         -1, "_cell_formula_units_Z 4 5", {}, {}},
        {"cell length with a bad character", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_cell_length_a ?\n", -1,
         "_cell_length_a ?", {}, {}},
        {"empty space-group line", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_symmetry_space_group_name_H-M\n",
         -1, "_symmetry_space_group_name_H-M", {}, {}},
        {"newer symbol name, symbol without apostrophes", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_space_group_name_H-M_alt P 21/c\n",
         0, nullptr, {"t.pha"}, {"Title  x  (1 - ICSD)", "space p 21/c"}},
        {"a rejected symbol is written and the import goes on", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
         "_symmetry_space_group_name_H-M 'Q 1'\n_cell_formula_units_Z 1\n",
         -1, "'Q 1'", {"t.pha"}, {"Title  x  (1 - ICSD)", "space q 1", "z  1"}},
        {"a symbol of the right grammar that names no group is rejected", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
         "_symmetry_space_group_name_H-M 'R -6 c'\n_cell_formula_units_Z 1\n",
         -1, "'R -6 c'", {"t.pha"}, {"Title  x  (1 - ICSD)", "space r -6 c", "z  1"}},
        {"a lattice letter alone, the rest outside the apostrophes, names no group", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
         "_symmetry_space_group_name_H-M 'F '-m 3m\n",
         -1, "'F '-m 3m", {"t.pha"}, {"Title  x  (1 - ICSD)", "space f"}},
        {"a glide without a translation in its direction names no group", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
         "_symmetry_space_group_name_H-M 'P 4 a m'\n",
         -1, "'P 4 a m'", {"t.pha"}, {"Title  x  (1 - ICSD)", "space p 4 a m"}},
        {"no database-code line: blank code text", Src::icsd,
         "data_1\n_chemical_name_systematic 'Silicon'\n", 0, nullptr, {"t.pha"}, {"Title  silicon"}},
        {"records before any structure has started", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_cell_formula_units_Z 4\n", -1, "_cell_formula_units_Z 4", {}, {}},
        {"a monoclinic cell with a tetragonal group: the file goes", Src::icsd,
         icsdcell("5. 6. 7. 90. 100. 90.",
                  "_symmetry_space_group_name_H-M 'P 42/m'\n"),
         -1, "'P 42/m'", {}, {}},
        {"a cubic group, then a cell that is not cubic", Src::icsd,
         "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_symmetry_space_group_name_H-M 'F m -3 m'\n"
         "_cell_length_a 5.\n_cell_length_b 5.\n_cell_length_c 5.1\n_cell_angle_alpha 90.\n"
         "_cell_angle_beta 90.\n_cell_angle_gamma 90.\n",
         -1, "_cell_angle_gamma 90.", {}, {}},
        {"the group of the next structure leaves the earlier cell alone", Src::icsd,
         icsdcell("5. 6. 7. 90. 100. 90.",
                  "data_2\n_database_code_ICSD 2\n_chemical_name_mineral 'Y'\n_symmetry_space_group_name_H-M 'P 4'\n"),
         0, nullptr, {"t.pha", "t_01.pha"}, {}},
        {"CSD third word of three characters", Src::csd, csdcif("C1 . Cxx 0.1 0.2 0.3 ?"), -1, "C1 . Cxx", {}, {}},
        {"CSD third word of NULs", Src::csd, csdcif("C1 . " + std::string(2, '\0') + " 0.1 0.2 0.3 ?"), -1, "C1 . ", {},
         {}},
        {"CSD cut after the third point: three numbers, one record", Src::csd,
         csdcif("C1 . C 0.1(1) 0.2 0.3 0.4 ?"), 0, nullptr, {"t.pha"},
         {"Title  xyz  (XYZ - CSD)", "cell     5.000    5.000    5.000   90.000  90.000  90.000",
          "Coord C    0.1000  0.2000  0.3000  1.0000"}},
        {"CSD element keeps its case", Src::csd, csdcif("Cl1 . Cl 0.5 0.25 0.125 ?"), 0, nullptr, {"t.pha"},
         {"Title  xyz  (XYZ - CSD)", "cell     5.000    5.000    5.000   90.000  90.000  90.000",
          "Coord Cl   0.5000  0.2500  0.1250  1.0000"}},
        {"CSD loop_ ends the atom lines", Src::csd,
         csdcif("O1 . O 0.1 0.2 0.3 ?\nloop_\n_geom_bond_atom_site_label_1\nO1 O2\n_cell_formula_units_Z 2"),
         0, nullptr, {"t.pha"},
         {"Title  xyz  (XYZ - CSD)", "cell     5.000    5.000    5.000   90.000  90.000  90.000",
          "Coord O    0.1000  0.2000  0.3000  1.0000", "z  2"}},
        {"CSD database code of one character", Src::csd, "data_X\n_database_code_CSD X\n", -1,
         "_database_code_CSD X", {}, {}},
        {"CSD chemical names start nothing", Src::csd, "data_X\n_chemical_name_systematic 'Urea'\n", 0,
         nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        const fs::path cif = dir.path() / (c.src == Src::icsd ? "t.cif" : "t.cmf");
        writefile(cif, c.cif);
        fs::create_directory(dir.path() / "out");
        const Outcome r = import(c.src, dir.path() / "out", cif);
        EXPECT_EQ(r.status, c.status) << r.errtext;
        if (c.errline) {
            const std::string where = ", line " + std::to_string(lineof(c.cif, c.errline)) + " ";
            EXPECT_NE(r.errtext.find(cif.string()), std::string::npos) << r.errtext;
            EXPECT_NE(r.errtext.find(where), std::string::npos) << r.errtext;
            EXPECT_NE(r.errtext.find(c.errline), std::string::npos) << r.errtext;
        } else {
            EXPECT_EQ(r.errtext, "");
        }
        EXPECT_EQ(phasefilesin(dir.path() / "out"), c.files);
        EXPECT_EQ(r.written, static_cast<int>(c.files.size()));
        if (!c.lines.empty()) {
            EXPECT_EQ(linesof(dir.path() / "out" / "t.pha"), c.lines);
        }
    }
}

// Every group of the space-group table: a cell of its crystal system is
// imported; a triclinic cell is refused with the group's family named,
// except for the triclinic groups themselves.
TEST(CifImport, CellMustFitTheCrystalFamilyOfTheGroup)
{
    const std::map<std::string, std::string> fitting = {
        {"triclinic", "5 6 7 80 85 95"},    {"monoclinic", "5 6 7 90 100 90"}, {"orthorhombic", "5 6 7 90 90 90"},
        {"tetragonal", "5 5 7 90 90 90"},   {"trigonal", "5 5 7 90 90 120"},   {"hexagonal", "5 5 7 90 90 120"},
        {"cubic", "5 5 5 90 90 90"},
    };
    auto cifof = [](const std::string& symbol, const std::string& cell) {
        std::istringstream in(cell);
        double a, b, c, al, be, ga;
        in >> a >> b >> c >> al >> be >> ga;
        std::ostringstream out;
        out << "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n_symmetry_space_group_name_H-M '"
            << symbol << "'\n_cell_length_a " << a << "\n_cell_length_b " << b << "\n_cell_length_c " << c
            << "\n_cell_angle_alpha " << al << "\n_cell_angle_beta " << be << "\n_cell_angle_gamma " << ga << "\n";
        return out.str();
    };
    std::string symbol;
    int groups = 0;
    for (const std::string& line : linesof(fs::path(VARDEL_SOURCE_DIR) / "tests/fixtures/spacegroups.txt")) {
        if (line.rfind("group ", 0) == 0) {
            symbol = line.substr(line.find(' ', 6) + 1);
            continue;
        }
        if (line.rfind("system ", 0) != 0) continue;
        const std::string system = line.substr(7);
        SCOPED_TRACE(symbol + " (" + system + ")");
        ASSERT_TRUE(fitting.count(system));
        ++groups;
        for (const bool fits : {true, false}) {
            Scratch dir;
            const fs::path cif = dir.path() / "t.cif";
            writefile(cif, cifof(symbol, fits ? fitting.at(system) : fitting.at("triclinic")));
            const Outcome r = import(Src::icsd, dir.path(), cif);
            if (fits || system == "triclinic") {
                EXPECT_EQ(r.status, 0) << r.errtext;
                EXPECT_EQ(r.written, 1);
            } else {
                EXPECT_EQ(r.status, -1);
                EXPECT_EQ(r.written, 0);
                EXPECT_FALSE(fs::exists(dir.path() / "t.pha"));
                const std::string family = system == "trigonal" ? "hexagonal" : system;
                EXPECT_NE(r.errtext.find(cif.string()), std::string::npos) << r.errtext;
                EXPECT_NE(r.errtext.find("contradicts the " + family + " group"), std::string::npos) << r.errtext;
            }
        }
    }
    EXPECT_EQ(groups, 230);
}

TEST(CifImport, ElementFromTypeSymbolAndCoordinatesWithoutPoints)
{
    struct Case {
        std::string atom;
        const char* record;
        bool crlf = false; // the whole CIF with carriage returns
    };
    const Case cases[] = {
        {"Fe1 Fe0+ 2 a 0.1 0.2 0.3 1. 0 d", "Coord fe   0.1000  0.2000  0.3000  1.0000  1.0000"},
        {"Si1 Si4+ 3 a 0.4697(1) 0 0 1. 0 d", "Coord si   0.4697  0.0000  0.0000  1.0000  1.0000"},
        {"Na1 Na1+ 4 a 0 0 0 1 0 d", "Coord na   0.0000  0.0000  0.0000  1.0000  1.0000"},
        {"D1 D1+ 4 a -0.25 0 0 0.5 0 d", "Coord d   -0.2500  0.0000  0.0000  1.0000  0.5000"},
        {"O1 O 6 c 0.1 0.2 0.3 1. 0 d", "Coord o    0.1000  0.2000  0.3000  1.0000  1.0000"},
        // Whole lines: the numbers of this line start beyond column 80.
        {"O1_with_a_very_long_label_that_pushes_the_numbers_of_this_atom_line_well_past_column_80"
         "\tO2-\t6 c 0.1(1) 0.2(1) 0.3(1) 0.75 0 d",
         "Coord o    0.1000  0.2000  0.3000  1.0000  0.7500", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atom);
        Scratch dir;
        std::string text = icsdcif(c.atom);
        if (c.crlf)
            for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
        writefile(dir.path() / "t.cif", text);
        const Outcome r = import(Src::icsd, dir.path(), dir.path() / "t.cif");
        ASSERT_EQ(r.status, 0) << r.errtext;
        const std::vector<std::string> lines = linesof(dir.path() / "t.pha");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.record);
    }
}

TEST(CifImport, MalformedAtomLineInThirdStructureRemovesOnlyItsFile)
{
    Scratch dir;
    std::string text;
    for (const std::string& line : linesof(kFixtures / "icsd_three.cif"))
        text += (line.rfind("Zn1 ", 0) == 0 ? "Zn1 Zn2+ 2 b 0.3333 0.6667 0 0.98x 0 d" : line) + "\n";
    writefile(dir.path() / "three.cif", text);
    fs::create_directory(dir.path() / "out");
    // An older file of the same name is replaced, then removed with the failed structure.
    writefile(dir.path() / "out" / "three_02.pha", "old\n");

    int status = 0;
    std::string errtext;
    const int written = rdicsdcif((dir.path() / "out").string(), (dir.path() / "three.cif").string(), status, errtext);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(phasefilesin(dir.path() / "out"), (std::set<std::string>{"three.pha", "three_01.pha"}));
    const int line = lineof(text, "0.98x");
    EXPECT_EQ(errtext, "Error in CIF file " + (dir.path() / "three.cif").string() + ", line " +
                           std::to_string(line) +
                           " (atom line needs exactly x, y, z and occupancy): Zn1 Zn2+ 2 b 0.3333 0.6667 0 0.98x 0 d");
    // The complete structures are whole.
    EXPECT_EQ(readphase(dir.path() / "out" / "three_01.pha").atoms.size(), 2u);
}

TEST(CifImport, HundredAndOneStructuresGiveDistinctFiles)
{
    Scratch dir;
    std::string text = "data_first\n";
    for (int k = 1; k <= 101; ++k)
        text += "data_" + std::to_string(k) + "\n_database_code_ICSD " + std::to_string(k) +
                "\n_chemical_name_mineral 'M" + std::to_string(k) + "'\n";
    writefile(dir.path() / "many.cif", text);
    int status = 0;
    std::string errtext;
    EXPECT_EQ(rdicsdcif(dir.path().string(), (dir.path() / "many.cif").string(), status, errtext), 101);
    EXPECT_EQ(status, 0) << errtext;
    const std::set<std::string> files = phasefilesin(dir.path());
    EXPECT_EQ(files.size(), 101u);
    for (const char* name : {"many.pha", "many_01.pha", "many_99.pha", "many_100.pha"})
        EXPECT_TRUE(files.count(name)) << name;
    EXPECT_EQ(linesof(dir.path() / "many_99.pha"), std::vector<std::string>{"Title  m100  (100 - ICSD)"});
    EXPECT_EQ(linesof(dir.path() / "many_100.pha"), std::vector<std::string>{"Title  m101  (101 - ICSD)"});
}

TEST(CifImport, ZOfManyFormulaUnitsReadsBack)
{
    for (int z : {1, 99, 100, 128, 1024}) {
        SCOPED_TRACE(z);
        Scratch dir;
        writefile(dir.path() / "z.cif", "data_1\n_database_code_ICSD 1\n_chemical_name_mineral 'X'\n"
                                        "_cell_formula_units_Z " +
                                            std::to_string(z) + "\n");
        int status = 0;
        std::string errtext;
        rdicsdcif(dir.path().string(), (dir.path() / "z.cif").string(), status, errtext);
        ASSERT_EQ(status, 0) << errtext;
        // The structure the reader also needs follows the written records.
        std::ofstream(dir.path() / "z.pha", std::ios::app) << "cell 5 5 5 90 90 90\nspace p 1\ncont si 1\n";
        EXPECT_EQ(readphase(dir.path() / "z.pha").z, z);
    }
}

TEST(CifImport, MissingCifFileAndStatusLeftAlone)
{
    Scratch dir;
    const std::string path = (dir.path() / "none.cif").string();
    for (auto reader : {rdicsdcif, rdcsdcif}) {
        int status = 0;
        std::string errtext;
        EXPECT_EQ(reader(dir.path().string(), path, status, errtext), 0);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(errtext, "Open error, code =    2 file is " + path);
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
    int status = 0;
    std::string errtext;
    const fs::path missing = dir.path() / "no" / "such";
    EXPECT_EQ(rdicsdcif(missing.string(), (kFixtures / "icsd_two.cif").string(), status, errtext), 0);
    EXPECT_EQ(status, -1);
    EXPECT_NE(errtext.find("Open error, code ="), std::string::npos);
    EXPECT_NE(errtext.find((missing / "icsd_two.pha").string()), std::string::npos) << errtext;
}
