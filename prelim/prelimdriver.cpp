// First profile, refine flags, sweeps and plot of a reference range (see
// prelimdriver.hpp).
#include "prelim/prelimdriver.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "base/door.hpp"
#include "base/listing.hpp"
#include "base/runctl.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "engine/calcpat.hpp"
#include "engine/engineabort.hpp"
#include "engine/lsgroups.hpp"
#include "engine/lscycle.hpp"
#include "engine/lsstate.hpp"
#include "records/plotrecs.hpp"
#include "records/background.hpp"
#include "prelim/prelimreport.hpp"
#include "prelim/prelimstore.hpp"
#include "records/params.hpp"
#include "engine/phaseprof.hpp"
#include "records/reftable.hpp"
#include "records/rietwords.hpp"
#include "records/runwords.hpp"
#include "records/workstore.hpp"

namespace {

// The shift limits the preliminary fit starts every sweep from: general,
// cell, atoms, background.
constexpr DampFac prelimbase{0.1, 0.01, 0.1, 0.1};

std::string rpline()
{
    return " Rp = " + fmtf(rfacs[rfac::rp], 8, 2) + " - Rwp = " + fmtf(rfacs[rfac::rwp], 8, 2);
}

bool active(int p) { return phaseon[std::size_t(p)] != 0; }

// Refined values of phase p in slot k, recorded by group in lsgroups for
// the normal equations.
int phaseflags(int k, int p)
{
    // Only flags equal to 1 count as refined atom values; any other code is left out of the number
    // passed on.
    int atoms = 0;
    for (int place = parslot::atom1; place < parslot::po1; ++place) atoms += refflags(k, place, p) == 1;
    return setlsgroups(k, p, atoms);
}

void clearflags(int k)
{
    for (int g = 1; g <= 4; ++g) globflags(k, g) = 0;
    for (int p = 1; p <= nphasework.nphase; ++p)
        for (int place = 1; place <= parslot::nphase; ++place) refflags(k, place, p) = 0;
}

// Sets how many background coefficients the background flag stands for. With interpolated points
// there are none, so the flag then adds nothing to the parameter count in prelimrefine.
void fittedterms()
{
    switch (bkgmode.code) {
    case bkgcode::polynomial:
    case bkgcode::polypoints: bkgmode.nbkgterms = bkgmode.polydegree; break;
    case bkgcode::chebyshev: bkgmode.nbkgterms = bkgmode.chebdegree; break;
    default: bkgmode.nbkgterms = 0; break;
    }
}

} // namespace

// Fills the same plot blocks as plotdata, but for active phases alone and without sorting. Columns
// 6 and 8 to 11 of reftable, which polisting reads in part, are not written here.
void prelimplot(double scale, Array3<int>& ihkl, Array3<double>& setfc)
{
    const int n = patarrays.npts;
    obspattern.npts = n;
    obspattern.first = 1;
    obspattern.last = n;
    plotwin.first = 1;
    plotwin.last = n;
    if (n >= 1) {
        plotwin.tthmin = float(patarrays.tthcorr[1]);
        plotwin.tthmax = float(patarrays.tthcorr[std::size_t(n)]);
    }
    const bool fixed = bkgmode.code == bkgcode::points || bkgmode.code == bkgcode::polypoints;
    for (int i = 1; i <= n; ++i) {
        const auto u = std::size_t(i);
        const double fb = fixed ? patarrays.fixbkg[u] : 0.0;
        obspattern.at(i, 1) = patarrays.tth[u];
        // y is held with the fixed background subtracted in these modes, so it is added back to
        // the counts and to the drawn background alike.
        obspattern.at(i, 2) = patarrays.y[u] + fb;
        obspattern.at(i, 3) = patarrays.yc[u]; // the plot adds the background curve
        obspattern.at(i, 7) = patarrays.tthcorr[u];
        obspattern.at(i, 8) = patarrays.bkg[u] + fb;
        plotbkg.col[1][u] = patarrays.bkg[u] + fb;
        plotbkg.col[2][u] = patarrays.bkg[u];
    }
    // one interval over the range, drawn with the given scale
    for (int k = 1; k <= Zoomlevels::kLevels; ++k) {
        auto& z = zoomlevels.level[std::size_t(k)];
        z.first = 1;
        z.last = n;
        z.tthmin = n >= 1 ? patarrays.tthcorr[1] : 0.0;
        z.tthmax = n >= 1 ? patarrays.tthcorr[std::size_t(n)] : 0.0;
        z.factor = scale;
    }
    zoomlevels.current = 1;
    int row = 0;
    auto next = [&] {
        // The row is checked before the caller writes to it, so an overflow ends the run without
        // touching memory past the table.
        if (++row > kRefTableRows) engineabort("OVERFLOW in prelimplot");
        return row;
    };
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (!active(p)) continue;
        for (int j = 1; j <= nphasework.nrefl[std::size_t(p)]; ++j) {
            const double f2m = setfc(j, 1, p) * setfc(j, 1, p) * ihkl(j, 4, p);
            int r = next();
            reftable(r, 12) = setfc(j, 2, p);
            for (int c = 1; c <= 3; ++c) reftable(r, c) = ihkl(j, c, p);
            reftable(r, 4) = p;
            // Column 13 holds a stick height in this table, whereas plotdata stores the FWHM
            // there. Readers must know which of the two functions filled the table last.
            reftable(r, 13) = f2m * setfc(j, 4, p);
            reftable(r, 7) = reftable(r, 13); // the height of the phase's sticks
            if (wavecount.count == 2) {
                r = next();
                reftable(r, 12) = setfc(j, 5, p);
                for (int c = 1; c <= 3; ++c) reftable(r, c) = ihkl(j, c, p);
                // The second wavelength is marked by a negative phase number as well as a negative
                // height, so a reader matching on the phase must allow for the sign.
                reftable(r, 4) = -p;
                reftable(r, 13) = -(f2m * setfc(j, 6, p) * wavecount.ratio);
                reftable(r, 7) = reftable(r, 13);
            }
        }
    }
    reftable.rows = row;
    plotready = 1;
}

// Estimates one overall scale by comparing summed intensities: the observed counts above
// background divided by the calculated profiles of the active phases. Weights and background come
// first because the net sum needs the background. On return, status is 0 to go on, or the code of
// the action chosen at the prompt.
void firstprofile(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                  Array3<double>& setfc1, int& status)
{
    status = 0;
    calcweights();
    calczmv();
    clearcalc(derglob);
    calcbkg(0);
    const int n = patarrays.npts;
    double sumcalc = 0.0, sumnet = 0.0;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (!active(p)) continue;
        profilebytype(p, derglob, ihkl, phkl, setfc, setfc1);
        for (int i = 1; i <= n; ++i) sumcalc += phprofile(i, p);
    }
    for (int i = 1; i <= n; ++i) sumnet += patarrays.y[std::size_t(i)] - patarrays.bkg[std::size_t(i)];
    // For example, a net sum of 50000 against a calculated sum of 2000000 gives 0.025. An empty
    // calculated pattern or a negative net sum offers no usable ratio, and the scale falls back to
    // 1.
    double s = sumcalc > 0.0 ? sumnet / sumcalc : 1.0;
    if (sumnet < 0.0) s = 1.0;
    for (int p = 1; p <= nphasework.nphase; ++p) {
        // Active phases share the same estimate; an inactive one gets 0 and so drops out of the
        // pattern.
        const double weight = active(p) ? 1.0 : 0.0;
        // a phase fitted in an earlier range keeps its scale
        if (phasedone[std::size_t(p)] != 1) phasesets.phrecord[std::size_t(p)][phrec::scale] = weight * s;
    }
    // The profiles above were made before the scales were set, so the calculated columns are
    // cleared again before the R factors are formed.
    clearcalc(derglob);
    rfactors(0, 0);
    prelimplot(1.0, ihkl, setfc);
    door.progress(" Rp = " + fmtf(rfacs[rfac::rp], 8, 2), 0, 0);
    int plotmode = 1, waitflag = 0, action = 0;
    door.stage(5, plotmode, waitflag, 4, action);
    // Asking for the parameters is not a reason to leave here, so it counts as no action. A
    // waitflag of -1 without an action is reported as 1111, as in prelimrefine.
    if (action == wa_params) action = 0;
    if (waitflag == -1 && action == 0) action = 1111;
    status = action;
}

// Gives every cycle slot the same flags. Clearing first matters because the code below mostly sets
// flags and would otherwise leave those of an earlier level standing; a level below 1 therefore
// refines nothing.
void prelimflags(int level)
{
    for (int k = 1; k <= kCycleSlots; ++k) {
        clearflags(k);
        if (level >= 1) {
            globflags(k, globgroup::zero) = 1;
            globflags(k, globgroup::bkg) = 1;
        }
        for (int p = 1; p <= nphasework.nphase; ++p) {
            if (!active(p)) continue;
            if (level >= 1) refflags(k, parslot::scale, p) = 1;
            // A phase fitted in an earlier range contributes its scale alone; its profile terms
            // stay fixed.
            if (phasedone[std::size_t(p)] == 1) continue;
            if (level >= 2) {
                refflags(k, parslot::w, p) = 1;
                refflags(k, parslot::m0, p) = 1;
                const int type = phasesets.profiletype[std::size_t(p)];
                // These shapes have a constant mixing value, 0 or 1 in fwhmmix, so refining m0
                // would add a parameter that does not affect the profile.
                if (type == profiletype::gaussian || type == profiletype::lorentzian) {
                    refflags(k, parslot::m0, p) = 0;
                    refflags(k, parslot::m1, p) = 0;
                    refflags(k, parslot::m2, p) = 0;
                }
                if (type == profiletype::lorentzian) refflags(k, parslot::u, p) = 0;
            }
        }
    }
    dampfac = prelimbase;
}

// Repeats sweeps over the cycle slots until a prompt, an action or a final state ends the loop. L
// is the level passed to prelimflags, W counts how often the current level has stopped with KSTOP
// at 1, and N is the number of parameters refined in the latest slot. Every way out of the loop is
// a break, so the arrays allocated here are released at the bottom.
void prelimrefine(Array2<double>& derglob, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc,
                  Array3<double>& setfc1, Array3<double>& fobs, int& status)
{
    (void)derglob; // the least-squares cycle works on the shared derivative columns
    status = 0;
    const int nph = nphasework.nphase;
    allocderivs(patarrays.npts, 8, nphasework.maxrefl, 1, nph);
    try {
        // At least one row and column are requested, so a range without reflections or phases
        // still gets a valid array.
        fobsold.allocate(std::max(nphasework.maxrefl, 1), std::max(nph, 1));
    } catch (const std::bad_alloc&) {
        engineabort("fobsold Allocation error");
    }
    auto freeall = [] {
        freederivs();
        fobsold.release();
    };
    KSTOP = 0;
    cyclecount = 0;
    dampfac = prelimbase;
    // Keeps the cell as it was before the first cycle, so it must be copied ahead of any shift.
    for (int p = 1; p <= nph; ++p)
        for (int j = 1; j <= 6; ++j) startcell[std::size_t(p)][std::size_t(j)] = phcells.cell[std::size_t(p)][std::size_t(j)];
    // Shifts left from an earlier range must not carry over. Index 0 stands for the global
    // parameters, which have 39 places.
    for (int p = 0; p <= nph; ++p) {
        const int places = p == 0 ? 39 : parslot::nphase;
        for (int i = 1; i <= places; ++i) phpars.shift(i, p) = 0.0;
    }

    int nactive = 0;
    for (int p = 1; p <= nph; ++p)
        if (active(p)) ++nactive;
    // With three or more active phases, scales and background settle first at level 1. One or two
    // phases go straight to level 2.
    int L = nactive <= 2 ? 2 : 1;
    int W = 0;
    int N = 0;
    bool levelstart = true;
    for (;;) {
        // Runs on entry and after each change of level, not on each sweep, so flags changed during
        // a level stay in force until the next one.
        if (levelstart) {
            ncycslots = kCycleSlots;
            prelimflags(L);
            phaseprofiles(1, ihkl, phkl, setfc, setfc1, fobs);
            if (L == 2) peakwindows(1, 4, -1, ihkl, phkl, setfc, setfc1);
            levelstart = false;
        }
        // one sweep over the cycle slots
        door.progress(padto(rpline(), 80), 0, 0);
        for (int k = 1; k <= kCycleSlots; ++k) {
            if (k >= 2) door.progress(padto(rpline() + "        Cycle # " + fmti(cyclecount, 4), 80), k - 1, kCycleSlots);
            fittedterms();
            // N is counted afresh for each slot. With five background terms and two active
            // pseudo-Voigt phases at level 2, it is 1 + 5 + 2 * 3 = 12.
            N = globflags(k, globgroup::zero) + globflags(k, globgroup::bkg) * bkgmode.nbkgterms;
            for (int p = 1; p <= nph; ++p) {
                const int n = phaseflags(k, p);
                // phaseflags also records groups for an inactive phase, so its total is set back
                // to 0 to keep it out of the normal equations.
                if (active(p))
                    N += n;
                else
                    lsgroups.total[std::size_t(p)] = 0;
            }
            const cyclego go = nextcycle(N, kPrelimMaxRefined, kPrelimMaxCycles);
            // Reaching the limit counts as the last failed attempt: with W at 2, a KSTOP of 1
            // leads to the prompt below.
            if (go == cyclego::limit) W = 2;
            if (go != cyclego::run) break;
            if (prelimcyclehook)
                prelimcyclehook(k, N);
            else
                lscycle(1, k, kCycleSlots, N);
            if (KSTOP > 0) break;
        }
        bool prompt = false;
        // The retries are used up. All flags are cleared so that nothing is still marked as
        // refined when the user is asked.
        if (KSTOP == 1 && W == 2) {
            for (int k = 1; k <= kCycleSlots; ++k) clearflags(k);
            prompt = true;
        }
        // Nothing is left to refine at the last level, so the fit is finished and its R values are
        // listed.
        if (L == 2 && KSTOP == 0 && N == 0) {
            listline("   Final R's values :");
            prelimcycle();
            prompt = true;
        }
        // Without a window there is nobody to ask, and a sweep that would prompt ends the fit.
        if (winmode == 0 && prompt) break;
        prelimplot(1.0, ihkl, setfc);
        door.progress(padto(rpline() + "  " + " - Click OK to go on", 80), 0, 0);
        int plotmode = 1, waitflag = prompt ? 1 : 0, action = 0;
        door.stage(5, plotmode, waitflag, 4, action);
        if (action != 0) {
            status = action;
            break;
        }
        if (waitflag == -1) {
            status = 1111;
            break;
        }
        if (waitflag == 1) break;
        const int R = KSTOP;
        // Level 1 has nothing left to refine, so level 2 begins with a fresh retry count.
        if (L == 1 && R == 0 && N == 0) {
            L = 2;
            W = 0;
            levelstart = true;
        } else if (N > 0 && R == 0) {
            // the ten slots ran out with parameters still refined
        } else if (R == 1 && W == 0) {
            // The first stop at a level earns another try under the initial shift limits, with the
            // parameters reached so far.
            W = 1;
            KSTOP = 0;
            dampfac = prelimbase;
        } else if (R == 1 && W == 1 && L == 1) {
            L = 2;
            W = 0;
            KSTOP = 0;
            levelstart = true;
        } else if (R == 1 && W == 1 && L == 2) {
            // KSTOP is deliberately left at 1: together with W = 2 it is the condition for
            // clearing the flags and prompting after the next sweep.
            W = 2;
        } else {
            break;
        }
    }
    freeall();
}
