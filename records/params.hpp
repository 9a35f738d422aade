#pragma once
// Refinable parameters and their refine flags: the 39 global values
// `globpars`, the per-phase refine flags `refflags` with the flags of the
// global groups `globflags`, and the anisotropy switches `anisoflags`. The
// parameter-table routines own these areas and complete them.

#include <array>
#include <cassert>
#include <string>
#include <vector>

#include "records/datasettings.hpp"

// Places of the global values: 1-36 background coefficients b1..b36.
namespace globslot {
inline constexpr int zero = 37, abs1 = 38, abs2 = 39;
}

// Places of the per-phase parameter vector (2055 places): 1-6 cell, 7-14
// Asym m0 m1 m2 w v u Scale, 15-50 the anisotropic tensors w, v, u, b0, b1,
// b2 (components 11 22 33 12 13 23), 51-2050 five per atom (x y z B Occ),
// 2051-2055 PO-1 PO-2 PO-3 f0-2 f0-3.
namespace parslot {
inline constexpr int nphase = 2055;
inline constexpr int cell = 1;        // a; b, c, alpha, beta, gamma follow
inline constexpr int asym = 7, m0 = 8, m1 = 9, m2 = 10, w = 11, v = 12, u = 13, scale = 14;
inline constexpr int aniso = 15;      // first of the 36 anisotropic places
inline constexpr int atom1 = 51;       // x of atom 1
inline constexpr int po1 = 2051, po2 = 2052, po3 = 2053, f02 = 2054, f03 = 2055;
} // namespace parslot

// Place of atom parameter k (1 x, 2 y, 3 z, 4 B, 5 Occ) of atom a.
inline constexpr int atomplace(int a, int k) { return parslot::atom1 + 5 * (a - 1) + k - 1; }

inline constexpr int kCycleSlots = 10;

// Global values b1..b36, zero, Abs1, Abs2 (places 1..39).
extern std::array<double, 40> globpars;

// refflags(slot, place, phase): 1 = refined in that cycle slot, 0 = kept.
struct RefFlags {
    std::vector<int> flags = std::vector<int>(std::size_t(kCycleSlots) * parslot::nphase * kMaxPhases, 0);
    int& operator()(int slot, int place, int p)
    {
        assert(slot >= 1 && slot <= kCycleSlots && place >= 1 && place <= parslot::nphase &&
               p >= 1 && p <= kMaxPhases);
        return flags[std::size_t(slot - 1) +
                     std::size_t(kCycleSlots) * (std::size_t(place - 1) + std::size_t(parslot::nphase) * (p - 1))];
    }
};
extern RefFlags refflags;

// Per phase: the six switches (greater than 0: modelled by the anisotropic
// tensor) of w, v, u, m0, m1, m2 in places 1-6, and their count.
struct AnisoFlags {
    std::array<int, kMaxPhases + 1> count{};
    std::array<std::array<int, 7>, kMaxPhases + 1> sw{};
};
extern AnisoFlags anisoflags;

// Weight fraction (0 to 1) of each phase.
inline std::array<double, kMaxPhases + 1> wfraction{};

// Per phase the mass absorption coefficient and the particle radius
// (micrometres) of the microabsorption correction.
struct PhAbsorb {
    std::array<double, kMaxPhases + 1> mu{};
    std::array<double, kMaxPhases + 1> radius{};
};
inline PhAbsorb phabsorb;

namespace anisosw {
inline constexpr int w = 1, v = 2, u = 3, m0 = 4, m1 = 5, m2 = 6;
}

// Flags of the four global groups per cycle slot: globflags(slot, group)
// with group 1 background (all coefficients), 2 zero, 3 Abs1, 4 Abs2.
namespace globgroup {
inline constexpr int bkg = 1, zero = 2, abs1 = 3, abs2 = 4;
}
struct GlobFlags {
    std::array<std::array<int, 5>, kCycleSlots + 1> f{};
    int& operator()(int slot, int group) { return f.at(slot).at(group); }
};
extern GlobFlags globflags;

// Number of cycle slots in use (at most kCycleSlots).
extern int ncycslots;

// Solution vectors of every refinable value: per phase the 2055 places, and
// the 39 global values as phase 0. Each role is one vector:
//   prev    value before the current cycle, the reference to which a
//           blocked parameter returns
//   newval  value after the damped shift of the last solution
//   shift   undamped shift of the last solution
//   esd     e.s.d. of the last solution
//   esdc    e.s.d. kept with the current value (convergence test, listings)
//   prevesd e.s.d. before the current cycle
// The current values themselves live where the pattern calculation reads
// them: the cell in phcells, places 7-50 in phasesets.phrecord, the atoms in
// the atom tables and the orientation values in phasesets.po.
struct ParVector {
    std::vector<double> v = std::vector<double>(std::size_t(parslot::nphase) * (kMaxPhases + 1), 0.0);
    double& operator()(int place, int p)
    {
        assert(place >= 1 && place <= parslot::nphase && p >= 0 && p <= kMaxPhases);
        return v[std::size_t(place - 1) + std::size_t(parslot::nphase) * std::size_t(p)];
    }
    double& gl(int g) { return (*this)(g, 0); }
};
struct PhPars {
    ParVector prev, newval, shift, esd, esdc, prevesd;
};
extern PhPars phpars;

// Convergence criterion eps of the refinement (RIETVELD "epsc").
extern double epsconv;

// Per phase the two anisotropic-broadening words: width (tensors w, v, u)
// and shape (tensors b0, b1, b2); 1 when that kind is modelled
// anisotropically, which makes tieflags tie the tensor components.
struct AnisoBroad {
    std::array<int, kMaxPhases + 1> width{};
    std::array<int, kMaxPhases + 1> shape{};
};
extern AnisoBroad anisobroad;

// Marks of the five preferred-orientation places per phase (places 1..5 in
// the order PO-1, PO-2, PO-3, f0-2, f0-3): 1 once blockparam has blocked the
// value for the rest of the strategy stage.
extern std::array<std::array<int, 6>, kMaxPhases + 1> pomarks;

// Per-atom words of the refine-flag dialogs, per phase and atom (1..400):
// five switches (0: that atom parameter is never refined; the fifth holds
// the partner atom when the site mode is 2), the site mode (2: the
// occupancy is shared with the partner) and the occupancy coefficient with
// which the cycle shares an occupancy shift between partners.
inline constexpr int kMaxAtoms = 400;
struct AtomFlags {
    using PerAtom = std::array<int, kMaxAtoms + 1>;
    std::array<std::array<PerAtom, 6>, kMaxPhases + 1> sw{}; // sw[p][k][a], k 1..5
    std::array<PerAtom, kMaxPhases + 1> sitemode{};
    std::array<std::array<double, kMaxAtoms + 1>, kMaxPhases + 1> occcoef{};
};
extern AtomFlags atomflags;

// Atoms sharing a site, per phase and atom (1..500): the number of atoms on
// the atom's site (0 for an atom merged into an earlier one) and the
// partner's index.
inline constexpr int kMaxAtomsPerPhase = 500;
using AtomInts = std::array<std::array<int, kMaxAtomsPerPhase + 1>, kMaxPhases + 1>;
extern AtomInts sitecount, sitepartner;

// The cell of every phase at the start of the refinement.
extern std::array<std::array<double, 7>, kMaxPhases + 1> startcell;

// The 99 eight-character parameter names of the listings (places 1..99):
// cell, profile, anisotropic, atom, orientation, then the global names.
#include <string>
extern const std::array<std::string, 100> parnames;
// Index into parnames of phase place `place` (phase >= 1) or of global place
// `place` (phase 0).
int parnameindex(int p, int place);
