// Loading the phases and the pattern from the binary structure file into
// the working storage of a refinement step, and storing reflections back.
#include "rietveld/loaders.hpp"

#include <cstdlib>

#include "datain/datasettings.hpp"
#include "rietveld/phtables.hpp"
#include "rietveld/workstore.hpp"
#include "store/cell.hpp"
#include "store/content.hpp"
#include "store/coords.hpp"
#include "store/spacegroup.hpp"
#include "store/symlist.hpp"

// Copies the cell, symmetry, contents and atoms of the phases from the current-phase storage into
// tables indexed by phase. The routines load one phase, then copy it out before the next load
// replaces it, so that order must stay. nphasework.nphase has to be set beforehand. getsymm leaves
// the current symmetry cleared, so selphsym must run before that storage is used again.
void getcells()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        ldcell(p);
        for (int i = 1; i <= 6; ++i) phcells.cell[p][i] = phasecell(6 + i);
    }
}

void getsymm()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        int n = p;
        ldsym(n);
        auto& s = phsymm.ph[p];
        s.centric = symcodes.centric;
        s.family = symops.family;
        s.nops = symcodes.nops;
        s.lattmult = symcodes.lattmult;
        s.latticeidx = symcodes.latticeidx;
        for (int o = 0; o < Symcodes::kMaxStored; ++o)
            for (int r = 0; r < 3; ++r) {
                s.packedrot[o][r][0] = symcodes.packedrot[o][r][0];
                s.packedrot[o][r][1] = symcodes.packedrot[o][r][1];
                s.packedtrans[o][r] = symcodes.packedtrans[o][r];
            }
        phfamily[p] = s.family;
        // the current-phase words are left clear: a phase is made current
        // by selphsym only
        symcodes.centric = 0;
        symops.family = 0;
        symcodes.nops = 0;
        symcodes.lattmult = 1.0;
        symcodes.latticeidx = 0;
        for (auto& op : symcodes.packedrot)
            for (auto& row : op) row[0] = row[1] = 0;
        for (auto& op : symcodes.packedtrans) op[0] = op[1] = op[2] = 0.0;
    }
}

void getcontents()
{
    for (int p = 1; p <= nphasework.nphase; ++p) {
        int n = p;
        ldcontent(n);
        auto& c = phcontents.ph[p];
        c.ntypes = cellcont.ntypes;
        for (int t = 1; t <= cellcont.ntypes; ++t) {
            c.el[t] = cellcont.e(t);
            // Zeroes the dispersion terms in the phase's copy alone; cellcont keeps what was
            // loaded.
            if (datasettings.anomalous == 0) c.el[t].fprime = c.el[t].fdprime = 0.0;
        }
    }
}

void getcoords()
{
    // Starts below a possible atom count, so the first phase replaces it even with no atoms.
    nphasework.maxatoms = -999;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        int natoms = 0, n = p;
        ldcoord(natoms, n);
        auto& ph = phatoms.ph[p];
        ph.natoms = natoms;
        phatomcount[p] = natoms;
        if (natoms > nphasework.maxatoms) nphasework.maxatoms = natoms;
        for (int i = 1; i <= natoms; ++i) {
            auto& a = ph.at[i];
            // Dropping the last two digits and the sign leaves the type index: -302 gives 3.
            a.typeidx = std::abs(atomtab.type(i) / 100);
            for (int k = 1; k <= 3; ++k) a.rec[k] = atomtab.par(i, k);
            // The record order is x, y, z, B, occupancy, while the site factor, column 4 of the
            // atom table, is kept apart from the record.
            a.rec[4] = atomtab.b(i);
            a.rec[5] = atomtab.par(i, 5);
            a.site = atomtab.par(i, 4);
        }
    }
}
