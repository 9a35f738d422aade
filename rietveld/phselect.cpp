// Phase selection: copies of one phase from the multi-phase tables into the
// current-phase storage, and the cell ties by crystal family.
#include "datain/phtables.hpp"

#include <cmath>

#include "records/workstore.hpp"
#include "store/cell.hpp"
#include "store/coords.hpp"

// Moves phase data between the tables indexed by phase and the single current-phase storage, and
// sets up the cell ties. selphsym, selphatoms and selphaux make a phase current, putphsym stores
// the current symmetry back, and celltie derives the free cell parameters, the reciprocal cell and
// the reflection positions. parvalue maps a place of the parameter vector to its storage. reflcoef
// is shared and holds the metric of the phase last given to celltie.
PhSymm phsymm;
PhContents phcontents;
PhAtoms phatoms;
StoredFobs storedfobs;
CellChoice cellchoice;
Metric reflcoef{};

void selphsym(int p)
{
    const auto& s = phsymm.ph.at(p);
    symcodes.centric = s.centric;
    symcodes.crystsys = s.family;
    symops.family = s.family;
    symcodes.lattmult = s.lattmult;
    symcodes.latticeidx = s.latticeidx;
    symcodes.nops = s.nops;
    // Copies just the operators in use; entries from nops upward keep whatever an earlier phase
    // left, so readers must stop at nops.
    for (int o = 0; o < s.nops; ++o)
        for (int r = 0; r < 3; ++r) {
            symcodes.packedrot[o][r][0] = s.packedrot[o][r][0];
            symcodes.packedrot[o][r][1] = s.packedrot[o][r][1];
            symcodes.packedtrans[o][r] = s.packedtrans[o][r];
        }
}

void putphsym(int p)
{
    auto& s = phsymm.ph.at(p);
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
}

// Sets the symbols, counts and atomic numbers but not the scattering constants, which selphaux
// copies.
void selphatoms(int p)
{
    const auto& c = phcontents.ph.at(p);
    cellcont.ntypes = c.ntypes;
    for (int t = 1; t <= c.ntypes; ++t) {
        cellcont.e(t).symbol = c.el[t].symbol;
        cellcont.e(t).natoms = c.el[t].natoms;
        cellcont.e(t).atomicno = c.el[t].atomicno;
    }
    const auto& a = phatoms.ph.at(p);
    atomtab.natoms = a.natoms;
    for (int i = 1; i <= a.natoms; ++i) {
        const auto& at = a.at[i];
        for (int k = 1; k <= 3; ++k) atomtab.par(i, k) = at.rec[k];
        const int t = at.typeidx;
        double sign = 1.0;
        if (t >= 1 && t <= c.ntypes) {
            const auto& e = c.el[t];
            // The scattering factor at zero angle, where the exponentials are 1. Its sign goes
            // into column 4 with the type: type 2 with a negative sum becomes -2000.
            const double f0 = e.c + e.fprime + e.a[0] + e.a[1] + e.a[2] + e.a[3];
            if (f0 < 0) sign = -1.0;
        }
        atomtab.par(i, 4) = sign * 1000.0 * t;
        // Occupancy and site factor are merged here, so the table no longer holds them separately
        // as it did when getcoords read it.
        atomtab.par(i, 5) = at.rec[5] * at.site;
        atomtab.b(i) = at.rec[4];
        atomtab.type(i) = t;
    }
}

void selphaux(int p)
{
    const auto& c = phcontents.ph.at(p);
    for (int t = 1; t <= c.ntypes; ++t) {
        auto& e = cellcont.e(t);
        e.c = c.el[t].c;
        e.a = c.el[t].a;
        e.b = c.el[t].b;
        e.fprime = c.el[t].fprime;
        e.fdprime = c.el[t].fdprime;
    }
}

void celltie(int p, Array3<int>& ihkl, Array3<double>& setfc)
{
    for (int i = 1; i <= 6; ++i) curcell(i) = phcells.cell[p][i];
    for (int i = 1; i <= 6; ++i) cellchoice.choice[p][i] = 1;
    // Must run before the switch, which overwrites some of the reciprocal cosines it computes.
    recipcell();
    auto& ch = cellchoice.choice[p];
    const int family = phfamily[p];
    symops.family = family;
    // Angles that the family fixes at 90 degrees get no choice and a zero
    // reciprocal cosine; the ties b = a (c = a) remove the choice only.
    switch (family) {
    case 2:
        ch[4] = ch[6] = 0;
        curcell(10) = curcell(12) = 0;
        break;
    case 3:
        ch[4] = ch[5] = ch[6] = 0;
        curcell(10) = curcell(11) = curcell(12) = 0;
        break;
    case 4:
        ch[2] = ch[4] = ch[5] = ch[6] = 0;
        curcell(10) = curcell(11) = curcell(12) = 0;
        break;
    case 5:
        ch[2] = ch[4] = ch[5] = ch[6] = 0;
        // Gamma is not 90 degrees in this family, so its reciprocal cosine in curcell(12) is kept.
        curcell(10) = curcell(11) = 0;
        break;
    case 6:
        ch[2] = ch[3] = ch[4] = ch[5] = ch[6] = 0;
        curcell(10) = curcell(11) = curcell(12) = 0;
        break;
    default:
        break;
    }
    for (int i = 1; i <= 6; ++i) phcells.recip[p][i] = curcell(6 + i);
    // Number of free cell parameters: 4 for family 2, 2 for families 4 and 5, 1 for family 6.
    cellchoice.count[p] = ch[1] + ch[2] + ch[3] + ch[4] + ch[5] + ch[6];
    const double as = curcell(7), bs = curcell(8), cs = curcell(9);
    reflcoef[1] = as * as / 4;
    reflcoef[2] = bs * bs / 4;
    reflcoef[3] = cs * cs / 4;
    // The cross terms carry a factor 2 over the common 4, hence the half.
    reflcoef[4] = as * bs * curcell(12) / 2;
    reflcoef[5] = as * cs * curcell(11) / 2;
    reflcoef[6] = bs * cs * curcell(10) / 2;
    for (int j = 1; j <= nphasework.nrefl[p]; ++j) {
        const double s = dstar(reflcoef, ihkl(j, 1, p), ihkl(j, 2, p), ihkl(j, 3, p));
        const double s2 = s * s;
        setfc(j, 3, p) = s2;
        setfc(j, 2, p) = tthlambda1(s2);
        setfc(j, 5, p) = twotheta(s2);
    }
}

// The scattering types under the name the cycle uses.
void selphtypes(int p) { selphaux(p); }

double storedamp(int p, int refl) { return storedfobs(p, refl); }

double& atomvalue(int p, int a, int k) { return phatoms.ph.at(p).at.at(a).rec.at(k); }
double atomsite(int p, int a) { return phatoms.ph.at(p).at.at(a).site; }

// Returns a reference, so assigning to it changes the stored value. Phase 0 means the global
// parameters. Atom places run in fives from 51: place 60 gives atom 9 / 5 + 1 = 2 and k = 4 + 1 =
// 5, its occupancy. Place 2050 is the occupancy of atom 400, and 2051 onward are the orientation
// values.
double& parvalue(int p, int place)
{
    if (p == 0) return globpars.at(place);
    if (place <= 6) return phcells.cell.at(p).at(place);
    if (place <= 50) return phasesets.phrecord.at(p).at(place - 6);
    if (place <= 2050) {
        const int a = (place - 51) / 5 + 1;
        return atomvalue(p, a, (place - 51) % 5 + 1);
    }
    return phasesets.po.at(p).at(place - 2050);
}
