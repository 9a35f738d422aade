#pragma once
// List 15: the atoms of every phase (list 35 is the saved copy, same layout),
// and `atomtab`, the atoms of the current phase.
//
// List layout, positions from the list's first word:
//   1-5 list header; 6 33.0 (header length); 7 11.0 (words per atom);
//   8 and 10 the atom count of the phase written before the last one;
//   9, 11, 12, 14-16, 22-24 the viewer settings (9 the integer one);
//   13 0.0; 17-21 0.0; 25-33 the viewer matrix row by row;
//   then per phase k, from position 34 + e(k - 1) (e(0) = 0): the atom
//   count n (integer), n records of 11 words, one word 0.0, and a last word
//   holding its own position e(k) (integer). So 33 words lie between blocks.
// Atom record: |type| div 100, serial number, type mod 100 (0 for a negative
// type), x y z site occupancy, B (reals), the label as two 4-character words.

#include <array>
#include <string>

struct Atomtab {
    static constexpr int kMaxAtoms = 400;
    std::array<std::string, kMaxAtoms> labels{}; // 8 characters each
    std::array<int, kMaxAtoms> types{};
    std::array<std::array<double, 5>, kMaxAtoms> params{}; // x y z site occupancy
    std::array<double, kMaxAtoms> biso{};
    int natoms = 0; // atoms of the phase loaded last

    std::string& label(int i) { return labels.at(i - 1); }
    int& type(int i) { return types.at(i - 1); }
    double& par(int i, int k) { return params.at(i - 1).at(k - 1); } // k: 1 x .. 5 occupancy
    double& b(int i) { return biso.at(i - 1); }
};
inline Atomtab atomtab;

// End position e(p) of each phase's block as the routines last found it.
struct Coordptr {
    static constexpr int kMaxPhases = 10;
    int end[kMaxPhases + 1] = {}; // end[0] = 0
};
inline Coordptr coordptr;

// Writes phase p's block from the first natoms atoms of atomtab and the
// viewer settings; the blocks of phases 1 to p - 1 stay, later ones go.
void wrcoord(int natoms, int p);
// Rewrites the list with the block of every stored phase, phase p's from the
// first natoms atoms of atomtab and the others as they were stored; p may be
// one past the last stored phase. atomtab keeps phase p's atoms. Apart from
// the times-stored word the list equals what wrcoord gives when phases 1 to n
// are written in turn.
void wrcoordkeep(int natoms, int p);
// Loads the blocks of phases 1 to n in turn; leaves phase n's atoms in
// atomtab and its count in natoms; n comes back unchanged.
void ldcoord(int& natoms, int& n);
// Walks the blocks of phases 1 to n; natoms := phase n's count. Puts back the
// viewer settings except the matrix.
void coordptrs(int& natoms, int& n);

void wrcoordsav(int natoms, int p);
void ldcoordsav(int& natoms, int& n);
void coordptrssav(int& natoms, int& n);
