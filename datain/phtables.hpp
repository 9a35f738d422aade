#pragma once
// Multi-phase tables of a refinement step: every phase's symmetry, cell
// content and atoms as the loaders read them from lists 2, 3 and 15, the
// stored amplitudes `storedfobs`, and the cell refine choices `cellchoice`
// that `celltie` sets. The phase selectors copy one phase from here into the
// current-phase storage of the structure store (symcodes, cellcont, atomtab).
// Phases are numbered from 1; entry 0 is unused.

#include <array>
#include <string>

#include "records/datasettings.hpp"
#include "datain/reflgen.hpp"
#include "records/workarrays.hpp"
#include "store/content.hpp"
#include "store/spacegroup.hpp"

// Symmetry of each phase (getsymm).
struct PhSymm {
    struct Slot {
        int centric = 0;
        int family = 0;      // 1 triclinic .. 6 cubic
        int nops = 0;
        double lattmult = 1.0;
        int latticeidx = 0;
        int packedrot[Symcodes::kMaxStored][3][2] = {};
        double packedtrans[Symcodes::kMaxStored][3] = {};
    };
    std::array<Slot, kMaxPhases + 1> ph{};
};
extern PhSymm phsymm;

// Cell content of each phase (getcontents): the element types in the order
// of list 3, at most 20.
struct PhContents {
    struct Slot {
        int ntypes = 0;
        std::array<Cellcont::Element, Cellcont::kMaxTypes + 1> el{}; // 1-based
    };
    std::array<Slot, kMaxPhases + 1> ph{};
};
extern PhContents phcontents;

// Atoms of each phase (getcoords): the element-type index (the stored type
// code div 100, sign dropped), x y z B occupancy in places 1-5, and the
// site factor (the fourth word of the stored atom).
struct PhAtoms {
    static constexpr int kMaxAtoms = 400;
    struct Atom {
        int typeidx = 0;
        std::array<double, 6> rec{}; // places 1..5
        double site = 1.0;
        int typecode = 0;  // the stored type code, written back while its index holds
        std::string label; // the 8-character label, written back unchanged
    };
    struct Slot {
        int natoms = 0;
        std::array<Atom, kMaxAtoms + 1> at{}; // 1-based
    };
    std::array<Slot, kMaxPhases + 1> ph{};
};
extern PhAtoms phatoms;

// Amplitudes kept with the reflection list: the scaled external amplitudes or
// a stored Le Bail |F|, one per reflection of the phase.
struct StoredFobs {
    static constexpr int kMaxRefl = 5000;
    std::array<std::array<double, kMaxRefl + 1>, kMaxPhases + 1> f{};
    double& operator()(int p, int j) { return f.at(p).at(j); }
};
extern StoredFobs storedfobs;

// Which of a b c alpha beta gamma (places 1..6) may be refined, and their
// number, per phase (celltie).
struct CellChoice {
    std::array<std::array<int, 7>, kMaxPhases + 1> choice{};
    std::array<int, kMaxPhases + 1> count{};
};
extern CellChoice cellchoice;

// (sin theta / lambda)^2 coefficients of the phase last tied by celltie,
// read by the reflection routines.
extern Metric reflcoef;

// Makes phase p current for the symmetry routines (symcodes, symops.family).
void selphsym(int p);
// The reverse: keeps the current symmetry as phase p's.
void putphsym(int p);
// Copies phase p's atoms into atomtab: x y z in places 1-3, the type word
// 1000 t (negative for a type that scatters negatively) in place 4, the
// occupancy times the site factor in place 5, B into atomtab.b and the type
// index t into atomtab.type. Also the element count, symbols and numbers in
// the cell into cellcont.
void selphatoms(int p);
// Copies phase p's scattering data (c, a1-a4, b1-b4, f', f'') into cellcont;
// selphtypes is the same routine under its other name.
void selphaux(int p);
void selphtypes(int p);

// Makes phase p's cell current, sets its refine choices by crystal family,
// its reciprocal cell and coefficients, and recomputes s2 and the 2-theta of
// both wavelengths of every reflection of p.
void celltie(int p, Array3<int>& ihkl, Array3<double>& setfc);
