#pragma once
// Cell content: the element types of the current phase with their numbers of
// atoms and scattering data (`cellcont`), list 3 that keeps them for every
// phase, and the reader of the form-factor file "Belvoro.xen".
//
// Form-factor file: a title line (its first five characters the release),
// the entry length 9, then one 9-line entry per element, every line starting
// with the lower-case element symbol:
//   1 atomic number, atomic mass, two further atomic values
//   2 a1 b1 a2 b2 a3 b3   3 a4 b4 c   4 (not used)
//   5 f' f'' mu/rho at Cu K-alpha1 (at other X-ray wavelengths the table
//     of store/anomtable.hpp gives them)
//   6, 7 (not used)       8 neutron scattering length   9 the element's name
// An entry whose first item is "#" is skipped.
//
// List 3: one block per phase, in phase order, each right after the last:
//   1-5 list header (word 5 is 1.0); 6 number of element types; 7 12.0
//   (offset of the first record); 8 22.0 (record length); 9 1.0;
//   10 radiation code (1 X-rays, 3 neutrons); 11 wavelength; 12 0.0;
//   the element records in the order of the file; then 0.0, Z, the phase's
//   mass absorption coefficient, its particle radius and a closing integer
//   holding its own position in the list.
// Element record (22 words): 1 symbol (2 characters, 2 blanks); 2 f';
//   3 c (X-rays) or the scattering length (neutrons); 4-11 a1 b1 .. a4 b4;
//   12 f''; 13 atoms in the cell; 14-16 numbers 1 to 3 of entry line 1;
//   17 mu/rho; 18 number 4 of line 1; 19-21 the name; 22 the atomic mass.
//   Words that the radiation does not use hold 0.0.

#include <array>
#include <string>

struct Cellcont {
    static constexpr int kMaxTypes = 20;
    static constexpr int kMaxPhases = 10;
    struct Element {
        std::string symbol = "    "; // two characters and two blanks
        double natoms = 0.0;         // atoms of this element in the cell
        int atomicno = 0;
        double mass = 0.0;
        double atomval = 0.0;        // third number of entry line 1
        std::string name;            // 12 characters
        std::array<double, 4> a{}, b{}; // form-factor coefficient pairs (0 for neutrons)
        double c = 0.0;              // constant, or the neutron scattering length
        double fprime = 0.0, fdprime = 0.0;
        double murho = 0.0;          // mass absorption coefficient of the element
    };
    int ntypes = 0;
    int nscatter = 0; // atoms counted for scattering (no hydrogen for X-rays)
    std::array<Element, kMaxTypes> el{};
    double z = 0.0;      // formula units per cell
    double mu = 0.0;     // mass absorption coefficient of the phase
    double radius = 0.0; // particle radius
    // Working pointers: store indexes of the current block.
    int blockstart = 0, firstrec = 0, reclen = 22, blockend = 0;
    std::array<int, kMaxPhases + 1> end{}; // position word of each phase's block

    Element& e(int i) { return el.at(i - 1); }
};
inline Cellcont cellcont;

// Reads the form-factor file for the element types of cellcont and writes
// phase p's block of list 3 after those of phases 1 to p - 1. status: -1
// after a reported failure (then list 3 is not written).
void wrcontent(double wavelength, int& status, int p);
// Loads the blocks of phases 1 to n into cellcont in turn; phase n's stays.
void ldcontent(int& n);
// Walks the blocks of phases 1 to n (list 3 loaded at the store's base) and
// notes where each ends.
void contptrs(int& n);

// The next line of the form-factor file on unit into the line scanner: 0, or
// -1 after reporting the end of the file or a read error.
int ffline(int unit);
// The next line of an entry, which must begin with the symbol held in word 1
// of the element record at store index rec: 0 or -1.
int ffentryline(int unit, int rec);
// Reads the rest of an entry (its first line in the scanner) into the element
// record at store index rec: line 1, then by radiation code 1 (X-rays: lines
// 2 to 5, line mode 1) or 3 (neutrons: line 8), then the name from line 9.
// remaining (element types still to find) goes down by one. 0 or -1.
int rdffentry(int rec, double natoms, int linecount, int linemode, int radcode, int unit,
              int sfflag, int& remaining);
