#pragma once
// Cell volumes and ZMV products of the phases: `zmvtab` holds per phase the
// cell volume V (Angstrom^3) and ZMV = V x (sum over the phase's cell-content
// entries of the number of atoms in the cell times the atomic mass), which
// turns a scale factor into a weight fraction.

#include <array>

#include "datain/datasettings.hpp"

struct ZmvTab {
    std::array<double, kMaxPhases + 1> v{};
    std::array<double, kMaxPhases + 1> zmv{};
};
extern ZmvTab zmvtab;

// Fills zmvtab for phases 1 .. nphasework.nphase from phcells and the cell
// contents; leaves the last phase's atom count in atomtab.natoms.
void calczmv();
