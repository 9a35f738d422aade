// The least-squares cycle (see lscycle.hpp).
#include "engine/lscycle.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "engine/shiftcheck.hpp"
#include "records/datasettings.hpp"
#include "engine/engineabort.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lsservices.hpp"
#include "engine/lssolve.hpp"
#include "engine/lsstate.hpp"
#include "engine/normal.hpp"
#include "engine/profiles.hpp"
#include "engine/shapes.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/workstore.hpp"

// Carries out one least-squares cycle in two passes and decides whether its result stays. The
// first pass calculates the pattern from the current values, keeps them as previous ones and
// solves for new ones; the second takes the new values over, recalculates and compares chi-square.
// A good result sets the damping for the next cycle, a bad one is undone. Values pass through
// phpars and parvalue, and lsgroups tells which dependent quantities must be rebuilt. KSTOP
// carries the outcome from one call to the next, and nextcycle decides whether another cycle may
// run.
double lsfixeddamping = 0;

namespace {

std::string fmte(double v, int w, int d)
{
    std::string s(std::size_t(w), ' ');
    recio::writestr(s, "(e" + std::to_string(w) + "." + std::to_string(d) + ")", {v});
    return s;
}

// Either flag is enough, because both coefficients enter the same roughness factor.
bool absflag(int k) { return globflags(k, globgroup::abs1) == 1 || globflags(k, globgroup::abs2) == 1; }

void roughall()
{
    for (int p = 1; p <= nphasework.nphase; ++p) roughness(p, setfc, setfc1);
}

// Last place of the phase's atoms.
int lastatomplace(int p) { return 50 + 5 * std::min(phatomcount[p], kMaxAtomsPerPhase); }

// newval starts out equal to the current value because takenew copies whole ranges of places: a
// place that receives no new value in between then passes through unchanged. It must therefore run
// before the solution. Phase 0 stands for the global parameters.
void keepprevious()
{
    auto keep = [](int p, int place) {
        const double v = parvalue(p, place);
        phpars.prev(place, p) = v;
        phpars.newval(place, p) = v;
        phpars.prevesd(place, p) = phpars.esdc(place, p);
        phpars.esd(place, p) = phpars.esdc(place, p);
    };
    for (int g = 1; g <= 39; ++g) keep(0, g);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        for (int place = 1; place <= 50; ++place) keep(p, place);
        for (int place = 51; place <= lastatomplace(p); ++place) keep(p, place);
        for (int place = parslot::po1; place <= parslot::f03; ++place) keep(p, place);
    }
}

// Both ends are included; with to below from, as for a background of no terms, nothing is copied.
void takenew(int p, int from, int to)
{
    for (int place = from; place <= to; ++place) {
        parvalue(p, place) = phpars.newval(place, p);
        phpars.esdc(place, p) = phpars.esd(place, p);
    }
}

// Whether the slot changes the profile of phase p beyond its scale.
bool profilechanges(int k, int p)
{
    if (lsgroups.cell[p] == 1 || lsgroups.atoms[p] > 0 || lsgroups.anisow[p] == 1 || lsgroups.anisob[p] == 1 ||
        lsgroups.poplanes[p] > 0 || lsgroups.pofracs[p] > 0)
        return true;
    if (globflags(k, globgroup::zero) == 1 || absflag(k)) return true;
    // The scale is left out on purpose of this test: the phase profile is unscaled, so a new scale
    // needs just the sum in rfactors.
    if (lsgroups.profile[p] == 1)
        for (int place = parslot::asym; place <= parslot::u; ++place)
            if (refflags(k, place, p) == 1) return true;
    return false;
}

void profileof(int p)
{
    profshape(shapeor(phasesets.profiletype[p], profiletype::pseudovoigt), p, derglob, ihkl, phkl, setfc, setfc1);
}

// Takes the solved values over group by group and rebuilds what depends on them. The order
// matters: values first, then the factors calculated from them, then maxintens, which reads those
// factors.
void newvalues(int k)
{
    const int nph = nphasework.nphase;
    if (globflags(k, globgroup::zero) == 1) takenew(0, globslot::zero, globslot::zero);
    if (globflags(k, globgroup::abs1) == 1) takenew(0, globslot::abs1, globslot::abs1);
    if (globflags(k, globgroup::abs2) == 1) takenew(0, globslot::abs2, globslot::abs2);
    // Runs after both coefficients are in place, so that one rebuild uses the new pair.
    if (absflag(k)) roughall();
    if (globflags(k, globgroup::bkg) > 0) {
        takenew(0, 1, std::max(bkgmode.nbkgterms, 0));
        calcbkg(0);
    }
    for (int p = 1; p <= nph; ++p) {
        const bool cell = lsgroups.cell[p] == 1, atoms = lsgroups.atoms[p] > 0;
        const int planes = lsgroups.poplanes[p], fracs = lsgroups.pofracs[p];
        if (atoms) takenew(p, 51, lastatomplace(p));
        if (planes > 0) takenew(p, parslot::po1, parslot::po3);
        if (fracs > 0) takenew(p, parslot::f02, parslot::f03);
        if (planes + fracs > 0 || cell || atoms) {
            // strfactors works on the selected symmetry, atoms and types, so these must be
            // switched to phase p first; otherwise another phase's atoms could be summed.
            selphsym(p);
            if (phatomcount[p] > 0) {
                selphatoms(p);
                selphaux(p);
                strfactors(p, 3, ihkl, setfc, setfc1);
            }
            // Model 0 keeps the calculated factors. Model 1 overwrites them with the values in
            // fobs, and other models with the stored amplitudes.
            const int model = phasesets.intmodel[p];
            for (int r = 1; r <= nphasework.nrefl[p] && model != 0; ++r)
                setfc(r, 1, p) = model == 1 ? fobs(r, 1, p) : storedamp(p, r);
        }
        if (planes > 0 || fracs > 0 || (cell && phasesets.npoplanes[p] > 0)) pofactors(p, ihkl, setfc1);
        if (cell) lpfactor(p, ihkl, setfc, setfc1);
        // Comes after the orientation and Lorentz-polarisation factors, because the window factor
        // is built from their product.
        if (planes > 0 || fracs > 0 || cell || atoms) maxintens(p, ihkl, setfc, setfc1);
        if (lsgroups.profile[p] == 1) takenew(p, parslot::asym, parslot::scale);
        if (lsgroups.anisow[p] == 1) {
            tieflags(p);
            takenew(p, parslot::aniso, parslot::aniso + 17);
        }
        if (lsgroups.anisob[p] == 1) {
            tieflags(p);
            takenew(p, parslot::aniso + 18, parslot::aniso + 35);
        }
    }
}

// Looks at the parameters of the normal equations, whose rows give the place and phase of each.
bool newvaluesfinite()
{
    const NormalEq& q = normaleq;
    for (int i = 1; i <= q.n; ++i)
        if (!std::isfinite(phpars.newval(q.rows[i].place, q.rows[i].p))) return false;
    return true;
}

void lebail()
{
    bool any = false;
    for (int p = 1; p <= nphasework.nphase; ++p) any = any || phasesets.intmodel[p] == 1;
    if (!any) return;
    const double zero = globpars[globslot::zero];
    const double lo = patarrays.tthmin, hi = patarrays.tthmax;
    // The limits are moved to corrected 2-theta for the reflection step: with zero = 0.05, a range
    // of 10 to 100 becomes 9.9 to 99.9. The saved limits are put back after the loop.
    patarrays.tthmin = lo - 2 * zero;
    patarrays.tthmax = hi - 2 * zero;
    if (fobsold.n1 < nphasework.maxrefl || fobsold.n2 < nphasework.nphase)
        fobsold.allocate(std::max(nphasework.maxrefl, 1), std::max(nphasework.nphase, 1));
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (phasesets.intmodel[p] != 1 || phaseon[p] != 1) continue;
        // The old values must be saved before reflshape is called, since fobs is handed to it for
        // updating.
        for (int r = 1; r <= nphasework.nrefl[p]; ++r) fobsold(r, p) = fobs(r, 1, p);
        reflshape(shapeor(phasesets.profiletype[p], profiletype::lorentzian), p, 0, ihkl, phkl, setfc, setfc1, fobs);
    }
    patarrays.tthmin = lo;
    patarrays.tthmax = hi;
}

} // namespace

int countlsp(int k)
{
    int n = 0;
    for (int p = 1; p <= nphasework.nphase; ++p) n += lsgroups.total[p];
    if (globflags(k, globgroup::zero) == 1) n += 1;
    // The background flag is a switch for the whole set of coefficients: a phase total of 4, the
    // zero and six terms give 11.
    if (globflags(k, globgroup::bkg) > 0) n += bkgmode.nbkgterms;
    return n;
}

double acceptfactor()
{
    // Chi-square may rise slightly without the cycle being rejected: from 2.000 up to 2.006 with
    // 1.003. A single phase of model 1 outside the preliminary step gets no such allowance.
    double f = tightmode == 1 ? 1.001 : 1.003;
    if (steprun.prelim == 0 && nphasework.nphase == 1 && phasesets.intmodel[1] == 1) f = 1.0;
    return f;
}

int dampmultiplier(double prev, double cur)
{
    const double r = 10 * (prev / cur - 1);
    // Gains of more than 1 and less than 10 percent are set to 0.51 so that they round to 1. From
    // 2.0 to 1.9, r is 0.53 and the multiplier 2; from 2.0 to 1.99, r is 0.05 and it is 9. Gains
    // of 15 percent or more give 1, so the damping factors grow as the refinement settles.
    const double z = (r <= 0.1 || r >= 1) ? r : 0.51;
    const long n = std::lround(z);
    if (n < 0) return 10;
    if (n == 0) return 9;
    if (n == 1) return 2;
    return 1;
}

void setdamping(int F)
{
    // Starts from shiftbase, not from the last factors, so multipliers do not build up over the
    // cycles. Atoms and cell have upper limits, the other two have none.
    dampfac.general = shiftbase.general * F;
    dampfac.bkg = shiftbase.bkg * F;
    dampfac.atoms = std::min(shiftbase.atoms * F, 0.5);
    dampfac.cell = std::min(shiftbase.cell * F, 1.0);
}

void lscycle(int kstage, int k, int nslots, int nactot)
{
    if (lsfixeddamping > 0) dampfac = DampFac{lsfixeddamping, lsfixeddamping, lsfixeddamping, lsfixeddamping};
    const double f = acceptfactor();
    const int nph = nphasework.nphase;
    for (int pass = 1; pass <= 2; ++pass) {
        // The new values exist after the first pass has solved for them, and must be in place
        // before the pattern is calculated again.
        if (pass == 2) newvalues(k);
        clearcalc(derglob);
        if (absflag(k)) roughall();
        for (int p = 1; p <= nph; ++p)
            if (phaseon[p] != 0 && profilechanges(k, p)) profileof(p);
        if (pass == 1) keepprevious();
        rfactors(nactot, 0);
        if (pass == 1) {
            if (!std::isfinite(chisq.current))
                msgreport(kMsgFatal, "The calculated pattern is not finite before the least-squares solution", 1);
            lebail();
            // With KSTOP at 1 the call ends after the pattern and the reflection update, without a
            // new solution.
            if (KSTOP == 1) return;
            chisq.previous = chisq.current;
            // Without active parameters nothing is solved; the second pass then works on the
            // values preset by keepprevious.
            if (nactot > 0) {
                buildnormal(k, nactot);
                lssolve(k, nactot);
                shiftchecks(k);
            }
            continue;
        }
        if (printlevel > 0) {
            listline("");
            listline("  CHI**2 = " + fmte(chisq.current, 10, 4) + "  CHI**2 Old = " + fmte(chisq.previous, 10, 4) +
                     std::string(4, ' ') + " Refined Param. = " + fmti(nactot, 3));
        }
        // Tested separately because a comparison with NaN is false, so the chi-square test alone
        // would accept a NaN result.
        const bool finite = std::isfinite(chisq.current) && newvaluesfinite();
        if (!finite || f * chisq.previous < chisq.current) {
            restorecycle(k);
            // the restored values give the pattern of before the cycle
            clearcalc(derglob);
            if (absflag(k)) roughall();
            for (int p = 1; p <= nph; ++p)
                if (phaseon[p] != 0 && profilechanges(k, p)) profileof(p);
            rfactors(nactot, 0);
            // Two rejections in a row give 2, while an accepted cycle sets it back to 0.
            KSTOP += 1;
            return;
        }
        KSTOP = 0;
        if (kstage != 5 && lsfixeddamping <= 0) {
            int m = dampmultiplier(chisq.previous, chisq.current);
            // From stage 3 on the slot number caps the multiplier, so slot 1 keeps the base
            // factors.
            if (kstage >= 3) m = std::min(m, k);
            int F = tightmode == 1 ? std::min(m, 5) : m;
            if (nph == 1 && phatomcount[1] == 1 && phasesets.intmodel[1] == 1 && steprun.prelim == 1) F = 1;
            setdamping(F);
        }
        // The last slot has no convergence test here.
        if (k < nslots) convtest(k, nactot);
    }
}

cyclego nextcycle(int n, int maxrefined, int maxcycles)
{
    if (n > maxrefined) engineabort(" TOO MANY PARAMETERS TO REFINE ");
    if (n == 0) return cyclego::nothing;
    // Counted before the test: from 0 with a limit of 3, three calls return run and the fourth
    // returns limit. A call with n = 0 uses up no cycle.
    if (++cyclecount > maxcycles) {
        KSTOP = 1;
        return cyclego::limit;
    }
    return cyclego::run;
}
