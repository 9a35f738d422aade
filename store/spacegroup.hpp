#pragma once
// Space-group symbols and symmetry of the current phase: the symbol checker
// (which also squeezes blanks out of directive lines), the table-driven
// interpreter of short Hermann-Mauguin symbols, the packed operator codes
// read by reflection generation, structure factors and site symmetry, and
// the systematic-absence test.
//
// Fractions of the cell edges are whole twenty-fourths while a symbol is
// interpreted; the finished storage holds them as fractions (value/24).
// Arrays keep the 1-based numbering of operators, rows and columns through
// the helpers below (operator n is index n-1).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/sgcheck.hpp" // the symbol checker

// Full symmetry of the current phase as the interpreter builds it.
struct Symops {
    static constexpr int kMaxOps = 48;
    int rotation[kMaxOps][3][3] = {};   // R_n: fractional x -> R_n x + t_n
    double translation[kMaxOps][3] = {}; // t_n, multiples of 1/24 in [0, 1)
    int count = 0;                       // operators filled (2n for a centrosymmetric group)
    std::array<char, 16> symbol{};       // the normalised lower-case symbol, one character per cell
    int family = 0;   // 1 triclinic, 2 monoclinic, 3 orthorhombic, 4 tetragonal, 5 trigonal/hexagonal, 6 cubic
    int gencount = 0; // generators of the point group, 1 to 3
    int multab[kMaxOps][kMaxOps] = {};   // (i, j) -> k with R_k = R_i R_j, operator numbers from 1

    // Seminvariant block, carried with the symmetry in list 2.
    int semmatrix[3][3] = {};
    int semcount = 3;
    std::array<std::string, 3> semvector{" 0  ", " 0  ", " 0  "};
    std::array<std::string, 5> semcondition{"    ", "    ", "    ", "    ", "    "};
    int semcodes[7] = {};

    int& rot(int n, int row, int col) { return rotation[n - 1][row - 1][col - 1]; }
    double& trans(int n, int comp) { return translation[n - 1][comp - 1]; }
};
extern Symops symops;

// Codes of the current phase: the stored operators (all of a
// non-centrosymmetric group, the half without the inversion of a
// centrosymmetric one) packed for the reflection routines.
struct Symcodes {
    static constexpr int kMaxStored = 24;
    // Per operator and row: the signed column numbers (+-1, +-2, +-3) of the
    // first and second non-zero entries of the row, 0 where there is none.
    int packedrot[kMaxStored][3][2] = {};
    double packedtrans[kMaxStored][3] = {};
    int nops = 0;
    double lattmult = 1.0; // lattice points per cell
    int crystsys = 0;      // 1 tri, 2 mono, 3 ortho, 4 tetra, 5 trig, 6 hex, 7 rhombohedral axes, 8 cubic
    int centric = 0;       // 1 when the group is centrosymmetric
    int latticeidx = 0;    // position of the lattice letter in "pabcifr"

    int& prot(int n, int row, int which) { return packedrot[n - 1][row - 1][which - 1]; }
    double& ptrans(int n, int comp) { return packedtrans[n - 1][comp - 1]; }
};
extern Symcodes symcodes;

// Interprets the symbol in symops.symbol, lists the group on the listing
// unit and fills symops and symcodes. shiftflag non-zero adds the origin
// shift `shift` (in 1/24). Returns 0, or -1 for a symbol outside the grammar,
// in which case nothing is changed or written.
int sgsymbol(int shiftflag = 0, const int* shift = nullptr);

// Whether a squeezed lower-case symbol (up to 16 characters) names a group
// that sgsymbol interprets. Nothing is listed, and symops and symcodes are
// left as they were.
bool sgnamesgroup(std::string_view symbol);

// The lattice translations, in 24ths, that a symbol's lattice letter adds to
// its operators: those of table Z for a, b, c, f and i, the obverse
// rhombohedral ones of hexagonal axes for r, the origin alone for p.
std::vector<std::array<int, 3>> latticetranslations(char lattice);

// The interpreter proper; writes the group listing to `unit` (nothing when
// it is negative). Returns 0, or -1 with nothing changed or written when the
// symbol names no group: an unknown lattice letter or point-group key, or a
// glide letter that has no translation in its direction ('p 4 a m').
int sginterp(int unit, int shiftflag, const int* shift);

// Packs the first `count` operators into packed rotations and translations.
void packsym(const int (&rotations)[Symops::kMaxOps][3][3],
             const double (&translations)[Symops::kMaxOps][3], int count,
             int (&packedrot)[Symcodes::kMaxStored][3][2],
             double (&packedtrans)[Symcodes::kMaxStored][3]);

// Fills the seminvariant block of symops for point group g and lattice L.
void seminvar(int pointgroup, int lattice, int acentric);

// Lattice conditions for the absence test: per lattice type (1 a, 2 b, 3 c,
// 4 i, 5 f, 6 r obverse) the number of conditions, then up to three groups of
// (h, k, l coefficients, modulus).
using LattConditions = int[6][13];
extern const LattConditions lattconditions;

// Numbers of the stored operators, from the second on, with a translation
// component above 1e-5: the operators the absence test needs.
std::vector<int> absenceops();

// absent := 1 when (h, k, l) is systematically absent in the current group,
// else 0. latttype is symcodes.latticeidx - 1 (0 for a primitive lattice).
void sysabsent(int& absent, int h, int k, int l, const LattConditions& table, int latttype,
               int count, const std::vector<int>& oplist);
