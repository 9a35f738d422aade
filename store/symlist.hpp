#pragma once
// List 2: the space-group symmetry of every phase, one block per phase in
// phase order, each ending in a word that holds its own position in the list
// (so block k + 1 starts right after it). Block words:
//   1-5 list header; 6 lattice code (1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C);
//   7 centric + 1; 8 nops; 9 crystal family; 10 seminvariant rows;
//   11 13.0 (offset of the operators); 12 0.0; 13 12 nops + 13 (offset of
//   the symbol); then the nops stored operators (rotation row by row, then
//   the translation, as reals); 16 symbol cells; the seminvariant matrix and
//   its count (10); vector pattern and condition text (8); seminvariant
//   integers 2 to 7; the inverse of each stored operator (integers); the
//   multiplication table of the n = nops (centric + 1) operators, row by row
//   (integers); the closing position word (integer).
// A block is 54 + 13 nops + n^2 words long.

// Writes phase p's block from symops and symcodes after those of phases 1 to
// p - 1; later blocks are dropped.
void wrsym(int p);
// Loads the blocks of phases 1 to n and leaves phase n's symmetry in symops
// and symcodes (packed again); crystsys keeps its value.
void ldsym(int& n);
// Walks the blocks of phases 1 to n (list 2 loaded at the store's base) and
// notes where each begins; symops is not touched.
void symptrs(int& n);

// Offset within list 2 of each phase's block (phase 1 at 0), as the walks
// found them; entry p for phase p.
struct Symptr {
    static constexpr int kMaxPhases = 10;
    int offset[kMaxPhases + 2] = {};
    int next = 0; // offset after the last block walked
};
inline Symptr symptr;
