// Stand-ins for the services of the cycle whose own routines are built with
// other parts of the program (calculated pattern, intensity terms, phase
// selectors, orientation factors, Le Bail partition, flag ties). Each keeps
// the effect the cycle relies on as far as it can without its owner's
// storage; the owner's routine replaces it.
#include <cmath>

#include "engine/lsservices.hpp"
#include "engine/lsstate.hpp"
#include "prelim/bkgmodel.hpp"
#include "rietveld/params.hpp"
#include "rietveld/workstore.hpp"

void clearcalc(Array2<double>& dg)
{
    const double zero = globpars[globslot::zero];
    for (int i = 1; i <= patarrays.npts; ++i) {
        patarrays.yc[i] = 0;
        patarrays.tthcorr[i] = patarrays.tth[i] - 2 * zero;
        for (int c = 1; c <= dg.n2 && i <= dg.n1; ++c) dg(i, c) = 0;
    }
}

void calcbkg(int)
{
    const double zero = globpars[globslot::zero];
    for (int i = 1; i <= patarrays.npts; ++i) {
        patarrays.tthcorr[i] = patarrays.tth[i] - 2 * zero;
        double b = 0;
        if (bkgmode.mode == 1 || bkgmode.mode == 4) {
            const double x = patarrays.tthcorr[i] / bkgmode.reftth - 1;
            b = globpars[1];
            for (int j = 1; j < bkgmode.polyterms; ++j) b += globpars[j + 1] * (std::fabs(x) <= 1e-7 ? 0.0 : std::pow(x, j));
        }
        patarrays.bkg[i] = b;
    }
}

void rfactors(int, int)
{
    double w2 = 0;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (phaseon[p] == 0) continue;
        const double s = phasesets.phrecord[p][phrec::scale];
        for (int i = 1; i <= patarrays.npts; ++i) patarrays.yc[i] += s * phprofile(i, p);
    }
    for (int i = 1; i <= patarrays.npts; ++i) {
        const double d = patarrays.y[i] - patarrays.bkg[i] - patarrays.yc[i];
        w2 += patarrays.w[i] * d * d;
    }
    chisq.cur = w2;
}

void strfactors(int, int, const Array3<int>&, Array3<double>&, Array3<double>&) {}
void lpfactor(int, const Array3<int>&, Array3<double>&, Array3<double>&) {}
void roughness(int, Array3<double>&, Array3<double>&) {}
void maxintens(int, const Array3<int>&, Array3<double>&, Array3<double>&) {}
void selphsym(int) {}
void selphatoms(int) {}
void selphtypes(int) {}
void tieflags(int) {}
void blockparam(int) {}
void pofactors(int, const Array3<int>&, Array3<double>&) {}
void reflpvii(int, int, const Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void reflpvoigt(int, int, const Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void reflgauss(int, int, const Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void refllorentz(int, int, const Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
double storedamp(int, int) { return 0; }
void atomderivs(int, int) {}
