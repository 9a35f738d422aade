#pragma once
// Working storage of a refinement step: the counts of the work area
// `nphasework`, the working pattern `patarrays`, and per phase its cell
// `phcells`, crystal family `phfamily` and atom count `phatomcount`. The
// loaders of the refinement step fill these areas and complete them with
// their remaining words. Phases and points are numbered from 1.

#include <array>

#include "records/datasettings.hpp"

inline constexpr int kMaxPoints = 10000;

struct NPhaseWork {
    int nphase = 0;                            // phases in the work area
    std::array<int, kMaxPhases + 1> nrefl{};   // reflections of each phase
    int maxatoms = -999;                       // largest atom count of any phase
    int maxrefl = 0;                           // leading dimension of the reflection arrays
};
extern NPhaseWork nphasework;

// The working pattern: a regular grid of npts points from tthmin to tthmax
// (degrees 2-theta) with the given step; tthcorr is 2-theta minus twice the
// zero shift and is kept current when the zero changes. Per point also: the
// observed counts y (net counts once a fixed background is subtracted), the
// weight w, the point factor (1.0; a factor of the polynomial background),
// the calculated background bkg, the calculated net pattern yc (sum of the
// scaled phase profiles, without background) and the fixed background
// fixbkg interpolated from the background points.
struct PatArrays {
    int npts = 0;
    double tthmin = 0, tthmax = 0, step = 0;
    double range4 = 0; // a fourth range word carried with the three
    std::array<double, kMaxPoints + 1> tth{};
    std::array<double, kMaxPoints + 1> tthcorr{};
    std::array<double, kMaxPoints + 1> y{};
    std::array<double, kMaxPoints + 1> w{};
    std::array<double, kMaxPoints + 1> ptfactor{};
    std::array<double, kMaxPoints + 1> bkg{};
    std::array<double, kMaxPoints + 1> yc{};
    std::array<double, kMaxPoints + 1> fixbkg{};
};
extern PatArrays patarrays;

// Per phase: a, b, c (Angstrom), alpha, beta, gamma (degrees) in places 1-6
// of cell; a*, b*, c* (1/Angstrom), cos alpha*, cos beta*, cos gamma* in
// places 1-6 of recip.
struct PhCells {
    std::array<std::array<double, 7>, kMaxPhases + 1> cell{};
    std::array<std::array<double, 7>, kMaxPhases + 1> recip{};
};
extern PhCells phcells;

// Crystal family of each phase: 1 triclinic, 2 monoclinic (unique axis b),
// 3 orthorhombic, 4 tetragonal, 5 trigonal and hexagonal, 6 cubic.
extern std::array<int, kMaxPhases + 1> phfamily;

// Number of atoms of each phase.
extern std::array<int, kMaxPhases + 1> phatomcount;

// Puts every word above back to its value at program start.
void workstorereset();

// The mass absorption coefficients `phabsorb` and weight fractions
// `wfraction` are declared with the refinement parameters.
#include "records/params.hpp"

// Number of atoms in use of each phase: its atom count, or 0 when its
// intensities come from the stored amplitude table (intensity model 2).
inline std::array<int, kMaxPhases + 1> phatomuse{};
