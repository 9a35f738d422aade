// The phase chain of the data step and the single-peak step.
#include "prelim/phasechain.hpp"

#include "records/datasettings.hpp"
#include "engine/intensity.hpp"
#include "engine/lsservices.hpp"
#include "prelim/sitetable.hpp"
#include "datain/phtables.hpp"
#include "records/workstore.hpp"
#include "store/symlist.hpp"

// Takes one phase from its stored symmetry to its reflection intensities. phasechainstart makes
// the phase current and ties its cell, phasechain fills in amplitudes, and phasechainend applies
// the corrections before maxintens. The flag returned by the start must be passed to the end,
// where it decides whether the site and geometry steps run.
bool phasechainstart(int p, Array3<int>& ihkl, Array3<double>& setfc)
{
    int n = p;
    ldsym(n);
    selphsym(p);
    const bool atoms = phatomcount[p] > 0;
    if (atoms) {
        selphatoms(p);
        selphaux(p);
    }
    celltie(p, ihkl, setfc);
    return atoms;
}

void phasechainend(int p, bool atoms, Array3<int>& ihkl, Array3<double>& setfc, Array3<double>& setfc1)
{
    if (phasesets.npoplanes[p] > 0) pofactors(p, ihkl, setfc1);
    lpfactor(p, ihkl, setfc, setfc1);
    if (datasettings.absorb == 1) roughness(p, setfc, setfc1);
    maxintens(p, ihkl, setfc, setfc1);
    if (atoms) {
        sitetable(p);
        geomphase(p);
    }
}

void phasechain(int p, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                Array3<double>& setfc1, double fill)
{
    const bool atoms = phasechainstart(p, ihkl, setfc);
    const int nrefl = nphasework.nrefl[p];
    for (int j = 1; j <= nrefl; ++j) {
        // Set before the calculations because several of them are conditional, and whatever they
        // do not write keeps these values.
        for (int c : {1, 14, 15}) setfc1(j, c, p) = 1.0;
        for (int c : {3, 9, 10, 12, 13, 16, 17, 18, 19}) setfc1(j, c, p) = 0.0;
        phkl(j, 5, p) = fill;
    }
    // Model 2 wins even when the phase has atoms. With another model and no atoms, column 1 of
    // setfc stays as it was.
    if (phasesets.intmodel[p] == 2) {
        // the stored amplitudes stand for |F|; their theta rate is unknown
        for (int j = 1; j <= nrefl; ++j) {
            // storedfobs takes the phase first, whereas the work arrays take it last.
            setfc(j, 1, p) = storedfobs(p, j);
            setfc1(j, 4, p) = 0.0;
            setfc1(j, 5, p) = 0.0;
        }
    } else if (atoms) {
        strfactors(p, 0, ihkl, setfc, setfc1);
    }
    phasechainend(p, atoms, ihkl, setfc, setfc1);
}
