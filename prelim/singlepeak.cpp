// Reference-range phase chain, single-peak prompt and the ranges of the
// marked intervals (see singlepeak.hpp).
#include "prelim/singlepeak.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/door.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "engine/engineabort.hpp"
#include "engine/intensity.hpp"
#include "engine/sortrefl.hpp"
#include "records/plotrecs.hpp"
#include "prelim/phasechain.hpp"
#include "records/background.hpp"
#include "prelim/pksaved.hpp"
#include "prelim/pofactors.hpp"
#include "prelim/prelimstore.hpp"
#include "prelim/refranges.hpp"
#include "prelim/sitetable.hpp"
#include "records/runwords.hpp"
#include "prelim/loaders.hpp"
#include "records/params.hpp"
#include "datain/phtables.hpp"
#include "prelim/plotdata.hpp"
#include "records/reftable.hpp"
#include "records/workstore.hpp"
#include "store/symlist.hpp"

void prelimphase(int p, Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1,
                 double fill)
{
    const bool atoms = phasechainstart(p, ihkl, setfc);
    // column 1 of setfc keeps the intensity value of the reference list
    for (int j = 1; j <= nphasework.nrefl[std::size_t(p)]; ++j) {
        for (int c : {1, 14, 15}) setfc1(j, c, p) = 1.0;
        for (int c : {3, 4, 5, 9, 10, 12, 13, 16, 17, 18, 19}) setfc1(j, c, p) = 0.0;
        phkl(j, 5, p) = fill;
    }
    phasechainend(p, atoms, ihkl, setfc, setfc1);
}

void singlepeakstep(Array3<int>& ihkl, Array3<double>& phkl, Array3<double>& setfc, Array3<double>& setfc1,
                    int& status)
{
    const int n = patarrays.npts;
    const double zero = globpars[globslot::zero];
    obspattern.npts = n;
    obspattern.first = 1;
    obspattern.last = n;
    plotwin.first = 1;
    plotwin.last = n;
    const bool fixed = bkgmode.code == bkgcode::points || bkgmode.code == bkgcode::polypoints;
    for (int i = 1; i <= n; ++i) {
        const auto u = std::size_t(i);
        // the calculated curve is drawn over the observed counts: column 3
        // holds them less the background curve the plot adds
        plotbkg.col[1][u] = patarrays.bkg[u] + (fixed ? patarrays.fixbkg[u] : 0.0);
        plotbkg.col[2][u] = patarrays.bkg[u];
        obspattern.at(i, 1) = prelimcopy.tth[u];
        obspattern.at(i, 2) = prelimcopy.counts[u];
        obspattern.at(i, 3) = prelimcopy.counts[u] - plotbkg.col[1][u];
        obspattern.at(i, 7) = prelimcopy.tth[u] - 2.0 * zero;
        obspattern.at(i, 8) = patarrays.bkg[u];
        for (int p = 1; p <= nphasework.nphase; ++p) phprofile(i, p) = 0.0;
    }
    // the plot scales
    for (int k = 1; k <= Zoomlevels::kLevels; ++k) zoomlevels.level[std::size_t(k)].factor = 1.0;
    // the intervals the plot tool shows start as the reference windows
    for (int p = 1; p <= nphasework.nphase; ++p) {
        const int a = std::clamp(windowfirst(p), 1, std::max(n, 1));
        const int b = std::clamp(windowlast(p), 1, std::max(n, 1));
        prelimtable.extra[std::size_t(p)][rangeextra::lowtth] = prelimcopy.tth[std::size_t(a)] - 2.0 * zero;
        prelimtable.extra[std::size_t(p)][rangeextra::hightth] = prelimcopy.tth[std::size_t(b)] - 2.0 * zero;
    }
    // the interval editor works on zoomlevels (interval p = phase p's
    // window) and puts back the copy kept here on Cancel
    const int nk = std::min(nphasework.nphase, Zoomlevels::kLevels);
    zoomlevels.current = std::max(nk, 1);
    pksaved = Pksaved{};
    pksaved.count = nk;
    for (int p = 1; p <= nk; ++p) {
        auto& z = zoomlevels.level[std::size_t(p)];
        z.first = std::clamp(windowfirst(p), 1, std::max(n, 1));
        z.last = std::clamp(windowlast(p), 1, std::max(n, 1));
        z.tthmin = prelimtable.extra[std::size_t(p)][rangeextra::lowtth];
        z.tthmax = prelimtable.extra[std::size_t(p)][rangeextra::hightth];
        pksaved.first[std::size_t(p)] = z.first;
        pksaved.last[std::size_t(p)] = z.last;
        pksaved.tthmin[std::size_t(p)] = z.tthmin;
        pksaved.tthmax[std::size_t(p)] = z.tthmax;
    }

    getreflarr(ihkl, phkl, setfc, setfc1);
    for (int p = 1; p <= nphasework.nphase; ++p) {
        if (runflags.restart != 0 && phasesets.intmodel[std::size_t(p)] != 2) continue;
        phasechain(p, ihkl, phkl, setfc, setfc1, 0.0);
    }

    int row = 0;
    for (int p = 1; p <= nphasework.nphase; ++p)
        for (int j = 1; j <= nphasework.nrefl[std::size_t(p)]; ++j) {
            const double f2m = setfc(j, 1, p) * setfc(j, 1, p) * ihkl(j, 4, p);
            for (int w = 1; w <= (wavecount.count == 2 ? 2 : 1); ++w) {
                if (++row > kRefTableRows) engineabort("OVERFLOW in singlepeakstep");
                for (int c = 1; c <= 3; ++c) reftable(row, c) = ihkl(j, c, p);
                reftable(row, 4) = w == 1 ? p : -p;
                reftable(row, 6) = ihkl(j, 4, p);
                reftable(row, 8) = setfc(j, 1, p);
                reftable(row, 12) = setfc(j, w == 1 ? 2 : 5, p);
                reftable(row, 13) = w == 1 ? f2m * setfc(j, 4, p) : -(f2m * setfc(j, 6, p) * wavecount.ratio);
                reftable(row, 7) = reftable(row, 13); // the height of the phase's sticks
            }
        }
    reftable.rows = row;
    sortticks();
    plotready = 1;
    fwhmmix(setfc);

    int plotmode = 200, waitflag = 1, action = 0;
    door.stage(2, plotmode, waitflag, 6, action);
    if (waitflag == -1) {
        status = 1111;
        return;
    }
    status = action == wa_params ? 0 : action;
}

void singlepeakranges(Array3<int>& ihkl, Array3<double>& setfc, int& nsel)
{
    const int nph = nphasework.nphase;
    // 1. every reflection of every phase, by 2-theta
    int n = 0;
    for (int p = 1; p <= nph; ++p)
        for (int j = 1; j <= nphasework.nrefl[std::size_t(p)]; ++j) {
            if (n >= kMaxRefList) engineabort("OVERFLOW in singlepeakranges");
            refsortrow(++n, p, j, ihkl, setfc, refvalue(p, j, setfc));
        }
    shellsort(1, n, 8, 6);
    std::vector<double> tth(std::size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const int w = 8 * (i - 1);
        reftable(i, 1) = sortbuf[std::size_t(w + 1)];
        reftable(i, 2) = sortbuf[std::size_t(w + 2)];
        reftable(i, 3) = sortbuf[std::size_t(w + 3)];
        reftable(i, 6) = sortbuf[std::size_t(w + 4)];
        reftable(i, 4) = sortbuf[std::size_t(w + 5)];
        reftable(i, 12) = sortbuf[std::size_t(w + 6)];
        reftable(i, 7) = sortbuf[std::size_t(w + 7)];
        reftable(i, 8) = sortbuf[std::size_t(w + 8)];
        tth[std::size_t(i)] = sortbuf[std::size_t(w + 6)];
    }
    reftable.rows = n;
    refranges.n = n;

    // 2. the phases whose interval the plot tool marked as changed
    int marked = 0;
    for (int p = 1; p <= nph; ++p)
        if (rangeno(p) != 0) ++marked;

    // 3. from the highest range number down
    std::vector<int> taken;
    for (int R = nph; R >= nph - marked + 1; --R)
        for (int p = 1; p <= nph; ++p) {
            if (rangeno(p) != R) continue;
            const auto u = std::size_t(p);
            const double lo = prelimtable.extra[u][rangeextra::lowtth];
            const double hi = prelimtable.extra[u][rangeextra::hightth];
            int first = 0, last = n;
            for (int j = n; j >= 1; --j)
                if (tth[std::size_t(j)] >= lo) first = j;
            for (int j = n; j >= 1; --j)
                if (tth[std::size_t(j)] >= hi) last = j - 1;
            if (first == 0 || first > last) {
                msgreport(0,
                          "Single-peak interval of phase # " + std::to_string(p) +
                              " holds no reflection: interval ignored",
                          2);
                prelimtable.col[u][rangecol::range] = 0;
                continue;
            }
            phasedone[u] = 0;
            auto& rec = phasesets.phrecord[u];
            rec[phrec::w] = datasettings.synchrotron == 1 ? 0.003 : 0.1;
            // the shape parameter restarts where its type starts: m 1.5 for
            // Pearson VII, the mixing fraction 0.5 for pseudo-Voigt (1.5 lies
            // beyond its clamp of 0..1, so the peak would be a pure Lorentzian
            // with a mixing the fit cannot move); the other shapes have none
            const int type = phasesets.profiletype[u];
            rec[phrec::m0] = type == profiletype::pearson7 ? 1.5 : type == profiletype::pseudovoigt ? 0.5 : 0.0;
            rec[phrec::scale] = 1.0;
            prelimtable.col[u][rangecol::first] = first;
            prelimtable.col[u][rangecol::last] = last;
            refranges.count[u].fill(0);
            for (int j = first; j <= last; ++j) {
                const int w = 8 * (j - 1);
                const auto v = std::size_t(j);
                refranges.h[v] = int(sortbuf[std::size_t(w + 1)]);
                refranges.k[v] = int(sortbuf[std::size_t(w + 2)]);
                refranges.l[v] = int(sortbuf[std::size_t(w + 3)]);
                refranges.mult[v] = int(sortbuf[std::size_t(w + 4)]);
                refranges.phase[v] = int(sortbuf[std::size_t(w + 5)]);
                refranges.value[v] = sortbuf[std::size_t(w + 8)];
                refranges.count[u][std::size_t(refranges.phase[v])] += 1;
            }
            // background level: the lowest count over the interval's points
            const int a = windowfirst(p), b = windowlast(p);
            int low = a;
            for (int i = a + 1; i <= b; ++i)
                if (prelimcopy.counts[std::size_t(i)] < prelimcopy.counts[std::size_t(low)]) low = i;
            prelimtable.col[u][rangecol::bkglevel] = prelimcopy.counts[std::size_t(low)];
            prelimtable.extra[u][rangeextra::bkgtth] = prelimcopy.tth[std::size_t(low)];
            taken.push_back(p);
        }
    // the accepted phases take consecutive numbers from the phase count
    // down in phase order, so the range loop meets each number once
    std::sort(taken.begin(), taken.end());
    nsel = int(taken.size());
    for (int i = 0; i < nsel; ++i) prelimtable.col[std::size_t(taken[std::size_t(i)])][rangecol::range] = nph - i;
}
