#pragma once
// Site symmetry of an atom of the current phase: the operators that map its
// position onto itself within 0.6 Angstrom, the order of the site, the
// position averaged over those images, and the restrictions the site puts on
// x, y and z. Works on its own copy of the symmetry and the cell (`specsym`),
// taken from `symops`/`symcodes` and the current cell by `sitesyminit`.
//
// Restriction codes of a coordinate: 0 fixed; m (1 to 3) equal to free
// parameter m, the free parameters numbered by the first coordinate of each
// related group; -m minus parameter m; 20 + m twice parameter m. Codes 4 to
// 9 (the displacement components U11, U22, U33, U23, U13, U12) keep the
// values 4 to 9; code 10 is the site order.
//
// Operators and lattice vectors are numbered from 1, as are table entries.

#include <array>

// The site-symmetry library's copy of the current phase's symmetry and cell.
struct Specsym {
    static constexpr int kMaxOps = 48;
    int mode = 0;     // value passed to sitesyminit; 2 after a set-up
    int unit = 6;     // listing unit
    int family = 0;   // crystal family 1 to 6 (symops)
    int centric = 0;  // 1 for a centrosymmetric group; the inversion is then implied
    int nops = 0;     // stored operators
    int lattice = 1;  // 1 to 7 in "pabcifr"
    int nlatt = 1;    // lattice translations, the zero translation included
    // Per operator: R11 R21 R31 R12 R22 R32 R13 R23 R33 (column by column),
    // then the translation t1 t2 t3 (fractions of the cell edges).
    double op[kMaxOps][12] = {};
    double cell[6] = {};   // a, b, c (Angstrom), alpha, beta, gamma (degrees)
    double metric[6] = {}; // a^2, b^2, c^2, 2ab cos gamma, 2ac cos beta, 2bc cos alpha
    int polar = 0;         // 100 [x polar] + 10 [y polar] + [z polar]; 0 when centric

    double rot(int k, int row, int col) const { return op[k - 1][(col - 1) * 3 + (row - 1)]; }
    double trans(int k, int comp) const { return op[k - 1][9 + comp - 1]; }
};
extern Specsym specsym;

// Two positions closer than this are one site.
inline constexpr double kSiteTolerance = 0.6; // Angstrom

// The lattice translations of lattice type L (1 to 7), vector t from 1.
const double* latticevector(int lattice, int t);

// Operators of one site: per site operator its element code (1, 2, 3, 4, 6,
// negative for the rotation times the inversion, -2 a mirror), its entry in
// the point-operator table and its signed operator number s k.
struct Siteops {
    static constexpr int kMax = 48;
    std::array<int, kMax> element{};
    std::array<int, kMax> entry{};
    std::array<int, kMax> opnum{};
};

// mode <= 0: copies symmetry, lattice and cell into specsym, computes the
// metric and the polar-axis code and sets the mode word to 2. A positive
// mode only stores the mode word. The cell is the current cell (curcell).
void sitesyminit(int mode);

// Site analysis of the position in posin (x, y, z, then words 4 to 11
// copied). posout receives the averaged position and in word 11 1/order;
// codes receives the restriction codes (mode 2 or more also fills codes 1 to
// 3) and the order in code 10. Returns 1 for a general position, -1 for a
// special one. Mode 3 and above act as mode 2.
int sitesym(Siteops& ops, const double (&posin)[11], double (&posout)[11], int (&codes)[10], int mode);

// out = s R_k x + T_k + lattice vector t.
void applyop(const double (&x)[3], int k, int s, double (&out)[3], int t);

// Shortest distance (Angstrom, with the specsym metric) from x1 to a lattice
// copy of x2, over the eight combinations of the reduced difference per axis
// and its neighbour one cell away; vec receives that fractional difference.
void nearcopy(const double (&x1)[3], const double (&x2)[3], double& dist, double (&vec)[3]);

// Looks the integer rotation m up in the 64-entry point-operator table by its
// bit code: entry 1 to 64 and its element code. A rotation that is not in
// the table ends the run.
void xdepac(const int (&m)[3][3], int& entry, int& element);

// Bit code of an integer matrix with entries -1, 0, 1: entries visited row by
// row, k = 0 to 8; a non-zero entry sets bit k, a negative one also bit k + 9.
int rotbitcode(const int (&m)[3][3]);

// Entry n (1 to 64) of the point-operator table: its matrix and element code.
void pointop(int n, int (&m)[3][3], int& element);
