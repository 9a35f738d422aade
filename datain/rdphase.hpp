#pragma once
// Reading the phase files of a project: `rdphase` reads the phase file of
// every phase, writes the phase sections of the listing and stores each
// phase's cell (list 1), symmetry (list 2), cell content with its scattering
// data (list 3) and atoms (list 15). Its helpers: `rdcontents` parses a cell
// content line, `symfield` puts a space-group symbol into the form the
// symbol interpreter reads, `phaseatoms` orders a stored element table by
// its scattering constant, and `shellsrt` is the sort behind it.
//
// Phase file (".pha"): text records, left-justified; empty records and
// records starting with ">" are skipped. The first word (case-insensitive,
// its first four characters) names the record:
//   titl...  free text
//   cell     a b c alpha beta gamma (Angstrom, degrees)
//   spac     the space-group symbol
//   cont     symbol number [symbol number ...]   atoms per cell, up to 20 pairs
//   coor     symbol x y z B [occupancy]          one atom, up to 400
//   isot     symbol length                       neutron scattering length (fm)
//   z        formula units per cell
// Element symbols are lower-cased when read. Any other first word ends the
// file; the rest of its record must then be numeric or empty.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxPhaseElements = 20; // element types of one phase
inline constexpr int kMaxPhaseAtoms = 400;   // atoms of one phase

// Reads the phases 1..phasefiles.count. status: 0, or -1 after a reported
// error. A missing cell or space group is reported and the remaining phase
// files are still checked (without storing anything) so that all such gaps
// are listed; every other error ends the reading at once.
void rdphase(int& status);

// Parses a cell-content line "symbol number symbol number ..." (already
// lower-cased): the first two characters of each symbol word and the first
// number after it. Returns the number of pairs, or -1 when a symbol has no
// number after it or the word after a symbol is not a number. The line is
// consumed. No pair limit is applied here; the caller checks its capacity.
int rdcontents(std::string& line, std::vector<std::string>& symbols, std::vector<double>& numbers);

// A cell a b c alpha beta gamma (Angstrom, degrees) that spans a volume:
// edges > 0, angles strictly between 0 and 180 degrees, and
// 1 - cos2(alpha) - cos2(beta) - cos2(gamma) + 2 cos(alpha) cos(beta) cos(gamma) > 0.
bool cellspans(const std::array<double, 6>& cell);

// Normalises a 16-character space-group symbol in place: A-Z lower-cased;
// a cubic symbol written with "-3" in its second part ("f m -3 m") loses
// that minus sign, giving the form the symbol interpreter reads ("f m 3 m").
void symfield(std::array<char, 16>& symbol);

// Phase p's block of list 3 stored again with its element records in
// ascending order of |c| (the constant, with neutrons the scattering
// length), closed by the Z, mass absorption coefficient and particle radius
// of `cellcont`. The element table of `cellcont` follows the new order when
// it holds phase p. False when list 3 holds no block p.
bool phaseatoms(int p);

// Shell sort of keys[0..n-1] into ascending order, moving companion[i] with
// keys[i]. The gap starts at min(n, 3g/4 - 1), g the smallest power of two
// that is at least n and at least 4, and is halved before each pass; the sort
// ends after the pass with gap 1. Equal keys keep no guaranteed order.
void shellsrt(std::span<double> keys, std::span<int> companion, int n);
