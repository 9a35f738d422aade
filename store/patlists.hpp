#pragma once
// The lists that carry the data step's results from step to step: list 12
// (the pattern with its settings), list 6 (the reflections of all phases)
// and list 13 (the phase-dependent refinement data), and their saved copies
// 32, 36 and 33 with the same layouts.
//
// List 12: a 301-word header and one 11-word record per point. Header words
// (reals): 6 record type 12, 7 record length 11, 8 points, 9 0, 10 header
// length 301; 11-13 2-theta min, max, step; 16, 17 polarization fraction and
// code; 18, 19 standard phase and its weight; 20 sigma flag; 21 weighting
// scheme; 22, 23, 26, 30, 35 reserved words; 24, 25, 31 a*, b*, c*; 27
// phases; 28, 29 processing window; 32-34 cos alpha*, beta*, gamma*; 36 plot
// state; 37, 38 lambda1, lambda2; 39 ratio; 40 anomalous flag; phase i's
// 15-word block at 44 + 27 (i - 1) (six prelimtable columns, eight further
// words, one reserved word). Point record: obspattern columns 1, 2, 3, 7, 6,
// 9, then five unused words.
//
// List 6: a 22-word header (6 record type 7, 7 record length 17, 8 rows, 10
// header length 22, 11-14 and 16-20 reserved words, 21 the pofactors working
// word, 22 the leading dimension as an integer) and one 17-word record per
// reftable row: columns 1-4, 8-11, 13, 12, 6, the three per-row words, the
// two columns of the writer's second argument and its first argument.
//
// List 13: a global part of 17 + nb words (integers 6 the first coefficient's
// offset 13, 7 phases, 8 the no-automatic flag, 9 nb, 11 wavecount, 12
// bkgmode, 13 the restart request; real 10 the background reference 2-theta;
// then nb coefficients, zero, Abs1, Abs2, the absorption flag), then one
// 101-word block per phase (integers 2, 47-53 and 101, characters 81-100,
// reals otherwise).

#include <array>
#include <cstdint>
#include <span>

#include "records/datasettings.hpp"
#include "records/reftable.hpp"

inline constexpr int kPatHdrLen = 301;
inline constexpr int kPatRecLen = 11;
inline constexpr int kReflHdrLen = 22;
inline constexpr int kReflRecLen = 17;
inline constexpr int kPhBlockLen = 101;
inline constexpr int kMaxBkgTerms = 36;

// Storage words that only the list routines write and read: reserved words
// of the list 12 and list 6 headers and the reserved word of each list 12
// phase block.
struct Listreserved {
    std::array<double, 36> patword{}; // list 12 words 22, 23, 26, 30, 35 by their number
    std::array<double, kMaxPhases + 1> patphase{};
    std::array<double, 21> reflword{}; // list 6 words 11 to 14, 16 to 20 by their number
};
inline Listreserved listreserved;

// Offsets of the list 13 and list 33 phase blocks, counted from the global
// part's last word: offset[p] for phase p (0 for phase 1).
struct Phparoffsets {
    std::array<int, kMaxPhases + 2> list13{};
    std::array<int, kMaxPhases + 2> list33{};
};
inline Phparoffsets phparoffsets;

// List 12 (32): sets the point count of obspattern to npts and writes the
// list; loads the header back into the settings, prepares getpatrec and
// returns the point count.
void wrpattern(int npts);
void ldpattern(int& npts);
void wrpatsav(int npts);
void ldpatsav(int& npts);

// List 6 (36): writes reftable's rows with col1 (a column of kMaxReflRows
// values, row i at index i - 1) and col2 (two such columns one after the
// other); loads the header back, prepares getreflrec and returns the rows.
void wrrefl(std::span<const double> col1, std::span<const double> col2);
void ldrefl(int& nrefl);
void wrreflsav(std::span<const double> col1, std::span<const double> col2);
void ldreflsav(int& nrefl);

// List 13 (33): writes the global part from the current values and phase
// p's block after those of phases 1 to p - 1; loads the global part and the
// blocks of phases 1 to n; walks the blocks of phases 1 to n and records
// their offsets.
void wrphpar(int p);
void ldphpar(int& n);
void phparptrs(int& n);
void wrphparsav(int p);
void ldphparsav(int& n);
void phparptrssav(int& n);
