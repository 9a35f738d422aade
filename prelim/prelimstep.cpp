// The preliminary step (see prelimstep.hpp).
#include "prelim/prelimstep.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/cmdfile.hpp"
#include "base/routinehead.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "engine/calcpat.hpp"
#include "records/workarrays.hpp"
#include "records/background.hpp"
#include "prelim/bkgmodel.hpp"
#include "prelim/prelimdriver.hpp"
#include "prelim/prelimreport.hpp"
#include "prelim/prelimstore.hpp"
#include "prelim/refranges.hpp"
#include "prelim/singlepeak.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "records/rietwords.hpp"
#include "engine/summary.hpp"
#include "records/workstore.hpp"
#include "store/patlists.hpp"
#include "store/reclist.hpp"

namespace {

// Gets first values for the fit by refining one short stretch of the pattern after another, then
// runs the single-peak and background steps and writes the results. prelimroutine drives it all:
// prelimpattern fills prelimcopy once, setrefranges picks the stretches, and for each range number
// rangepattern copies a window of prelimcopy into patarrays for firstprofile and prelimrefine.
// prelimcopy has to keep the full pattern, because patarrays, globpars and the reflection arrays
// are overwritten for each range. Afterwards prelimzero combines the zero shifts and the full
// pattern is rebuilt. The single-peak step can send control back to the range loop.
float wordreal(std::uint32_t w)
{
    float v;
    std::memcpy(&v, &w, 4);
    return v;
}

// The phase's file name without directory, cut before the first '.'.
std::string basename(int p)
{
    std::string s(rtrim(phasefiles.name[std::size_t(p)]));
    const auto slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    // The directory is already gone here, so a dot in a directory name does no harm:
    // "run.2/ab.c.x" gives "ab".
    const auto dot = s.find('.');
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s;
}

void banner()
{
    for (int i = 0; i < 3; ++i) listline("");
    for (const std::string& line : routinehead("VARDEL   : Preliminary Routine", 1)) listline(line);
    listline("");
    listline("");
}

// What the step changes for the range fits and puts back at its normal end.
struct Saved {
    std::array<int, kMaxPhases + 1> intmodel{};
    std::array<double, kMaxPhases + 1> fwhmmax{};
    Bkgmode bkg;
    // Copied whole, but the range loop reads back just the zero slot, as the common starting zero
    // shift of the ranges.
    std::array<double, 40> glob{};
    int npts = 0;
    double tthmin = 0, tthmax = 0;
    int maxrefl = 0;
};

// Working pattern of range points first..last of prelimcopy.
void rangepattern(int first, int last)
{
    // The caller sets the zero slot first, because both the corrected 2-theta column and the new
    // limits are derived from it.
    const double zero = globpars[globslot::zero];
    int n = 0;
    for (int i = first; i <= last; ++i) {
        // The copy is renumbered from 1: points 501 to 700 of prelimcopy become working points 1
        // to 200.
        const auto u = std::size_t(++n), v = std::size_t(i);
        patarrays.tth[u] = prelimcopy.tth[v];
        patarrays.y[u] = prelimcopy.counts[v];
        patarrays.w[u] = prelimcopy.weight[v];
        patarrays.tthcorr[u] = prelimcopy.tth[v] - 2.0 * zero;
    }
    patarrays.npts = n;
    // An empty range leaves the old limits in place. Otherwise they become corrected 2-thetas,
    // unlike the raw ones prelimpattern sets.
    if (n >= 1) {
        patarrays.tthmin = patarrays.tthcorr[1];
        patarrays.tthmax = patarrays.tthcorr[std::size_t(n)];
    }
}

} // namespace

int rangebkgterms(double span, double countfirst, double countlast, double largest, double level)
{
    // The span is tested first, so a wide range takes 3 terms whatever its counts are.
    if (span >= 15.0) return 3;
    // With level 100 and largest 400 the threshold is 60: end counts 120 and 200 give 2 terms, 120
    // and 150 give 1.
    if (std::abs(countfirst - countlast) >= 0.2 * (largest - level)) return 2;
    return 1;
}

double prelimfwhmlimit(double limit)
{
    if (datasettings.neutron == 1 || datasettings.synchrotron == 1) return limit;
    // A limit of 1.0 becomes 0.4, while 0.2 would become 0.08 and is therefore kept at 0.2. The
    // result jumps at 0.25: 0.24 stays 0.24, but 0.26 drops to 0.104.
    return 0.4 * limit < 0.1 ? limit : 0.4 * limit;
}

double prelimzero()
{
    double zero = 0.0;
    // The sum is not divided by the total of the fractions, so they have to add up to 1. Zeros
    // 0.02 and -0.01 with fractions 0.7 and 0.3 give 0.014 - 0.003 = 0.011.
    for (int p = 1; p <= nphasework.nphase; ++p) zero += rangezero[std::size_t(p)] * wfraction[std::size_t(p)];
    return zero;
}

void prelimpattern()
{
    int npts = 0;
    // Delivers the point count and comes before the getpatrec calls, which then take one record
    // per point in order.
    ldpattern(npts);
    patarrays.tthmin = tthrange.min;
    patarrays.tthmax = tthrange.max;
    patarrays.step = tthrange.step;
    patarrays.npts = npts;
    prelimcopy.npts = npts;
    std::uint32_t rec[kPatRecLen] = {};
    // The second bound protects the fixed arrays of prelimcopy, which end at kMaxPoints.
    for (int i = 1; i <= npts && i <= kMaxPoints; ++i) {
        getpatrec(rec);
        const auto u = std::size_t(i);
        prelimcopy.tth[u] = wordreal(rec[0]);
        prelimcopy.counts[u] = wordreal(rec[1]);
        const double sigma = wordreal(rec[4]);
        // The threshold keeps a zero or tiny sigma from dividing by zero or dominating the fit:
        // sigma 20 gives 0.0025, sigma 0.03 gives 1.
        prelimcopy.weight[u] = sigma * sigma > 0.001 ? 1.0 / (sigma * sigma) : 1.0;
        patarrays.tth[u] = 0.0;
        patarrays.y[u] = 0.0;
        obspattern.at(i, 8) = 0.0;
        obspattern.at(i, 9) = 0.0;
    }
}

void prelimroutine(int& status)
{
    status = 0;
    bkgstepstart();
    banner();
    mixlow = datasettings.neutron == 1 ? 1.6 : 1.0;
    printlevel = 0;
    steprun.prelim = 1;
    steprun.rietveld = 0;
    fillsintable();

    prelimpattern();
    const int nph = phasefiles.count;
    nphasework.nphase = nph;
    int maxrefl = 0;
    ldrefl(maxrefl);
    nphasework.maxrefl = maxrefl;
    // These arrays serve only the choice of ranges. The range loop and the single-peak step
    // allocate their own with other extents.
    allocreflarrays(maxrefl, nph, 1);

    // Cleared before ldphpar and before the copy into saved.glob, so nothing left by an earlier
    // step becomes a starting value.
    globpars.fill(0.0);
    anylebail = 0;
    int nload = nph;
    ldphpar(nload);

    Saved saved;
    for (int p = 1; p <= nph; ++p) {
        const auto u = std::size_t(p);
        saved.intmodel[u] = phasesets.intmodel[u];
        saved.fwhmmax[u] = phasesets.fwhmmax[u];
        phasesets.fwhmmax[u] = prelimfwhmlimit(phasesets.fwhmmax[u]);
        // The last phase with model 1 or 2 decides: models 1, 0, 2 leave anylebail at 2.
        if (phasesets.intmodel[u] == 1 || phasesets.intmodel[u] == 2) anylebail = phasesets.intmodel[u];
    }

    // Saved before the range fits force a polynomial; it comes back before bkgmodel runs or, when
    // that is skipped, at the end.
    saved.bkg = bkgmode;
    bkgmode.code = bkgcode::polynomial;
    getcells();
    getsymm();
    getcontents();
    getcoords();
    // a phase on stored amplitudes uses no atoms
    for (int p = 1; p <= nph; ++p)
        if (phasesets.intmodel[std::size_t(p)] == 2) phatomcount[std::size_t(p)] = 0;
    getreflarr(ihkl, phkl, setfc, setfc1);
    // Must run while patarrays still has the full pattern's limits and before the arrays are
    // freed. It copies the chosen reflections into refranges, from which the range loop rebuilds
    // them.
    setrefranges(ihkl, setfc);
    freereflarrays();
    for (int p = 1; p <= nph; ++p) {
        if (rangeno(p) != 0) continue;
        msgreport(-1, "Phase # " + std::to_string(p) + " (" + basename(p) +
                          ") has no usable reflection for a reference range", 1);
        status = -1;
        return;
    }

    for (int p = 1; p <= nph; ++p) {
        rangezero[std::size_t(p)] = 0.0;
        phasedone[std::size_t(p)] = -1;
    }
    // Taken before the first rangepattern call, which replaces the point count and the limits with
    // those of a window.
    saved.npts = patarrays.npts;
    saved.tthmin = patarrays.tthmin;
    saved.tthmax = patarrays.tthmax;
    saved.maxrefl = maxrefl;
    saved.glob = globpars;
    // g is the range number to fit, fitted the number of phases finished. They differ when phases
    // share a range: three phases in two ranges end with fitted 3 and g 3.
    int g = 1, fitted = 0;

    // refit tells whether steps 8 and 9 have work in this round of the outer loop; it is false
    // after a single-peak choice that yielded no interval.
    bool refit = true, bkgdone = false;
    for (;;) {
        // 8. the range loop
        while (refit && fitted < nph && g <= nph) {
            // Each range starts from the same zero shift, not from the result of the range before
            // it.
            globpars[globslot::zero] = saved.glob[globslot::zero];
            for (int p = 1; p <= nph; ++p) phaseon[std::size_t(p)] = 0;
            std::string rangelist;
            int key = 0;
            for (int p = 1; p <= nph; ++p) {
                if (rangeno(p) != g) continue;
                phasedone[std::size_t(p)] = 0;
                rangelist += rangelist.empty() ? fmti(p, 2) + " " : "-" + fmti(p, 2) + " ";
                // setrefranges gives phases of one range the same list positions and window, so
                // the last one found can stand for all.
                key = p;
            }
            const std::string rangemsg = "Reference Range  for phases # " + rangelist;
            listline("");
            listline("   ***  Reference Range  for phases # " + rangelist + "***");
            if (key == 0) { // a range without phase would be fitted without a key phase
                msgreport(-1, "Reference range # " + std::to_string(g) + " holds no phase", 1);
                status = -1;
                return;
            }

            // Removes the background coefficients of the previous range; slot 1 then starts at the
            // lowest count of this window.
            for (int i = 1; i <= 36; ++i) globpars[std::size_t(i)] = 0.0;
            const int a = rangefirst(key), b = rangelast(key);
            int rmax = 0;
            for (int j = a; j <= b; ++j) {
                const int q = refranges.phase[std::size_t(j)];
                // A phase with a reflection in the group is switched on even if it was fitted in
                // an earlier range, since its peaks add to these counts.
                phaseon[std::size_t(q)] = 1;
                rmax = std::max(rmax, refranges.count[std::size_t(key)][std::size_t(q)]);
            }
            nphasework.maxrefl = rmax;

            const int first = windowfirst(key), last = windowlast(key);
            rangepattern(first, last);
            double largest = 0.0;
            for (int i = first; i <= last; ++i) largest = std::max(largest, prelimcopy.counts[std::size_t(i)]);
            const auto ku = std::size_t(key);
            bkgmode.polydegree = rangebkgterms(prelimcopy.tth[std::size_t(last)] - prelimcopy.tth[std::size_t(first)],
                                               prelimcopy.counts[std::size_t(first)],
                                               prelimcopy.counts[std::size_t(last)], largest,
                                               prelimtable.col[ku][rangecol::bkglevel]);
            bkgmode.reftth = prelimtable.extra[ku][rangeextra::bkgtth];
            globpars[1] = prelimtable.col[ku][rangecol::bkglevel];

            allocreflarrays(rmax, nph, patarrays.npts);
            // The counters restart at zero because they serve as the next free row of each phase
            // below.
            for (auto& c : nphasework.nrefl) c = 0;
            for (int j = a; j <= b; ++j) {
                const auto v = std::size_t(j);
                const int q = refranges.phase[v];
                // Packs each phase's reflections from row 1 in list order. Positions 12 to 15 of
                // phases 1, 1, 2, 1 become rows 1, 2 and 3 of phase 1 and row 1 of phase 2, so
                // rmax is 3.
                const int r = ++nphasework.nrefl[std::size_t(q)];
                ihkl(r, 1, q) = refranges.h[v];
                ihkl(r, 2, q) = refranges.k[v];
                ihkl(r, 3, q) = refranges.l[v];
                ihkl(r, 4, q) = refranges.mult[v];
                setfc(r, 1, q) = refranges.value[v];
            }
            for (int p = 1; p <= nph; ++p)
                if (phaseon[std::size_t(p)] != 0) prelimphase(p, ihkl, phkl, setfc, setfc1, 4.0);

            firstprofile(derglob, ihkl, phkl, setfc, setfc1, status);
            if (status != 0) {
                freereflarrays();
                return;
            }
            msgreport(kMsgBoxOnly, padto(rangemsg, 200), 2);
            listline("");
            listline(std::string(7, ' ') + " ***  2Theta-min =" + fmtf(prelimcopy.tth[std::size_t(first)], 8, 3) +
                     "  ***");
            listline(std::string(7, ' ') + " ***  2Theta-max =" + fmtf(prelimcopy.tth[std::size_t(last)], 8, 3) +
                     "  ***");
            listline("");
            prelimrefine(derglob, ihkl, phkl, setfc, setfc1, fobs, status);
            // Freed before the status test, so that an early return does not leave the arrays
            // allocated for the next allocation.
            freereflarrays();
            if (status != 0) return;
            for (int p = 1; p <= nph; ++p) {
                if (rangeno(p) != g) continue;
                ++fitted;
                phasedone[std::size_t(p)] = 1;
                // Must be kept now, as the next range resets the zero slot; phases that share the
                // range get the same value.
                rangezero[std::size_t(p)] = globpars[globslot::zero];
            }
            ++g;
        }

        // 9. weight fractions and the zero shift they weight
        if (refit) {
            calczmv();
            cyclesummary();
            // Set before rangepattern is called, so that the corrected 2-thetas of the full
            // pattern use the combined zero shift.
            globpars[globslot::zero] = prelimzero();
            patarrays.tthmin = saved.tthmin;
            patarrays.tthmax = saved.tthmax;
            patarrays.npts = saved.npts;
            nphasework.maxrefl = saved.maxrefl;
            rangepattern(1, saved.npts);
            // rangepattern has just put corrected end points here, so the raw limits are set once
            // more.
            patarrays.tthmin = saved.tthmin;
            patarrays.tthmax = saved.tthmax;
            for (int i = 1; i <= 36; ++i) globpars[std::size_t(i)] = 0.0;
        }

        // 10. single peaks
        allocreflarrays(saved.maxrefl, nph, 1);
        // The status steers what follows: 100 asks for new range fits, 0 goes on to the
        // background, 1111 skips it and still writes the results, and other values end the step.
        singlepeakstep(ihkl, phkl, setfc, setfc1, status);
        if (status == 100) {
            int nsel = 0;
            singlepeakranges(ihkl, setfc, nsel);
            freereflarrays();
            // no accepted interval: the prompt again, nothing to fit
            refit = nsel > 0;
            // The loop expects the chosen intervals to carry the highest range numbers. With 5
            // phases and 2 chosen, g is 4 and fitted is 3, so just ranges 4 and 5 are fitted
            // again.
            g = nph - nsel + 1;
            fitted = nph - nsel;
            status = 0;
            continue;
        }
        freereflarrays();
        if (status != 0 && status != 1111) return;
        if (status == 0) {
            bkgmode = saved.bkg;
            int bstatus = 0;
            bkgmodel(0, bstatus);
            bkgdone = true;
            // Exit at the background prompt ends like Exit at the single
            // peaks: the results so far are written; other actions end the
            // step at once.
            if (bstatus != 0 && bstatus != 1111) {
                status = bstatus;
                return;
            }
            status = bstatus;
        }
        break;
    }

    // 11. write back and report
    for (int p = 1; p <= nph; ++p) {
        phasesets.intmodel[std::size_t(p)] = saved.intmodel[std::size_t(p)];
        phasesets.fwhmmax[std::size_t(p)] = saved.fwhmmax[std::size_t(p)];
    }
    if (!bkgdone) bkgmode = saved.bkg; // the background step was skipped
    for (int p = 1; p <= nph; ++p) wrphpar(p);
    if (bkgmode.code == bkgcode::points) wrpattern(saved.npts);
    prelimreport();
    bkgstepend(status);
}
